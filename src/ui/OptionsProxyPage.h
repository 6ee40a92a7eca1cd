#pragma once

#include "OptionsPage.h"

// The "Proxy Server" tab: whether and through which proxy the program reaches the Internet.
class OptionsProxyPage : public OptionsPage
{
    Q_OBJECT
public:
    explicit OptionsProxyPage(OptionsHost& host, QWidget* parent = nullptr);

    QString Caption() const override;
    void Store(Settings& s, OptionsSave& save) override;
    void AddButtonInputs(OptionsRules::ButtonInputs& in) const override;

protected:
    void Load(const Settings& s) override;

private:
    QCheckBox* m_chkProxyServer = nullptr;
    QLineEdit* m_txtProxyAddress = nullptr;
    QLineEdit* m_txtProxyPort = nullptr;
};
