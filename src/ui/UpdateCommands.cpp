/*
 * Connects the main window to UpdateCheck. Each command builds a short-lived UpdateCheck over one
 * shared host. That host passes a help address back into m_helpUrl, opens text files through the
 * desktop and supplies the alert lines. The Tools command shows a wait cursor, pauses the refresh
 * countdown while the check asks its questions, and closes the main window once the updater has
 * started.
 */
#include "UpdateCommands.h"

#include "AlertCenter.h"
#include "MainWindowShell.h"
#include "core/Log.h"
#include "core/MorvaskError.h"
#include "core/Settings.h"
#include "core/UiHooks.h"
#include "core/WebPages.h"
#include "web/Sites.h"

#include <QMainWindow>
#include <QScopeGuard>
#include <QUrl>

using namespace Qt::Literals::StringLiterals;

namespace {

// What the update check reaches of the window.
class WindowUpdateHost : public UpdateCheckHost
{
public:
    WindowUpdateHost(std::function<void(const QString&)> setHelp, std::function<QStringList()> alerts)
        : m_setHelp(std::move(setHelp)), m_alerts(std::move(alerts))
    {
    }
    void SetHelpAddress(const QString& url) override { m_setHelp(url); }
    // The desktop's text viewer: the file is a document, which the desktop's handler shows.
    void OpenTextFile(const QString& path) override
    {
        OpenWebPage(QUrl::fromLocalFile(path).toString(), true);
    }
    QStringList AlertLines() const override { return m_alerts(); }

private:
    std::function<void(const QString&)> m_setHelp;
    std::function<QStringList()> m_alerts;
};

} // namespace

UpdateCommands::UpdateCommands(MainWindowShell& shell, UiHooks& window, AlertCenter& alerts, QObject* parent)
    : QObject(parent), m_shell(shell), m_window(window), m_alerts(alerts)
{
}

UpdateCommands::~UpdateCommands() = default;

UpdateCheckHost& UpdateCommands::Host()
{
    // Made on first use and kept in m_host, so its callbacks, which capture this, never outlive
    // this object.
    if (!m_host)
        m_host = std::make_unique<WindowUpdateHost>([this](const QString& url) { m_helpUrl = url; },
                                                    [this] { return m_alerts.Alerts(); });
    return *m_host;
}

// The && stops at any result other than UpdateNow, so StartUpdater runs only then, on a second
// UpdateCheck over the same host.
bool UpdateCommands::UpdateStartedAtStartup()
{
    // Without an updater to start, this copy goes on.
    return UpdateCheck(Host()).CheckForNewVersion() == UpdateResult::UpdateNow && UpdateCheck(Host()).StartUpdater();
}

void UpdateCommands::CheckReadme()
{
    UpdateCheck(Host()).CheckReadme();
}

void UpdateCommands::ReadHelpAddress()
{
    // Only an empty address is read from the settings, so one that a check has already set through
    // the host wins.
    if (m_helpUrl.isEmpty())
        m_helpUrl = GetSetting(u"URLs"_s, u"HelpURL"_s, HelpUrl());
}

void UpdateCommands::PerformScheduledUpdatesCheck()
{
    UpdateCheck(Host()).PerformScheduledUpdatesCheck();
}

void UpdateCommands::mnuToolsCheckUpdates_Click()
{
    SetWaitCursor(true);
    // The guard restores the normal cursor on every exit, thrown exceptions included; the branches
    // that show a message or close the window dismiss it and restore the cursor first.
    auto pointer = qScopeGuard([] { SetWaitCursor(false); });
    try {
        UpdateCheck check(Host());
        bool startUpdater = false;
        {
            // The check's questions are modal: the countdown waits for the answer.
            RefreshPause pause(m_shell);
            // The pause ends with this block, before the updater is started.
            switch (check.CheckForNewVersion()) {
            case UpdateResult::NoUpdate:
                pointer.dismiss();
                SetWaitCursor(false);
                m_window.MessageBox(QString::fromUtf16(UpdateText::kProgramTitle),
                                    QString::fromUtf16(UpdateText::kNoUpdates), UiHooks::Icon::Information,
                                    UiHooks::Buttons::Ok);
                break;
            case UpdateResult::UpdateNow:
                startUpdater = true;
                break;
            case UpdateResult::NotNow:
                break;
            }
        }
        // The window closes only when the updater has started; NotNow, NoUpdate and a failed start
        // leave it open.
        if (startUpdater && check.StartUpdater()) {
            pointer.dismiss();
            SetWaitCursor(false);
            m_shell.Window()->close();
        }
    } catch (const std::exception& e) {
        LogError(QString::fromUtf16(UpdateText::kToolsContext), e);
    }
}
