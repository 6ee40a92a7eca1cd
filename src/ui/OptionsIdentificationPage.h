#pragma once

#include "OptionsPage.h"

// The "Identification" tab: the eBay ID and password, whether they are remembered, and the sign-in test.
class OptionsIdentificationPage : public OptionsPage
{
    Q_OBJECT
public:
    explicit OptionsIdentificationPage(OptionsHost& host, QWidget* parent = nullptr);

    QString Caption() const override;
    // An e-mail address given as the eBay ID is questioned once.
    bool Accepts() override;
    void Store(Settings& s, OptionsSave& save) override;
    void AddButtonInputs(OptionsRules::ButtonInputs& in) const override;
    void ShowButtonStates(const OptionsRules::ButtonStates& out) override;

    void cmdTestLogin_Click();
    // The pending snipes the changed identity affects, as collected at OK.
    QString AffectedSnipes() const { return m_affected; }

protected:
    void Load(const Settings& s) override;

private:
    QLineEdit* m_txtEbayID = nullptr;
    QLineEdit* m_txtEbayPW = nullptr;
    QLineEdit* m_txtEbayPWVerify = nullptr;
    QLabel* m_lblPasswordError = nullptr;
    QCheckBox* m_chkEbayRetain = nullptr;
    QPushButton* m_cmdTestLogin = nullptr;

    QString m_rememberedId;
    QString m_rememberedPassword;
    bool m_idChanged = false;
    QString m_affected;
};
