#pragma once

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class DesktopBrowser;
class InstanceChannel;
class frmAuctions;
class frmSplash;
struct MainWindowParts;

// The main window's start-up: the steps and their order (FormLoad), the stored geometry, the splash window
// and the single-instance rule over the per-user channel.
class StartupSequence : public QObject
{
    Q_OBJECT
public:
    StartupSequence(frmAuctions& window, const MainWindowParts& parts);
    ~StartupSequence() override;

    // The start-up sequence. False when this copy is to end at once (another copy runs, or an update is
    // being installed); the window is then not to be shown.
    bool FormLoad();
    // Shows the window in the state start-up restored (normal, minimised or maximised).
    void ShowAsStored();

    // The single-instance check (the splash window's activation; start-up runs it directly with fast start).
    void CheckSingleInstance();
    bool AnotherInstanceFound() const { return m_anotherInstanceFound; }
    int InstanceWindowCount() const { return m_instanceWindowCount; }

    frmSplash* Splash() const;
    void SetSplashText(const QString& text);
    void CloseSplash();

private:
    bool RunStartupStep(const std::function<void()>& step);
    void ApplyStoredGeometry();
    void CentreWindow();
    void FitOnScreen();
    void ShowSplash();
    void InstallProgramWide();

    frmAuctions& m_window;
    const MainWindowParts& m_parts;
    QPointer<frmSplash> m_splash;
    std::unique_ptr<InstanceChannel> m_channel;
    std::unique_ptr<DesktopBrowser> m_browser;
    int m_startState = 0;
    bool m_anotherInstanceFound = false;
    int m_instanceWindowCount = 0;
};
