/*
 * Builds the Proxy Server tab and moves the proxy switch, address and port between the settings
 * and its boxes. The address and port boxes are enabled only while the switch is on, both when
 * Load fills them and whenever the switch toggles. Every change of the three controls raises
 * InputsChanged, so the dialog re-runs the button rule; with the switch on, that rule withholds OK
 * until both boxes are non-blank. Store writes the cleaned address and the trimmed port to the
 * settings and copies them into the dialog's own keys.
 */
#include "OptionsProxyPage.h"

#include "TextBoxes.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;
using namespace OptionsWidgets;

OptionsProxyPage::OptionsProxyPage(OptionsHost& host, QWidget* parent) : OptionsPage(host, parent)
{
    setObjectName(u"tabProxy"_s);
    auto* lblProxyInfo =
        NewLabel(u"Most users do not need a proxy server: leave this box unchecked unless your "
                 u"computer reaches the Internet through one."_s,
                 u"lblProxyInfo"_s);
    lblProxyInfo->setWordWrap(true);
    auto* lblProxyHelp = NewLabel(
        u"If you do use one, your web browser knows its address and port: look them up in the browser's "
        u"local network (proxy) settings and enter them below."_s,
        u"lblProxyHelp"_s);
    lblProxyHelp->setWordWrap(true);
    m_chkProxyServer =
        NewCheck(u"chkProxyServer"_s, u"My computer uses a proxy server to access the Internet"_s);
    m_txtProxyAddress = NewBox(u"txtProxyAddress"_s);
    // The port box takes at most four characters through the whole-number key filter, and NewBox
    // sizes it for that length.
    m_txtProxyPort = NewBox(u"txtProxyPort"_s, 4);
    FilterNumericKeys(m_txtProxyPort, NumericBox::Whole);
    auto* form = new QGridLayout;
    form->addWidget(NewLabel(u"Address:"_s, u"lblProxyAddress"_s, m_txtProxyAddress), 0, 0);
    form->addWidget(m_txtProxyAddress, 0, 1);
    form->addWidget(NewLabel(u"Port:"_s, u"lblProxyPort"_s, m_txtProxyPort), 1, 0);
    form->addWidget(m_txtProxyPort, 1, 1, Qt::AlignLeft);
    form->setColumnMinimumWidth(1, 260);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblProxyInfo);
    layout->addWidget(lblProxyHelp);
    layout->addWidget(m_chkProxyServer);
    layout->addLayout(form);
    layout->addStretch();

    // Toggling changes both the enabled boxes and the OK rule, hence the InputsChanged here.
    connect(m_chkProxyServer, &QCheckBox::toggled, this, [this](bool on) {
        m_txtProxyAddress->setEnabled(on);
        m_txtProxyPort->setEnabled(on);
        emit InputsChanged();
    });
    connect(m_txtProxyAddress, &QLineEdit::textChanged, this, &OptionsPage::InputsChanged);
    connect(m_txtProxyPort, &QLineEdit::textChanged, this, &OptionsPage::InputsChanged);
}

QString OptionsProxyPage::Caption() const
{
    return u"Proxy Server"_s;
}

void OptionsProxyPage::Load(const Settings& s)
{
    m_chkProxyServer->setChecked(s.UseProxyServer);
    m_txtProxyAddress->setText(s.ProxyAddress);
    m_txtProxyPort->setText(s.ProxyPort);
    // setChecked raises toggled only when the state changes, so the enabling is set here directly.
    // Loading an unchecked state into an already unchecked box would otherwise leave the boxes
    // enabled.
    m_txtProxyAddress->setEnabled(s.UseProxyServer);
    m_txtProxyPort->setEnabled(s.UseProxyServer);
}

void OptionsProxyPage::Store(Settings& s, OptionsSave& save)
{
    s.UseProxyServer = m_chkProxyServer->isChecked();
    // For example, " http=host1 " is stored as "host1".
    s.ProxyAddress = OptionsRules::CleanProxyAddress(m_txtProxyAddress->text());
    s.ProxyPort = m_txtProxyPort->text().trimmed();
    // The address as the transport uses it, so the next start reads the same proxy.
    save.Dialog.ProxyAddressText = s.ProxyAddress;
    // The port key receives the box text untrimmed, while s.ProxyPort above is trimmed.
    save.Dialog.ProxyPortText = m_txtProxyPort->text();
}

void OptionsProxyPage::AddButtonInputs(OptionsRules::ButtonInputs& in) const
{
    // The rule receives the raw texts and trims them itself when checking for blanks.
    in.ProxyOn = m_chkProxyServer->isChecked();
    in.ProxyAddress = m_txtProxyAddress->text();
    in.ProxyPort = m_txtProxyPort->text();
}
