#pragma once

#include "web/UpdateCheck.h"

#include <QObject>

#include <memory>

class AlertCenter;
class MainWindowShell;
class UiHooks;

// Program updates on the main window: the check at start-up and its read-me, Tools > "Check For Program
// &Updates", the refresh cycle's periodic check (told through the alerts), and starting the updater, after
// which the window closes. The help address comes with the version description file.
class UpdateCommands : public QObject
{
    Q_OBJECT
public:
    UpdateCommands(MainWindowShell& shell, UiHooks& window, AlertCenter& alerts, QObject* parent = nullptr);
    ~UpdateCommands() override;

    // The start-up check; true when the updater has been started to install a newer version now, and this
    // copy is to end before the auctions file is opened.
    bool UpdateStartedAtStartup();
    void CheckReadme();
    void PerformScheduledUpdatesCheck();
    void mnuToolsCheckUpdates_Click();

    // Where the help commands open the help pages on the web: URLs/HelpURL unless a check gave one.
    QString HelpAddress() const { return m_helpUrl; }
    void ReadHelpAddress();

private:
    UpdateCheckHost& Host();

    MainWindowShell& m_shell;
    UiHooks& m_window;
    AlertCenter& m_alerts;
    std::unique_ptr<UpdateCheckHost> m_host;
    QString m_helpUrl;
};
