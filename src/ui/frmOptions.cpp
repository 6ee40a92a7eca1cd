#include "frmOptions.h"

#include "Colors.h"
#include "DialogSeam.h"
#include "engine/RefreshCycle.h"
#include "SoundPlayer.h"
#include "TextBoxes.h"
#include "core/Clock.h"
#include "core/Log.h"
#include "core/MorvaskError.h"
#include "core/MyDictionary.h"
#include "core/Text.h"
#include "core/TextHelpers.h"
#include "web/SignIn.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;
using namespace OptionsText;

namespace {

QLabel* NewLabel(const QString& text, const QString& name, QWidget* buddy = nullptr)
{
    auto* label = new QLabel(text);
    label->setObjectName(name);
    if (buddy)
        label->setBuddy(buddy);
    return label;
}

QLineEdit* NewBox(const QString& name, int maxLength = 0)
{
    auto* box = new QLineEdit;
    box->setObjectName(name);
    if (maxLength > 0) {
        box->setMaxLength(maxLength);
        // Room for the longest entry and a little more.
        box->setFixedWidth(box->fontMetrics().horizontalAdvance(QString(maxLength + 2, u'0')) + 12);
    }
    SelectAllOnFocus(box);
    return box;
}

QCheckBox* NewCheck(const QString& name, const QString& text, const QString& accessibleName = QString())
{
    auto* box = new QCheckBox(text);
    box->setObjectName(name);
    box->setAccessibleName(accessibleName.isEmpty() ? QString(text).remove(u'&') : accessibleName);
    return box;
}

QRadioButton* NewOption(const QString& name, const QString& text, QButtonGroup* group,
                        const QString& accessibleName = QString())
{
    auto* option = new QRadioButton(text);
    option->setObjectName(name);
    option->setAccessibleName(accessibleName.isEmpty() ? QString(text).remove(u'&') : accessibleName);
    group->addButton(option);
    return option;
}

QPushButton* NewButton(const QString& name, const QString& text, const QString& accessibleName = QString())
{
    auto* button = new QPushButton(text);
    button->setObjectName(name);
    button->setAutoDefault(false);
    button->setAccessibleName(accessibleName.isEmpty() ? QString(text).remove(u'&') : accessibleName);
    return button;
}

// Two parts of one caption: shown on two lines, read as one.
QString TwoLines(const char16_t* first, const char16_t* second)
{
    return Str(first) + u'\n' + Str(second);
}

QString OneLine(const char16_t* first, const char16_t* second)
{
    return Str(first) + u' ' + Str(second);
}

// A drop-down list after its label, read under the label's text rather than its current entry.
QHBoxLayout* LabelledList(QComboBox*& list, const QString& name, const QString& caption,
                          const QString& labelName)
{
    list = new QComboBox;
    list->setObjectName(name);
    list->setAccessibleName(caption);
    auto* row = new QHBoxLayout;
    row->addWidget(NewLabel(caption, labelName, list));
    row->addWidget(list);
    row->addStretch();
    return row;
}

QString BoolKeyText(const QString& section, const QString& key, bool fallback)
{
    try {
        return SettingText(SettingsConvert::ToBool(GetSetting(section, key, SettingText(fallback))));
    } catch (const std::exception&) {
        return SettingText(fallback);
    }
}

} // namespace

frmOptions::frmOptions(OptionsHost& host, QWidget* parent) : QDialog(parent), m_host(host)
{
    setObjectName(u"frmOptions"_s);
    setWindowTitle(Str(kCaption));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setModal(true);

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(u"SSTab1"_s);
    m_tabs->addTab(BuildGeneralTab(), u"General "_s);
    m_tabs->addTab(BuildIdentificationTab(), u"Identification"_s);
    m_tabs->addTab(BuildTimeSynchTab(), u"Time Synchronization "_s);
    m_tabs->addTab(BuildAlertsTab(), u"Alerts"_s);
    m_tabs->addTab(BuildUrlsTab(), u"URL's"_s);
    m_tabs->addTab(BuildProxyTab(), u"Proxy Server"_s);

    m_cmdOK = new QPushButton(u"&OK"_s, this);
    m_cmdOK->setObjectName(u"cmdOK"_s);
    m_cmdOK->setAccessibleName(u"OK"_s);
    m_cmdOK->setDefault(true);
    m_cmdCancel = new QPushButton(u"&Cancel"_s, this);
    m_cmdCancel->setObjectName(u"cmdCancel"_s);
    m_cmdCancel->setAccessibleName(u"Cancel"_s);
    m_cmdCancel->setAutoDefault(false);
    connect(m_cmdOK, &QPushButton::clicked, this, &frmOptions::cmdOK_Click);
    connect(m_cmdCancel, &QPushButton::clicked, this, &frmOptions::cmdCancel_Click);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_cmdOK);
    buttons->addWidget(m_cmdCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs);
    layout->addLayout(buttons);
    // A fixed-size window.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    FormLoad();
}

// --- Building the tabs ------------------------------------------------------------------------------------

