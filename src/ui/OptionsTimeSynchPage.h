/*
 * Declares the time-synchronisation options page: the widgets that Load fills and Store reads, the
 * rule that enables the offset controls, and the interval remembered at load time.
 */
#pragma once

#include "OptionsPage.h"

// The "Time Synchronization " tab: re-synchronising the clock, the country, and how the difference to eBay's
// time is found.
class OptionsTimeSynchPage : public OptionsPage
{
    Q_OBJECT
public:
    explicit OptionsTimeSynchPage(OptionsHost& host, QWidget* parent = nullptr);

    QString Caption() const override;
    void ApplyCorrections() override;
    void Store(Settings& s, OptionsSave& save) override;

protected:
    void Load(const Settings& s) override;

private:
    void ApplyTimeZoneRule();

    QCheckBox* m_chkReSynch = nullptr;
    QLineEdit* m_txtReSynch = nullptr;
    QCheckBox* m_chkResynchBeforeSnipe = nullptr;
    QComboBox* m_cboCountry = nullptr;
    QRadioButton* m_optUseWindowsTimeZoneOffset = nullptr;
    QCheckBox* m_chkAdjustDaylightSavingsTime = nullptr;
    QRadioButton* m_optUseUserTimeZoneOffset = nullptr;
    QLineEdit* m_txtUserHoursOffset = nullptr;
    QRadioButton* m_optTimeAhead = nullptr;
    QRadioButton* m_optTimeBehind = nullptr;

    // The interval as loaded; Store reschedules the next re-synch only when the stored interval
    // differs from it.
    double m_loadedReSynch = 0;
};
