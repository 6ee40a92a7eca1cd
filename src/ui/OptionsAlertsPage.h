#pragma once

#include "OptionsPage.h"

// The "Alerts" tab: which changes raise an alert, desktop notifications, and the sounds.
class OptionsAlertsPage : public OptionsPage
{
    Q_OBJECT
public:
    explicit OptionsAlertsPage(OptionsHost& host, QWidget* parent = nullptr);

    QString Caption() const override;
    void Store(Settings& s, OptionsSave& save) override;

protected:
    void Load(const Settings& s) override;

private:
    void ChooseSoundFile(QLineEdit* box, QString& pendingPath);

    QRadioButton* m_optAlertSnipeResultOnly = nullptr;
    QRadioButton* m_optAlertMyAuctions = nullptr;
    QRadioButton* m_optAlertOutbid = nullptr;
    QRadioButton* m_optAlertAllChanges = nullptr;
    QRadioButton* m_optAlertNone = nullptr;
    QLineEdit* m_txtBidChangeFile = nullptr;
    QLineEdit* m_txtWonFile = nullptr;
    QCheckBox* m_chkDontPlaySounds = nullptr;
    QCheckBox* m_chkDesktopNotifications = nullptr;

    // The full paths of the two sounds: as loaded, or as chosen with "...".
    QString m_bidChangeSoundPath;
    QString m_winnerSoundPath;
};