QWidget* frmOptions::BuildGeneralTab()
{
    auto* page = new QWidget;
    page->setObjectName(u"tabGeneral"_s);

    auto* fraTiming = new QGroupBox(u"Timing"_s);
    fraTiming->setObjectName(u"fraTiming"_s);
    m_txtMinutes = NewBox(u"txtMinutes"_s, 3);
    m_txtSeconds = NewBox(u"txtSeconds"_s, 2);
    m_txtDefaultSnipeMinutes = NewBox(u"txtDefaultSnipeMinutes"_s, 3);
    m_txtDefaultSnipeSeconds = NewBox(u"txtDefaultSnipeSeconds"_s, 2);
    // The minutes boxes read under their rows' labels; the seconds boxes, whose "Seconds" would name two
    // boxes alike, under the row's label and the unit.
    m_txtSeconds->setAccessibleName(u"Auto-refresh Auctions Every: Seconds"_s);
    m_txtDefaultSnipeSeconds->setAccessibleName(u"Default Snipe Time: Seconds"_s);
    auto* timing = new QGridLayout(fraTiming);
    timing->addWidget(NewLabel(u"Auto-refresh Auctions Every:"_s, u"lblRefresh"_s, m_txtMinutes), 0, 0);
    timing->addWidget(m_txtMinutes, 0, 1);
    timing->addWidget(NewLabel(u"Minutes,"_s, u"lblRefreshMinutes"_s), 0, 2);
    timing->addWidget(m_txtSeconds, 0, 3);
    timing->addWidget(NewLabel(u"Seconds"_s, u"lblRefreshSeconds"_s), 0, 4);
    timing->addWidget(NewLabel(u"Default Snipe Time:"_s, u"lblDefaultSnipe"_s, m_txtDefaultSnipeMinutes), 1,
                      0);
    timing->addWidget(m_txtDefaultSnipeMinutes, 1, 1);
    timing->addWidget(NewLabel(u"Minutes,"_s, u"lblDefaultSnipeMinutes"_s), 1, 2);
    timing->addWidget(m_txtDefaultSnipeSeconds, 1, 3);
    timing->addWidget(NewLabel(u"Seconds"_s, u"lblDefaultSnipeSeconds"_s), 1, 4);
    timing->setColumnStretch(5, 1);
    for (QLineEdit* box : {m_txtMinutes, m_txtSeconds})
        FilterNumericKeys(box, NumericBox::Whole);
    for (QLineEdit* box : {m_txtMinutes, m_txtSeconds})
        OnLeavingBox(box, [box] { box->setText(OptionsRules::CorrectedWhole(box->text())); });

    auto* fraColors = new QGroupBox(u"Colors"_s);
    fraColors->setObjectName(u"fraColors"_s);
    auto* colors = new QGridLayout(fraColors);
    struct ColorRow
    {
        const char16_t* Caption;
        const char16_t* Swatch;
        const char16_t* Button;
        QLabel** Target;
    };
    const ColorRow rows[] = {
        {u"Currently High Bidder:", u"lblHighBidderColor", u"cmdHighBidColorSelect", &m_lblHighBidderColor},
        {u"High but below reserve:", u"lblBelowReserveColor", u"cmdBelowReserveColor",
         &m_lblBelowReserveColor},
        {u" Out bid:", u"lblOutBidColor", u"cmdOutBidColor", &m_lblOutBidColor},
        {u"Pending Bid (Snipe):", u"lblPendingColor", u"cmdPendingColor", &m_lblPendingColor},
    };
    int r = 0;
    for (const ColorRow& row : rows) {
        const QString caption = Str(row.Caption);
        auto* swatch = new QLabel;
        swatch->setObjectName(Str(row.Swatch));
        swatch->setAutoFillBackground(true);
        swatch->setFrameShape(QFrame::Box);
        swatch->setFixedSize(40, 18);
        swatch->setAccessibleName(caption.trimmed() + u" colour"_s);
        *row.Target = swatch;
        auto* button = NewButton(Str(row.Button), u"..."_s, caption);
        button->setAccessibleDescription(u"Choose the colour"_s);
        button->setFixedWidth(button->fontMetrics().horizontalAdvance(u"....."_s) + 16);
        colors->addWidget(NewLabel(caption, Str(row.Swatch) + u"Caption"_s, button), r, 0);
        colors->addWidget(swatch, r, 1);
        colors->addWidget(button, r, 2);
        connect(button, &QPushButton::clicked, this, [this, swatch] { ChooseColor(swatch); });
        ++r;
    }
    m_chkDefaultColors = NewCheck(u"chkDefaultColors"_s, u"Use Defaults"_s);
    colors->addWidget(m_chkDefaultColors, r, 0, 1, 3);

    m_chkShowIcons = NewCheck(u"chkShowIcons"_s, u"Show icon in rows with notes."_s);
    m_chkConfirmDelete = NewCheck(u"chkConfirmDelete"_s, u"Confirm Deletions"_s);
    m_chkAskProfit =
        NewCheck(u"chkAskProfit"_s, TwoLines(u"Ask about profit tracking when", u"adding an auction"),
                 OneLine(u"Ask about profit tracking when", u"adding an auction"));
    m_chkCheckForUpdates = NewCheck(u"chkCheckForUpdates"_s, u"Check for updates on program start"_s);
    m_chkReCheckUpdates = NewCheck(u"chkReCheckUpdates"_s, u"Re-check every"_s);
    m_txtReCheckUpdates = NewBox(u"txtReCheckUpdates"_s, 3);
    m_txtReCheckUpdates->setAccessibleName(u"Re-check every hours"_s);
    FilterNumericKeys(m_txtReCheckUpdates, NumericBox::Decimal);
    OnLeavingBox(m_txtReCheckUpdates, [this] {
        m_txtReCheckUpdates->setText(OptionsRules::CorrectedInterval(m_txtReCheckUpdates->text()));
    });
    connect(m_chkReCheckUpdates, &QCheckBox::toggled, m_txtReCheckUpdates, &QLineEdit::setEnabled);
    auto* recheck = new QHBoxLayout;
    recheck->addWidget(m_chkReCheckUpdates);
    recheck->addWidget(m_txtReCheckUpdates);
    recheck->addWidget(NewLabel(u"hours"_s, u"lblReCheckHours"_s));
    recheck->addStretch();
    m_chkOneInstanceOnly = NewCheck(u"chkOneInstanceOnly"_s, u"Allow only one instance at a time"_s);
    auto* site = LabelledList(m_cboEbaySite, u"cboEbaySite"_s, u"Preferred eBay Site:"_s, u"lblEbaySite"_s);
    auto* browser = new QButtonGroup(page);
    m_optOpenBrowserNew =
        NewOption(u"optOpenBrowserNew"_s, TwoLines(u"Open each web page in a ", u"separate browser instance"),
                  browser, u"Open each web page in a separate browser instance"_s);
    m_OpenBrowserSame = NewOption(u"OpenBrowserSame"_s, u"Open all web pages in one browser"_s, browser);
    m_chkPendingSnipeWarning =
        NewCheck(u"chkPendingSnipeWarning"_s,
                 TwoLines(u"Warn me when closing program", u"if there is a pending snipe"),
                 OneLine(u"Warn me when closing program", u"if there is a pending snipe"));
    m_chkFastLoad = NewCheck(u"chkFastLoad"_s,
                             TwoLines(u"Do not retrieve auction updates", u"on program start (faster start)"),
                             OneLine(u"Do not retrieve auction updates", u"on program start (faster start)"));

    auto* left = new QVBoxLayout;
    left->addWidget(fraTiming);
    left->addWidget(fraColors);
    left->addWidget(m_chkShowIcons);
    left->addWidget(m_chkConfirmDelete);
    left->addWidget(m_chkAskProfit);
    left->addStretch();
    auto* right = new QVBoxLayout;
    right->addWidget(m_chkCheckForUpdates);
    right->addLayout(recheck);
    right->addWidget(m_chkOneInstanceOnly);
    right->addLayout(site);
    right->addWidget(m_optOpenBrowserNew);
    right->addWidget(m_OpenBrowserSame);
    right->addWidget(m_chkPendingSnipeWarning);
    right->addWidget(m_chkFastLoad);
    right->addStretch();
    auto* layout = new QHBoxLayout(page);
    layout->addLayout(left);
    layout->addSpacing(12);
    layout->addLayout(right);
    return page;
}

