#pragma once

#include "core/WebPages.h"

// The desktop's side of opening pages: its URL handler, and its default web browser found from the
// freedesktop associations (mimeapps.list) and the browser's desktop entry, or from $BROWSER.
class DesktopBrowser : public BrowserLauncher
{
public:
    bool OpenWithDesktop(const QString& url) override;
    QStringList DefaultBrowserCommand(const QString& url) override;
    bool StartProgram(const QString& program, const QStringList& arguments, QString* error) override;
};

namespace DesktopEntry {
// The id of the desktop's default handler of a URL scheme ("firefox-esr.desktop"), from the first
// mimeapps.list of the standard places that names one; empty when none does.
QString DefaultHandler(const QString& scheme);
// The value of a key of the [Desktop Entry] group of a desktop file; empty when missing.
QString Value(const QString& desktopFile, const QString& key);
// An Exec line as program and arguments, with the URL where its field code puts it (at the end when it
// has none); the other field codes are dropped.
QStringList ExpandExec(const QString& exec, const QString& url);
} // namespace DesktopEntry
