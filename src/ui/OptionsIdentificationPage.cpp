/*
 * Builds the Identification tab and moves the ID, password and remember flag between the settings
 * record and its boxes. Load fills the boxes only when the settings say the values are remembered,
 * and it keeps that pair as the starting identity. Store writes the boxes, or clears them when the
 * check box is off, then compares the starting pair with the stored one to collect the affected
 * pending snipes for the dialog to report. The two password boxes feed the shared button rule
 * through AddButtonInputs, and ShowButtonStates applies its answer to the mismatch label and the
 * sign-in test.
 */
#include "OptionsIdentificationPage.h"

#include "DialogSeam.h"
#include "core/Log.h"
#include "core/MorvaskError.h"
#include "core/Text.h"
#include "web/SignIn.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;
using namespace OptionsText;
using namespace OptionsWidgets;

OptionsIdentificationPage::OptionsIdentificationPage(OptionsHost& host, QWidget* parent)
    : OptionsPage(host, parent)
{
    setObjectName(u"tabIdentification"_s);
    m_txtEbayID = NewBox(u"txtEbayID"_s);
    m_txtEbayID->setMaxLength(64);
    m_txtEbayPW = NewBox(u"txtEbayPW"_s);
    m_txtEbayPW->setMaxLength(50);
    m_txtEbayPW->setEchoMode(QLineEdit::Password);
    m_txtEbayPWVerify = NewBox(u"txtEbayPWVerify"_s);
    m_txtEbayPWVerify->setMaxLength(50);
    m_txtEbayPWVerify->setEchoMode(QLineEdit::Password);
    m_lblPasswordError = NewLabel(u"Password entries do not match"_s, u"lblPasswordError"_s);
    // Red and underlined; the red reads on light and dark backgrounds alike.
    QFont font = m_lblPasswordError->font();
    font.setUnderline(true);
    m_lblPasswordError->setFont(font);
    QPalette palette = m_lblPasswordError->palette();
    palette.setColor(QPalette::WindowText, QColor(0xE0, 0x20, 0x20));
    m_lblPasswordError->setPalette(palette);
    // Stays hidden until the button rule reports a mismatch through ShowButtonStates.
    m_lblPasswordError->hide();
    m_chkEbayRetain = NewCheck(u"chkEbayRetain"_s, u"Remember this information"_s);
    m_cmdTestLogin = NewButton(u"cmdTestLogin"_s, u"&Test eBay sign in"_s);

    auto* form = new QGridLayout;
    form->addWidget(NewLabel(u"eBay User ID:"_s, u"lblEbayID"_s, m_txtEbayID), 0, 0);
    form->addWidget(m_txtEbayID, 0, 1);
    form->addWidget(NewLabel(u"Password:"_s, u"lblEbayPW"_s, m_txtEbayPW), 1, 0);
    form->addWidget(m_txtEbayPW, 1, 1);
    form->addWidget(NewLabel(u"Verify Password:"_s, u"lblEbayPWVerify"_s, m_txtEbayPWVerify), 2, 0);
    form->addWidget(m_txtEbayPWVerify, 2, 1);
    form->addWidget(m_lblPasswordError, 3, 1);
    form->addWidget(m_chkEbayRetain, 4, 1);
    form->setColumnMinimumWidth(1, 260);
    auto* test = new QHBoxLayout;
    test->addWidget(m_cmdTestLogin);
    test->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(test);
    layout->addStretch();

    // Any edit of the ID arms the one-time e-mail check in Accepts, including the setText that
    // Load makes when the ID is remembered. The ID is not part of the button rule, so no
    // InputsChanged is raised.
    connect(m_txtEbayID, &QLineEdit::textChanged, this, [this] { m_idChanged = true; });
    connect(m_txtEbayPW, &QLineEdit::textChanged, this, &OptionsPage::InputsChanged);
    connect(m_txtEbayPWVerify, &QLineEdit::textChanged, this, &OptionsPage::InputsChanged);
    // Only unchecking wipes the three boxes, so no remembered value lingers on screen. The Loading
    // guard keeps a toggle made by Load from clearing them.
    connect(m_chkEbayRetain, &QCheckBox::toggled, this, [this](bool on) {
        if (on || Loading())
            return;
        m_txtEbayID->clear();
        m_txtEbayPW->clear();
        m_txtEbayPWVerify->clear();
    });
    connect(m_cmdTestLogin, &QPushButton::clicked, this, &OptionsIdentificationPage::cmdTestLogin_Click);
}

QString OptionsIdentificationPage::Caption() const
{
    return u"Identification"_s;
}

void OptionsIdentificationPage::Load(const Settings& s)
{
    // When nothing is remembered, the boxes and the starting identity stay empty, so any ID
    // entered now counts as a change in Store.
    if (s.RememberEbay) {
        m_txtEbayID->setText(s.EbayID);
        m_txtEbayPW->setText(s.EbayPW);
        m_txtEbayPWVerify->setText(s.EbayPW);
        m_chkEbayRetain->setChecked(true);
        m_rememberedId = s.EbayID;
        m_rememberedPassword = s.EbayPW;
    }
}

bool OptionsIdentificationPage::Accepts()
{
    // Passes when the ID was not edited since the last check or holds no '@'. Otherwise the tab
    // comes to the front, the ID is selected for retyping and the warning is shown. The flag is
    // then cleared, so a second OK with the same ID passes.
    if (!m_idChanged || !m_txtEbayID->text().contains(u'@'))
        return true;
    emit ShowRequested();
    m_txtEbayID->setFocus();
    m_txtEbayID->selectAll();
    DialogSeam::MessageBox(window(), Str(kEmailTitle), Str(kEmailWarning), UiHooks::Icon::Warning,
                           UiHooks::Buttons::Ok);
    m_idChanged = false;
    return false;
}

void OptionsIdentificationPage::Store(Settings& s, OptionsSave& save)
{
    Q_UNUSED(save);
    // When unchecked, the ID and password are stored empty, and the comparison below sees a
    // change. For example, a remembered "bob" that is now unchecked lists bob's pending snipes.
    if (m_chkEbayRetain->isChecked()) {
        s.EbayID = m_txtEbayID->text();
        s.EbayPW = m_txtEbayPW->text();
        s.RememberEbay = true;
    } else {
        s.EbayID.clear();
        s.EbayPW.clear();
        s.RememberEbay = false;
    }
    // Pending snipes set up under the identity that changed.
    m_affected = OptionsRules::AffectedSnipes(Host().AuctionsList(), m_rememberedId, m_rememberedPassword,
                                              s.EbayID, s.EbayPW);
}

void OptionsIdentificationPage::AddButtonInputs(OptionsRules::ButtonInputs& in) const
{
    in.Password = m_txtEbayPW->text();
    in.PasswordVerify = m_txtEbayPWVerify->text();
}

void OptionsIdentificationPage::ShowButtonStates(const OptionsRules::ButtonStates& out)
{
    // Both values come from EnableDisableButtons: a mismatch shows the label and disables the test
    // together.
    m_lblPasswordError->setVisible(out.PasswordError);
    m_cmdTestLogin->setEnabled(out.TestLogin);
}

void OptionsIdentificationPage::cmdTestLogin_Click()
{
    // The cursor is restored after the catch, so a test that throws a std::exception is logged
    // under the sign-in test context and still gives the cursor back.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        TestEbaySignIn(m_txtEbayID->text(), m_txtEbayPW->text());
    } catch (const std::exception& e) {
        LogError(Str(SignInText::kTestContext), e);
    }
    QApplication::restoreOverrideCursor();
}