QWidget* frmOptions::BuildIdentificationTab()
{
    auto* page = new QWidget;
    page->setObjectName(u"tabIdentification"_s);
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
    auto* layout = new QVBoxLayout(page);
    layout->addLayout(form);
    layout->addLayout(test);
    layout->addStretch();

    connect(m_txtEbayID, &QLineEdit::textChanged, this, [this] { m_idChanged = true; });
    connect(m_txtEbayPW, &QLineEdit::textChanged, this, &frmOptions::EnableDisableButtons);
    connect(m_txtEbayPWVerify, &QLineEdit::textChanged, this, &frmOptions::EnableDisableButtons);
    connect(m_chkEbayRetain, &QCheckBox::toggled, this, [this](bool on) {
        if (on || m_loading)
            return;
        m_txtEbayID->clear();
        m_txtEbayPW->clear();
        m_txtEbayPWVerify->clear();
    });
    connect(m_cmdTestLogin, &QPushButton::clicked, this, &frmOptions::cmdTestLogin_Click);
    return page;
}

QWidget* frmOptions::BuildTimeSynchTab()
{
    auto* page = new QWidget;
    page->setObjectName(u"tabTimeSynchronization"_s);
    auto* lblTimeSynch = NewLabel(
        u"Morvask can synchronize your PC's clock with eBay's taking into account regional time differences. "
        u"Selecting this option will help insure that your time delayed bids are timed correctly with US "
        u"West "
        u"Coast time."_s,
        u"lblTimeSynch"_s);
    lblTimeSynch->setWordWrap(true);
    m_chkReSynch =
        NewCheck(u"chkReSynch"_s, u"Synchronize PC clock with eBay's on program start and re-synchronize"_s);
    m_txtReSynch = NewBox(u"txtReSynch"_s, 3);
    FilterNumericKeys(m_txtReSynch, NumericBox::Decimal);
    OnLeavingBox(m_txtReSynch,
                 [this] { m_txtReSynch->setText(OptionsRules::CorrectedInterval(m_txtReSynch->text())); });
    connect(m_chkReSynch, &QCheckBox::toggled, m_txtReSynch, &QLineEdit::setEnabled);
    auto* every = new QHBoxLayout;
    every->addSpacing(22);
    every->addWidget(NewLabel(u"clock every"_s, u"lblReSynchEvery"_s, m_txtReSynch));
    every->addWidget(m_txtReSynch);
    every->addWidget(NewLabel(u"hours after program starts."_s, u"lblReSynchHours"_s));
    every->addStretch();
    auto* lblRecommended =
        NewLabel(u"It is highly recommended that you use this feature to help ensure accurate sniping."_s,
                 u"lblRecommended"_s);
    QFont bold = lblRecommended->font();
    bold.setBold(true);
    lblRecommended->setFont(bold);
    lblRecommended->setWordWrap(true);
    m_chkResynchBeforeSnipe =
        NewCheck(u"chkResynchBeforeSnipe"_s, u"Re-synchronize clock 5 minutes before a scheduled snipe."_s);
    auto* country = LabelledList(m_cboCountry, u"cboCountry"_s, u"Your Country:"_s, u"lblCountry"_s);
    auto* lblTimeZone = NewLabel(
        u"By default Morvask uses the time zone setting of your computer to work out the difference between "
        u"your local time and eBay's time (US West Coast time). If that setting is not right for you, you "
        u"can "
        u"give the difference yourself."_s,
        u"lblTimeZone"_s);
    lblTimeZone->setWordWrap(true);

    auto* zone = new QButtonGroup(page);
    m_optUseWindowsTimeZoneOffset =
        NewOption(u"optUseWindowsTimeZoneOffset"_s, u"Let Morvask determine the time difference"_s, zone);
    m_chkAdjustDaylightSavingsTime =
        NewCheck(u"chkAdjustDaylightSavingsTime"_s, u"Automatically adjust for Daylight Savings Time"_s);
    m_optUseUserTimeZoneOffset = NewOption(u"optUseUserTimeZoneOffset"_s, u"Specify time offset:"_s, zone);
    m_txtUserHoursOffset = NewBox(u"txtUserHoursOffset"_s, 4);
    FilterNumericKeys(m_txtUserHoursOffset, NumericBox::Decimal);
    OnLeavingBox(m_txtUserHoursOffset, [this] {
        m_txtUserHoursOffset->setText(OptionsRules::CorrectedOffset(m_txtUserHoursOffset->text()));
    });
    auto* direction = new QButtonGroup(page);
    m_optTimeAhead = NewOption(u"optTimeAhead"_s, u"ahead of"_s, direction);
    m_optTimeBehind = NewOption(u"optTimeBehind"_s, u"behind"_s, direction);
    for (QRadioButton* option : {m_optUseWindowsTimeZoneOffset, m_optUseUserTimeZoneOffset})
        connect(option, &QRadioButton::toggled, this, &frmOptions::ApplyTimeZoneRule);

    auto* dst = new QHBoxLayout;
    dst->addSpacing(22);
    dst->addWidget(m_chkAdjustDaylightSavingsTime);
    dst->addStretch();
    auto* offset = new QHBoxLayout;
    offset->addSpacing(22);
    offset->addWidget(NewLabel(u"My local time is "_s, u"lblLocalTime"_s, m_txtUserHoursOffset));
    offset->addWidget(m_txtUserHoursOffset);
    offset->addWidget(NewLabel(u"hours"_s, u"lblOffsetHours"_s));
    auto* aheadBehind = new QVBoxLayout;
    aheadBehind->addWidget(m_optTimeAhead);
    aheadBehind->addWidget(m_optTimeBehind);
    offset->addLayout(aheadBehind);
    offset->addWidget(NewLabel(u"US West Coast time."_s, u"lblWestCoast"_s));
    offset->addStretch();

    auto* layout = new QVBoxLayout(page);
    layout->addWidget(lblTimeSynch);
    layout->addWidget(m_chkReSynch);
    layout->addLayout(every);
    layout->addWidget(lblRecommended);
    layout->addWidget(m_chkResynchBeforeSnipe);
    layout->addLayout(country);
    layout->addWidget(lblTimeZone);
    layout->addWidget(m_optUseWindowsTimeZoneOffset);
    layout->addLayout(dst);
    layout->addWidget(m_optUseUserTimeZoneOffset);
    layout->addLayout(offset);
    layout->addStretch();
    page->setMinimumWidth(560);
    return page;
}

