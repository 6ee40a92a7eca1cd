// The main window's part of program updates: the start-up check, the read-me, the Tools command and the
// periodic check.

#include "AlertCenter.h"
#include "core/MorvaskError.h"
#include "core/WebPages.h"
#include "frmAuctions.h"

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

UpdateCheckHost& frmAuctions::UpdateHost()
{
    if (!m_updateHost)
        m_updateHost = std::make_unique<WindowUpdateHost>([this](const QString& url) { m_helpUrl = url; },
                                                          [this] { return m_alertCenter->Alerts(); });
    return *m_updateHost;
}

UpdateResult frmAuctions::CheckForNewVersion()
{
    return UpdateCheck(UpdateHost()).CheckForNewVersion();
}

void frmAuctions::CheckReadme()
{
    UpdateCheck(UpdateHost()).CheckReadme();
}

void frmAuctions::PerformScheduledUpdatesCheck()
{
    UpdateCheck(UpdateHost()).PerformScheduledUpdatesCheck();
}

void frmAuctions::mnuToolsCheckUpdates_Click()
{
    SetWaitCursor(true);
    auto pointer = qScopeGuard([this] { SetWaitCursor(false); });
    try {
        UpdateCheck check(UpdateHost());
        bool startUpdater = false;
        {
            // The check's questions are modal: the countdown waits for the answer.
            RefreshPause pause(*this);
            switch (check.CheckForNewVersion()) {
            case UpdateResult::NoUpdate:
                pointer.dismiss();
                SetWaitCursor(false);
                MessageBox(QString::fromUtf16(UpdateText::kProgramTitle),
                           QString::fromUtf16(UpdateText::kNoUpdates), Icon::Information, Buttons::Ok);
                break;
            case UpdateResult::UpdateNow:
                startUpdater = true;
                break;
            case UpdateResult::NotNow:
                break;
            }
        }
        if (startUpdater && check.StartUpdater()) {
            pointer.dismiss();
            SetWaitCursor(false);
            close();
        }
    } catch (const std::exception& e) {
        LogError(QString::fromUtf16(UpdateText::kToolsContext), e);
    }
}
