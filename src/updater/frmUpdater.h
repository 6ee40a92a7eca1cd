#pragma once

#include "UpdaterRun.h"

#include <QWidget>
#include <memory>

class InstanceChannel;
class QLabel;

// The updater's one window: lblStatus tells what the updater does. The work starts once the window is
// first shown and the window closes when it is done, which ends the program.
class frmUpdater : public QWidget, public UpdaterHost
{
    Q_OBJECT
public:
    frmUpdater(UpdaterRun::Folders folders, QByteArray trustedKey, QString defaultIniUrl, QString version,
               QWidget* parent = nullptr);
    ~frmUpdater() override;

    UpdaterRun& Run() { return m_run; }

    // UpdaterHost
    void SetStatus(const QString& text) override;
    void SetBusyCursor(bool busy) override;
    void Beep() override;
    void Message(const QString& title, const QString& text, Icon icon) override;
    bool AskYesNo(const QString& title, const QString& text) override;
    void Pause(int ms) override;
    QStringList RunningCaptions() override;
    CloseAnswer AskToClose() override;
    bool StartProgram(const QString& path) override;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QLabel* m_lblStatus = nullptr;
    std::unique_ptr<InstanceChannel> m_channel;
    UpdaterRun m_run;
    bool m_activated = false;
    bool m_unloaded = false;
};