QWidget* frmOptions::BuildAlertsTab()
{
    auto* page = new QWidget;
    page->setObjectName(u"tabAlerts"_s);
    auto* fraVisible = new QGroupBox(u"Visible Alerts"_s);
    fraVisible->setObjectName(u"fraVisibleAlerts"_s);
    auto* levels = new QButtonGroup(page);
    m_optAlertSnipeResultOnly = NewOption(
        u"optAlertSnipeResultOnly"_s, u"Alert only after a snipe is executed to announce result."_s, levels);
    m_optAlertMyAuctions =
        NewOption(u"optAlertMyAuctions"_s,
                  u"Alert only when auctions I bid on or that I'm the seller of change"_s, levels);
    m_optAlertOutbid = NewOption(u"optAlertOutbid"_s, u"Alert only when I am out-bid"_s, levels);
    m_optAlertAllChanges =
        NewOption(u"optAlertAllChanges"_s,
                  u"Alert when there is a change in any auction including snipe results"_s, levels);
    m_optAlertNone = NewOption(
        u"optAlertNone"_s, u"Do not give ANY alerts (if a snipe fails you will not be told why)"_s, levels);
    auto* visible = new QVBoxLayout(fraVisible);
    for (QRadioButton* option : {m_optAlertSnipeResultOnly, m_optAlertMyAuctions, m_optAlertOutbid,
                                 m_optAlertAllChanges, m_optAlertNone})
        visible->addWidget(option);

    auto* fraAudio = new QGroupBox(u"Audio Alerts"_s);
    fraAudio->setObjectName(u"fraAudioAlerts"_s);
    auto* audio = new QGridLayout(fraAudio);
    // Only a file chosen with "..." is used, so the boxes show the name and take no typing.
    m_txtBidChangeFile = NewBox(u"txtBidChangeFile"_s);
    m_txtBidChangeFile->setReadOnly(true);
    auto* cmdBidChangeFile =
        NewButton(u"cmdBidChangeFile"_s, u"..."_s, u"Bid Change Alert Sound Affect File:"_s);
    cmdBidChangeFile->setAccessibleDescription(u"Choose the sound file"_s);
    m_txtWonFile = NewBox(u"txtWonFile"_s);
    m_txtWonFile->setReadOnly(true);
    auto* cmdWonAuctionFile =
        NewButton(u"cmdWonAuctionFile"_s, u"..."_s, u"Won Auction Sound Affect File:"_s);
    cmdWonAuctionFile->setAccessibleDescription(u"Choose the sound file"_s);
    audio->addWidget(
        NewLabel(u"Bid Change Alert Sound Affect File:"_s, u"lblBidChangeFile"_s, m_txtBidChangeFile), 0, 0);
    audio->addWidget(m_txtBidChangeFile, 0, 1);
    audio->addWidget(cmdBidChangeFile, 0, 2);
    audio->addWidget(NewLabel(u"Won Auction Sound Affect File:"_s, u"lblWonFile"_s, m_txtWonFile), 1, 0);
    audio->addWidget(m_txtWonFile, 1, 1);
    audio->addWidget(cmdWonAuctionFile, 1, 2);
    auto* cmdTestBidChangeSound = NewButton(u"cmdTestBidChangeSound"_s, u"Test &Bid Change Sound"_s);
    auto* cmdTestWinnerSound = NewButton(u"cmdTestWinnerSound"_s, u"Test &Winner Sound"_s);
    auto* tests = new QHBoxLayout;
    tests->addWidget(cmdTestBidChangeSound);
    tests->addWidget(cmdTestWinnerSound);
    tests->addStretch();
    audio->addLayout(tests, 2, 0, 1, 3);
    m_chkDontPlaySounds = NewCheck(u"chkDontPlaySounds"_s, u"Don't Play Sound Effects"_s);
    audio->addWidget(m_chkDontPlaySounds, 3, 0, 1, 3);
    audio->setColumnMinimumWidth(1, 200);

    connect(cmdBidChangeFile, &QPushButton::clicked, this,
            [this] { ChooseSoundFile(m_txtBidChangeFile, m_bidChangeSoundPath); });
    connect(cmdWonAuctionFile, &QPushButton::clicked, this,
            [this] { ChooseSoundFile(m_txtWonFile, m_winnerSoundPath); });
    // The tests play whatever the "Don't Play Sound Effects" box says.
    connect(cmdTestBidChangeSound, &QPushButton::clicked, this,
            [this] { Sounds().PlayWave(m_bidChangeSoundPath); });
    connect(cmdTestWinnerSound, &QPushButton::clicked, this,
            [this] { Sounds().PlayWave(m_winnerSoundPath); });

    // The desktop's own notifications, besides the alert window.
    m_chkDesktopNotifications =
        NewCheck(u"chkDesktopNotifications"_s, u"Also show alerts as desktop notifications"_s);

    auto* layout = new QVBoxLayout(page);
    layout->addWidget(fraVisible);
    layout->addWidget(m_chkDesktopNotifications);
    layout->addWidget(fraAudio);
    layout->addStretch();
    return page;
}

