#pragma once

#include "core/WebPages.h"

#include <QList>
#include <QString>
#include <QStringList>

// The browser as the tests see it: every page asked for, and whether it went to a new browser process.
class RecordingBrowser : public BrowserLauncher
{
public:
    struct Opened
    {
        QString Url;
        bool NewWindow = false;
        bool operator==(const Opened&) const = default;
    };
    bool OpenWithDesktop(const QString& url) override
    {
        opened << Opened{url, false};
        return true;
    }
    QStringList DefaultBrowserCommand(const QString& url) override
    {
        return {QStringLiteral("fakebrowser"), url};
    }
    bool StartProgram(const QString&, const QStringList& arguments, QString*) override
    {
        opened << Opened{arguments.last(), true};
        return true;
    }
    QList<Opened> opened;
};