QWidget* frmOptions::BuildUrlsTab()
{
    auto* page = new QWidget;
    page->setObjectName(u"tabUrls"_s);
    m_msfURLs = new QTableWidget(0, 3);
    m_msfURLs->setObjectName(u"msfURLs"_s);
    m_msfURLs->setAccessibleName(u"URL's"_s);
    m_msfURLs->setHorizontalHeaderLabels({QString(), u"Name"_s, u"URL"_s});
    m_msfURLs->setColumnHidden(0, true);
    m_msfURLs->setColumnWidth(1, 1000 / 15);
    m_msfURLs->setColumnWidth(2, 5430 / 15);
    m_msfURLs->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_msfURLs->verticalHeader()->hide();
    m_msfURLs->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_msfURLs->setSelectionMode(QAbstractItemView::SingleSelection);
    m_msfURLs->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_msfURLs->setMinimumWidth(480);
    m_cmdAdd = NewButton(u"cmdAdd"_s, u"Add..."_s);
    m_cmdRemove = NewButton(u"cmdRemove"_s, u"Remove"_s);
    m_cmdRemove->setEnabled(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_cmdAdd);
    buttons->addWidget(m_cmdRemove);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(m_msfURLs);
    layout->addLayout(buttons);

    connect(m_msfURLs, &QTableWidget::cellClicked, this, &frmOptions::msfURLs_Click);
    connect(m_msfURLs, &QTableWidget::currentCellChanged, this, [this] {
        // Moving with the keys counts as clicking a row.
        if (!m_loading)
            msfURLs_Click();
    });
    connect(m_msfURLs, &QTableWidget::cellDoubleClicked, this, &frmOptions::msfURLs_DblClick);
    connect(m_cmdAdd, &QPushButton::clicked, this, &frmOptions::cmdAdd_Click);
    connect(m_cmdRemove, &QPushButton::clicked, this, &frmOptions::cmdRemove_Click);
    return page;
}

QWidget* frmOptions::BuildProxyTab()
{
    auto* page = new QWidget;
    page->setObjectName(u"tabProxy"_s);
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
    m_txtProxyPort = NewBox(u"txtProxyPort"_s, 4);
    FilterNumericKeys(m_txtProxyPort, NumericBox::Whole);
    auto* form = new QGridLayout;
    form->addWidget(NewLabel(u"Address:"_s, u"lblProxyAddress"_s, m_txtProxyAddress), 0, 0);
    form->addWidget(m_txtProxyAddress, 0, 1);
    form->addWidget(NewLabel(u"Port:"_s, u"lblProxyPort"_s, m_txtProxyPort), 1, 0);
    form->addWidget(m_txtProxyPort, 1, 1, Qt::AlignLeft);
    form->setColumnMinimumWidth(1, 260);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(lblProxyInfo);
    layout->addWidget(lblProxyHelp);
    layout->addWidget(m_chkProxyServer);
    layout->addLayout(form);
    layout->addStretch();

    connect(m_chkProxyServer, &QCheckBox::toggled, this, [this](bool on) {
        m_txtProxyAddress->setEnabled(on);
        m_txtProxyPort->setEnabled(on);
        EnableDisableButtons();
    });
    connect(m_txtProxyAddress, &QLineEdit::textChanged, this, &frmOptions::EnableDisableButtons);
    connect(m_txtProxyPort, &QLineEdit::textChanged, this, &frmOptions::EnableDisableButtons);
    return page;
}

// --- Loading ----------------------------------------------------------------------------------------------

void frmOptions::FormLoad()
{
    m_loading = true;
    try {
        LogIt(Str(kLoadContext), Str(kDisplaying));
        const Settings& s = CurrentSettings();

        const GridColors& colors = m_host.RowColors();
        SetSwatch(m_lblHighBidderColor, colors.HighBidder);
        SetSwatch(m_lblBelowReserveColor, colors.BelowReserve);
        SetSwatch(m_lblOutBidColor, colors.OutBid);
        SetSwatch(m_lblPendingColor, colors.Pending);
        CheckDefaultColors();

        m_cboEbaySite->addItems(OptionsRules::SiteCaptions());
        for (const OptionsRules::Country& c : OptionsRules::Countries())
            m_cboCountry->addItem(Str(c.Name));
        const int country = s.Ctry == 0 ? int(OptionsRules::Countries().size())
                                        : OptionsRules::CountryCodeToListPosition(s.Ctry);
        m_cboCountry->setCurrentIndex(country - 1);
        m_cboEbaySite->setCurrentIndex(OptionsRules::SiteListPosition(s.PreferredEbaySite));

        m_optAlertSnipeResultOnly->setChecked(s.AlertSnipeResultOnly);
        m_optAlertMyAuctions->setChecked(s.AlertMyAuctions);
        m_optAlertOutbid->setChecked(s.AlertOutBid);
        m_optAlertAllChanges->setChecked(s.AlertAllChanges);
        m_optAlertNone->setChecked(s.AlertNone);
        m_chkDontPlaySounds->setChecked(!s.PlaySounds);
        m_chkDesktopNotifications->setChecked(s.DesktopNotifications);
        m_chkPendingSnipeWarning->setChecked(s.WarnOfSnipesOnExit);
        m_chkFastLoad->setChecked(BoolKeyText(u"Preference"_s, u"FastLoad"_s, false) == SettingText(true));

        m_txtMinutes->setText(QString::number(s.RefreshMinutes));
        m_txtSeconds->setText(QString::number(s.RefreshSeconds));
        m_txtDefaultSnipeMinutes->setText(QString::number(s.DefaultSnipeMinutes));
        m_txtDefaultSnipeSeconds->setText(QString::number(s.DefaultSnipeSeconds));
        m_loadedRefreshMinutes = s.RefreshMinutes;
        m_loadedRefreshSeconds = s.RefreshSeconds;

        m_txtReSynch->setText(OptionsRules::IntervalText(s.SynchTimeInterval));
        m_loadedReSynch = s.SynchTimeInterval;
        m_chkReSynch->setChecked(s.SynchTimeAtIntervals);
        m_txtReSynch->setEnabled(s.SynchTimeAtIntervals);
        m_chkResynchBeforeSnipe->setChecked(s.SynchBeforeSnipe);

        m_optUseWindowsTimeZoneOffset->setChecked(s.UseWindowsTimeZoneOffset);
        m_optUseUserTimeZoneOffset->setChecked(s.UseUserTimeZoneOffset);
        m_chkAdjustDaylightSavingsTime->setChecked(s.AdjustForDaylightSavingsTime);
        m_txtUserHoursOffset->setText(OptionsRules::IntervalText(s.UserTimeZoneOffset));
        m_optTimeAhead->setChecked(s.UserTimeZoneOffsetAhead);
        m_optTimeBehind->setChecked(s.UserTimeZoneOffsetBehind);
        ApplyTimeZoneRule();

        m_chkShowIcons->setChecked(s.ShowIcons);
        m_chkConfirmDelete->setChecked(s.ConfirmDelete);
        m_chkAskProfit->setChecked(s.AskToTrackProfit);
        m_chkOneInstanceOnly->setChecked(s.OneInstanceOnly);

        if (s.RememberEbay) {
            m_txtEbayID->setText(s.EbayID);
            m_txtEbayPW->setText(s.EbayPW);
            m_txtEbayPWVerify->setText(s.EbayPW);
            m_chkEbayRetain->setChecked(true);
            m_rememberedId = s.EbayID;
            m_rememberedPassword = s.EbayPW;
        }

        m_chkCheckForUpdates->setChecked(s.CheckUpdatesOnStartup);
        m_txtReCheckUpdates->setText(OptionsRules::IntervalText(s.CheckUpdatesInterval));
        m_chkReCheckUpdates->setChecked(s.CheckUpdatesRegularly);
        m_txtReCheckUpdates->setEnabled(s.CheckUpdatesRegularly);

        (s.UseOneBrowserInstance ? m_OpenBrowserSame : m_optOpenBrowserNew)->setChecked(true);

        m_chkProxyServer->setChecked(s.UseProxyServer);
        m_txtProxyAddress->setText(s.ProxyAddress);
        m_txtProxyPort->setText(s.ProxyPort);
        m_txtProxyAddress->setEnabled(s.UseProxyServer);
        m_txtProxyPort->setEnabled(s.UseProxyServer);

        FillShortcutGrid();

        m_bidChangeSoundPath = s.BidChangeSoundFile;
        m_winnerSoundPath = s.AuctionWinnerSoundFile;
        m_txtBidChangeFile->setText(OptionsRules::FileNamePart(m_bidChangeSoundPath));
        m_txtWonFile->setText(OptionsRules::FileNamePart(m_winnerSoundPath));
    } catch (const std::exception& e) {
        LogError(Str(kLoadContext), e);
    }
    m_loading = false;
    EnableDisableButtons();
}

void frmOptions::FillShortcutGrid()
{
    const MyDictionary& shortcuts = m_host.WebShortcuts();
    const QStringList names = shortcuts.Keys();
    const QStringList urls = shortcuts.Items();
    m_msfURLs->setRowCount(0);
    for (qsizetype i = 0; i < names.size(); ++i) {
        const int row = m_msfURLs->rowCount();
        m_msfURLs->insertRow(row);
        m_msfURLs->setItem(row, 1, new QTableWidgetItem(names[i]));
        m_msfURLs->setItem(row, 2, new QTableWidgetItem(urls.value(i)));
    }
}

void frmOptions::SetSwatch(QLabel* swatch, quint32 color)
{
    QPalette palette = swatch->palette();
    palette.setColor(QPalette::Window, Colors::FromBgr(color));
    swatch->setPalette(palette);
    swatch->setProperty("bgrColor", color);
}

GridColors frmOptions::SwatchColors() const
{
    GridColors c;
    c.HighBidder = m_lblHighBidderColor->property("bgrColor").toUInt();
    c.BelowReserve = m_lblBelowReserveColor->property("bgrColor").toUInt();
    c.OutBid = m_lblOutBidColor->property("bgrColor").toUInt();
    c.Pending = m_lblPendingColor->property("bgrColor").toUInt();
    return c;
}

// --- Handlers ---------------------------------------------------------------------------------------------

void frmOptions::EnableDisableButtons()
{
    if (m_loading)
        return;
    try {
        OptionsRules::ButtonInputs in;
        in.Password = m_txtEbayPW->text();
        in.PasswordVerify = m_txtEbayPWVerify->text();
        in.ProxyOn = m_chkProxyServer->isChecked();
        in.ProxyAddress = m_txtProxyAddress->text();
        in.ProxyPort = m_txtProxyPort->text();
        in.ShortcutRows = m_msfURLs->rowCount();
        in.RowClicked = m_rowClicked;
        in.UrlMenuItems = m_host.UrlMenuItemCount();
        const OptionsRules::ButtonStates out = OptionsRules::EnableDisableButtons(in);
        m_cmdRemove->setEnabled(out.Remove);
        m_cmdAdd->setEnabled(out.Add);
        m_cmdOK->setEnabled(out.Ok);
        m_lblPasswordError->setVisible(out.PasswordError);
        m_cmdTestLogin->setEnabled(out.TestLogin);
    } catch (const std::exception& e) {
        LogError(Str(kButtonsContext), e);
    }
}

void frmOptions::CheckDefaultColors()
{
    m_chkDefaultColors->setChecked(OptionsRules::HoldsDefaultColors(SwatchColors()));
}

void frmOptions::ApplyTimeZoneRule()
{
    const bool own = m_optUseUserTimeZoneOffset->isChecked();
    m_txtUserHoursOffset->setEnabled(own);
    m_optTimeAhead->setEnabled(own);
    m_optTimeBehind->setEnabled(own);
    m_chkAdjustDaylightSavingsTime->setEnabled(!own);
}

void frmOptions::ChooseColor(QLabel* swatch)
{
    try {
        if (const std::optional<quint32> color =
                DialogSeam::ChooseColor(this, swatch->property("bgrColor").toUInt()))
            SetSwatch(swatch, *color);
        CheckDefaultColors();
    } catch (const std::exception& e) {
        LogError(u"frmOptions."_s + swatch->objectName() + u"_Click"_s, e);
    }
}

void frmOptions::ChooseSoundFile(QLineEdit* box, QString& pendingPath)
{
    try {
        const QString path = DialogSeam::GetOpenFileName(this, QString(), Str(kWaveFilter), pendingPath);
        if (!path.isEmpty() && path != box->text()) {
            pendingPath = path;
            box->setText(OptionsRules::FileNamePart(path));
        }
    } catch (const std::exception& e) {
        LogError(u"frmOptions."_s + box->objectName() + u"_Click"_s, e);
    }
}

void frmOptions::cmdTestLogin_Click()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        TestEbaySignIn(m_txtEbayID->text(), m_txtEbayPW->text());
    } catch (const std::exception& e) {
        LogError(Str(SignInText::kTestContext), e);
    }
    QApplication::restoreOverrideCursor();
}

void frmOptions::msfURLs_Click()
{
    try {
        m_rowClicked = true;
        EnableDisableButtons();
    } catch (const std::exception& e) {
        LogError(u"frmOptions.msfURLs_Click"_s, e);
    }
}

void frmOptions::msfURLs_DblClick()
{
    try {
        QList<QTableWidgetSelectionRange> ranges = m_msfURLs->selectedRanges();
        const int row = ranges.isEmpty() ? m_msfURLs->currentRow() : ranges.last().bottomRow();
        if (row < 0 || row >= m_msfURLs->rowCount())
            return;
        m_host.OpenWebShortcut(m_msfURLs->item(row, 2)->text(), CurrentSettings().UseOneBrowserInstance);
    } catch (const std::exception& e) {
        LogError(u"frmOptions.msfURLs_DblClick"_s, e);
    }
}

void frmOptions::cmdAdd_Click()
{
    try {
        if (m_host.AddWebShortcut(this))
            FillShortcutGrid();
        EnableDisableButtons();
        m_cmdOK->setFocus();
    } catch (const std::exception& e) {
        LogError(u"frmOptions.cmdAdd_Click"_s, e);
    }
}

void frmOptions::cmdRemove_Click()
{
    try {
        const int row = m_msfURLs->currentRow();
        MyDictionary& shortcuts = m_host.WebShortcuts();
        if (row >= 0 && row < m_msfURLs->rowCount() && row < shortcuts.Count()) {
            shortcuts.Remove(shortcuts.Keys().at(row));
            m_host.LoadURLMenuItems();
            m_msfURLs->removeRow(row);
        }
        SaveURLs(shortcuts);
        EnableDisableButtons();
        m_cmdOK->setFocus();
    } catch (const std::exception& e) {
        LogError(u"frmOptions.cmdRemove_Click"_s, e);
    }
}

// What leaving each box would have corrected, for an OK pressed with the focus still in a box.
void frmOptions::ApplyCorrections()
{
    for (QLineEdit* box : {m_txtMinutes, m_txtSeconds})
        box->setText(OptionsRules::CorrectedWhole(box->text()));
    for (QLineEdit* box : {m_txtReSynch, m_txtReCheckUpdates})
        box->setText(OptionsRules::CorrectedInterval(box->text()));
    m_txtUserHoursOffset->setText(OptionsRules::CorrectedOffset(m_txtUserHoursOffset->text()));
}

bool frmOptions::NeedToRefresh() const
{
    const Settings& s = CurrentSettings();
    return OptionsRules::NeedToRefresh(SwatchColors(), s.ShowIcons, s.EbayID);
}

void frmOptions::cmdOK_Click()
{
    try {
        // 1. An e-mail address given as the eBay ID is questioned once.
        if (m_idChanged && m_txtEbayID->text().contains(u'@')) {
            m_tabs->setCurrentIndex(Identification);
            m_txtEbayID->setFocus();
            m_txtEbayID->selectAll();
            DialogSeam::MessageBox(this, Str(kEmailTitle), Str(kEmailWarning), UiHooks::Icon::Warning,
                                   UiHooks::Buttons::Ok);
            m_idChanged = false;
            return;
        }
        ApplyCorrections();
        Settings& s = CurrentSettings();

        // 2. Colours.
        if (m_chkDefaultColors->isChecked()) {
            const GridColors d = OptionsRules::DefaultRowColors();
            SetSwatch(m_lblHighBidderColor, d.HighBidder);
            SetSwatch(m_lblBelowReserveColor, d.BelowReserve);
            SetSwatch(m_lblOutBidColor, d.OutBid);
            SetSwatch(m_lblPendingColor, d.Pending);
        }
        const GridColors colors = SwatchColors();
        m_host.SetRowColor(RowColor::Pending, colors.Pending);
        m_host.SetRowColor(RowColor::OutBid, colors.OutBid);
        m_host.SetRowColor(RowColor::BelowReserve, colors.BelowReserve);
        m_host.SetRowColor(RowColor::HighBidder, colors.HighBidder);

        // 3. Timing; a changed refresh period starts the countdown again.
        s.RefreshMinutes = OptionsRules::WholeNumberOf(m_txtMinutes->text());
        s.RefreshSeconds = OptionsRules::WholeNumberOf(m_txtSeconds->text());
        s.DefaultSnipeMinutes = OptionsRules::WholeNumberOf(m_txtDefaultSnipeMinutes->text());
        s.DefaultSnipeSeconds = OptionsRules::WholeNumberOf(m_txtDefaultSnipeSeconds->text());
        if (s.RefreshMinutes != m_loadedRefreshMinutes || s.RefreshSeconds != m_loadedRefreshSeconds)
            m_host.RestartRefreshCountdown();

        // 4.
        s.ShowIcons = m_chkShowIcons->isChecked();
        s.ConfirmDelete = m_chkConfirmDelete->isChecked();
        s.AskToTrackProfit = m_chkAskProfit->isChecked();
        s.OneInstanceOnly = m_chkOneInstanceOnly->isChecked();

        // 5. Identity.
        if (m_chkEbayRetain->isChecked()) {
            s.EbayID = m_txtEbayID->text();
            s.EbayPW = m_txtEbayPW->text();
            s.RememberEbay = true;
        } else {
            s.EbayID.clear();
            s.EbayPW.clear();
            s.RememberEbay = false;
        }

        // 6. Pending snipes set up under the identity that changed.
        m_affected = OptionsRules::AffectedSnipes(m_host.AuctionsList(), m_rememberedId, m_rememberedPassword,
                                                  s.EbayID, s.EbayPW);

        // 7. Alerts and sounds.
        s.AlertSnipeResultOnly = m_optAlertSnipeResultOnly->isChecked();
        s.AlertMyAuctions = m_optAlertMyAuctions->isChecked();
        s.AlertOutBid = m_optAlertOutbid->isChecked();
        s.AlertAllChanges = m_optAlertAllChanges->isChecked();
        s.AlertNone = m_optAlertNone->isChecked();
        s.PlaySounds = !m_chkDontPlaySounds->isChecked();
        s.DesktopNotifications = m_chkDesktopNotifications->isChecked();
        if (!m_bidChangeSoundPath.trimmed().isEmpty())
            s.BidChangeSoundFile = m_bidChangeSoundPath;
        if (!m_winnerSoundPath.trimmed().isEmpty())
            s.AuctionWinnerSoundFile = m_winnerSoundPath;

        // 8. Clock synchronisation.
        const DateTime now = LocalNow();
        s.SynchTimeAtIntervals = m_chkReSynch->isChecked();
        s.SynchBeforeSnipe = m_chkResynchBeforeSnipe->isChecked();
        if (s.SynchTimeAtIntervals) {
            s.SynchTimeInterval = float(LeadingNumber(m_txtReSynch->text()));
            if (s.SynchTimeInterval != float(m_loadedReSynch))
                m_host.SetNextReSynchTime(AddHoursInMinutes(now, s.SynchTimeInterval));
        }

        // 9. Time zone.
        s.UseWindowsTimeZoneOffset = m_optUseWindowsTimeZoneOffset->isChecked();
        s.UseUserTimeZoneOffset = m_optUseUserTimeZoneOffset->isChecked();
        s.AdjustForDaylightSavingsTime = m_chkAdjustDaylightSavingsTime->isChecked();
        if (s.UseUserTimeZoneOffset) {
            s.UserTimeZoneOffset = float(LeadingNumber(m_txtUserHoursOffset->text().trimmed()));
            s.UserTimeZoneOffsetAhead = m_optTimeAhead->isChecked();
            s.UserTimeZoneOffsetBehind = m_optTimeBehind->isChecked();
        }

        // 10.
        s.Ctry = qint16(OptionsRules::ListPositionToCountryCode(m_cboCountry->currentIndex() + 1));

        // 11. Update checks.
        s.CheckUpdatesOnStartup = m_chkCheckForUpdates->isChecked();
        s.CheckUpdatesRegularly = m_chkReCheckUpdates->isChecked();
        const float updateHours = float(LeadingNumber(m_txtReCheckUpdates->text()));
        if (updateHours != s.CheckUpdatesInterval)
            m_host.SetNextUpdateCheckTime(AddHoursInMinutes(now, updateHours));
        s.CheckUpdatesInterval = updateHours;

        // 12.
        s.WarnOfSnipesOnExit = m_chkPendingSnipeWarning->isChecked();
        SaveSetting(u"Preference"_s, u"FastLoad"_s, SettingText(m_chkFastLoad->isChecked()));

        // 13, 14.
        s.UseOneBrowserInstance = m_OpenBrowserSame->isChecked();
        s.UseProxyServer = m_chkProxyServer->isChecked();
        s.ProxyAddress = OptionsRules::CleanProxyAddress(m_txtProxyAddress->text());
        s.ProxyPort = m_txtProxyPort->text().trimmed();

        // 15.
        const bool rebuild = NeedToRefresh();
        OptionsDialogValues dialog;
        dialog.Colors[size_t(RowColor::Pending)] = colors.Pending;
        dialog.Colors[size_t(RowColor::OutBid)] = colors.OutBid;
        dialog.Colors[size_t(RowColor::BelowReserve)] = colors.BelowReserve;
        dialog.Colors[size_t(RowColor::HighBidder)] = colors.HighBidder;
        dialog.SiteListIndex = m_cboEbaySite->currentIndex();
        // The address as the transport uses it, so the next start reads the same proxy.
        dialog.ProxyAddressText = s.ProxyAddress;
        dialog.ProxyPortText = m_txtProxyPort->text();
        SaveOptionSettings(dialog);
        m_host.OptionsChanged();
        if (rebuild)
            m_host.PopulateGrid();

        // 16.
        accept();
    } catch (const std::exception& e) {
        LogError(Str(kOkContext), e);
    }
}

void frmOptions::cmdCancel_Click()
{
    try {
        reject();
    } catch (const std::exception& e) {
        LogError(Str(kCancelContext), e);
    }
}

void frmOptions::done(int result)
{
    try {
        LogIt(Str(kUnloadContext), Str(kClosing));
        const QString message = OptionsRules::AffectedSnipesMessage(m_affected);
        if (!message.isEmpty())
            DialogSeam::MessageBox(this, Str(kAffectedTitle), message, UiHooks::Icon::Warning,
                                   UiHooks::Buttons::Ok);
    } catch (const std::exception& e) {
        LogError(Str(kUnloadContext), e);
    }
    QDialog::done(result);
}

int frmOptions::ShowOptions(OptionsHost& host, QWidget* parent, int tab, const QString& focusControl)
{
    frmOptions dialog(host, parent);
    dialog.m_tabs->setCurrentIndex(tab);
    if (!focusControl.isEmpty()) {
        if (auto* control = dialog.findChild<QWidget*>(focusControl))
            control->setFocus();
    }
    return DialogSeam::Exec(dialog);
}
