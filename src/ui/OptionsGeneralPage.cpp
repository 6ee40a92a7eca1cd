/*
 * Builds the General options page: refresh and default-snipe timing, four row colours with a Use
 * Defaults box, display and confirmation check boxes, update-check settings, the preferred site
 * list and how web pages open. Load fills the widgets from Settings and from the host's current
 * row colours. Store writes them back, pushes the colours to the host and into save.Dialog, and
 * tells the host to restart the refresh countdown or reschedule the update check when those values
 * change. Each colour swatch keeps its raw colour number in a "bgrColor" property, which SetSwatch
 * writes and SwatchColors reads, so the swatches are the only record of the chosen colours until
 * Store.
 */
#include "OptionsGeneralPage.h"

#include "Colors.h"
#include "DialogSeam.h"
#include "TextBoxes.h"
#include "engine/RefreshCycle.h"
#include "core/Log.h"
#include "core/MorvaskError.h"
#include "core/Text.h"
#include "core/TextHelpers.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;
using namespace OptionsWidgets;

namespace {

// Reads a yes/no setting as stored text and normalises it by converting to bool and back. When
// conversion throws it falls back to the given default; Load compares the result with
// SettingText(true).
QString BoolKeyText(const QString& section, const QString& key, bool fallback)
{
    try {
        return SettingText(SettingsConvert::ToBool(GetSetting(section, key, SettingText(fallback))));
    } catch (const std::exception&) {
        return SettingText(fallback);
    }
}

} // namespace

OptionsGeneralPage::OptionsGeneralPage(OptionsHost& host, QWidget* parent) : OptionsPage(host, parent)
{
    setObjectName(u"tabGeneral"_s);
    // The timing and colour groups are built first because they set the m_txt and m_lbl members
    // that Load and Store use.
    QWidget* fraTiming = BuildTiming();
    QWidget* fraColors = BuildColors();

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
    // Leaving the interval box rewrites it with CorrectedInterval at once, rather than waiting for
    // Store.
    OnLeavingBox(m_txtReCheckUpdates, [this] {
        m_txtReCheckUpdates->setText(OptionsRules::CorrectedInterval(m_txtReCheckUpdates->text()));
    });
    // The hours box is enabled only while Re-check is ticked.
    connect(m_chkReCheckUpdates, &QCheckBox::toggled, m_txtReCheckUpdates, &QLineEdit::setEnabled);
    auto* recheck = new QHBoxLayout;
    recheck->addWidget(m_chkReCheckUpdates);
    recheck->addWidget(m_txtReCheckUpdates);
    recheck->addWidget(NewLabel(u"hours"_s, u"lblReCheckHours"_s));
    recheck->addStretch();
    m_chkOneInstanceOnly = NewCheck(u"chkOneInstanceOnly"_s, u"Allow only one instance at a time"_s);
    auto* site = LabelledList(m_cboEbaySite, u"cboEbaySite"_s, u"Preferred eBay Site:"_s, u"lblEbaySite"_s);
    // The two browser options share this group; Load ticks one of them from UseOneBrowserInstance.
    auto* browser = new QButtonGroup(this);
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
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left);
    layout->addSpacing(12);
    layout->addLayout(right);
}

QString OptionsGeneralPage::Caption() const
{
    return u"General "_s;
}

QWidget* OptionsGeneralPage::BuildTiming()
{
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
    // Column 5 takes the spare width, so the boxes and unit labels stay packed to the left.
    timing->setColumnStretch(5, 1);
    // Only the two refresh boxes get the digit filter and the correction on leaving;
    // ApplyCorrections covers the same two.
    for (QLineEdit* box : {m_txtMinutes, m_txtSeconds})
        FilterNumericKeys(box, NumericBox::Whole);
    for (QLineEdit* box : {m_txtMinutes, m_txtSeconds})
        OnLeavingBox(box, [box] { box->setText(OptionsRules::CorrectedWhole(box->text())); });
    return fraTiming;
}

QWidget* OptionsGeneralPage::BuildColors()
{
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
    // One row per colour. Target points at the member that receives the swatch, so the loop can
    // fill all four.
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
        // Auto-fill is needed for the palette's Window colour, set in SetSwatch, to paint the
        // label's background.
        swatch->setAutoFillBackground(true);
        swatch->setFrameShape(QFrame::Box);
        swatch->setFixedSize(40, 18);
        // Trimming drops the leading space of " Out bid:", giving the name "Out bid: colour".
        swatch->setAccessibleName(caption.trimmed() + u" colour"_s);
        *row.Target = swatch;
        auto* button = NewButton(Str(row.Button), u"..."_s, caption);
        button->setAccessibleDescription(u"Choose the colour"_s);
        // The button is sized to five dots' width plus 16 pixels, wide enough for its "..." text
        // with padding.
        button->setFixedWidth(button->fontMetrics().horizontalAdvance(u"....."_s) + 16);
        // The caption label is named after the swatch, for example lblOutBidColorCaption, and is
        // linked to the button.
        colors->addWidget(NewLabel(caption, Str(row.Swatch) + u"Caption"_s, button), r, 0);
        colors->addWidget(swatch, r, 1);
        colors->addWidget(button, r, 2);
        // The swatch pointer is captured so that each button opens the chooser for its own row.
        connect(button, &QPushButton::clicked, this, [this, swatch] { ChooseColor(swatch); });
        ++r;
    }
    m_chkDefaultColors = NewCheck(u"chkDefaultColors"_s, u"Use Defaults"_s);
    colors->addWidget(m_chkDefaultColors, r, 0, 1, 3);
    return fraColors;
}

void OptionsGeneralPage::Load(const Settings& s)
{
    // Colours come from the host's current row colours, not from Settings. CheckDefaultColors then
    // ticks Use Defaults only if the swatches hold the default colours.
    const GridColors& colors = Host().RowColors();
    SetSwatch(m_lblHighBidderColor, colors.HighBidder);
    SetSwatch(m_lblBelowReserveColor, colors.BelowReserve);
    SetSwatch(m_lblOutBidColor, colors.OutBid);
    SetSwatch(m_lblPendingColor, colors.Pending);
    CheckDefaultColors();

    m_cboEbaySite->addItems(OptionsRules::SiteCaptions());
    // The saved site is mapped to a list position; Store saves the position through
    // save.Dialog.SiteListIndex rather than into Settings.
    m_cboEbaySite->setCurrentIndex(OptionsRules::SiteListPosition(s.PreferredEbaySite));

    m_chkPendingSnipeWarning->setChecked(s.WarnOfSnipesOnExit);
    // FastLoad is read straight from the Preference section rather than from Settings, and any
    // value that fails conversion counts as false.
    m_chkFastLoad->setChecked(BoolKeyText(u"Preference"_s, u"FastLoad"_s, false) == SettingText(true));

    m_txtMinutes->setText(QString::number(s.RefreshMinutes));
    m_txtSeconds->setText(QString::number(s.RefreshSeconds));
    m_txtDefaultSnipeMinutes->setText(QString::number(s.DefaultSnipeMinutes));
    m_txtDefaultSnipeSeconds->setText(QString::number(s.DefaultSnipeSeconds));
    // The loaded refresh period is remembered so Store can tell whether the user changed it.
    m_loadedRefreshMinutes = s.RefreshMinutes;
    m_loadedRefreshSeconds = s.RefreshSeconds;

    m_chkShowIcons->setChecked(s.ShowIcons);
    m_chkConfirmDelete->setChecked(s.ConfirmDelete);
    m_chkAskProfit->setChecked(s.AskToTrackProfit);
    m_chkOneInstanceOnly->setChecked(s.OneInstanceOnly);

    m_chkCheckForUpdates->setChecked(s.CheckUpdatesOnStartup);
    m_txtReCheckUpdates->setText(OptionsRules::IntervalText(s.CheckUpdatesInterval));
    m_chkReCheckUpdates->setChecked(s.CheckUpdatesRegularly);
    // Set explicitly because toggled, which drives this from then on, fires only when the check
    // state changes.
    m_txtReCheckUpdates->setEnabled(s.CheckUpdatesRegularly);

    (s.UseOneBrowserInstance ? m_OpenBrowserSame : m_optOpenBrowserNew)->setChecked(true);
}

void OptionsGeneralPage::ApplyCorrections()
{
    // Runs the same corrections as leaving the boxes, for a caller that needs them applied without
    // a focus change.
    for (QLineEdit* box : {m_txtMinutes, m_txtSeconds})
        box->setText(OptionsRules::CorrectedWhole(box->text()));
    m_txtReCheckUpdates->setText(OptionsRules::CorrectedInterval(m_txtReCheckUpdates->text()));
}

void OptionsGeneralPage::Store(Settings& s, OptionsSave& save)
{
    // Colours.
    if (m_chkDefaultColors->isChecked()) {
        // With Use Defaults ticked, the swatches are reset to the defaults first, so the reading
        // below picks up the defaults instead of the user's choices.
        const GridColors d = OptionsRules::DefaultRowColors();
        SetSwatch(m_lblHighBidderColor, d.HighBidder);
        SetSwatch(m_lblBelowReserveColor, d.BelowReserve);
        SetSwatch(m_lblOutBidColor, d.OutBid);
        SetSwatch(m_lblPendingColor, d.Pending);
    }
    const GridColors colors = SwatchColors();
    // The host's colours and the dialog's saved array get the same four values; the array is
    // indexed by each RowColor's numeric value.
    Host().SetRowColor(RowColor::Pending, colors.Pending);
    Host().SetRowColor(RowColor::OutBid, colors.OutBid);
    Host().SetRowColor(RowColor::BelowReserve, colors.BelowReserve);
    Host().SetRowColor(RowColor::HighBidder, colors.HighBidder);
    save.Dialog.Colors[size_t(RowColor::Pending)] = colors.Pending;
    save.Dialog.Colors[size_t(RowColor::OutBid)] = colors.OutBid;
    save.Dialog.Colors[size_t(RowColor::BelowReserve)] = colors.BelowReserve;
    save.Dialog.Colors[size_t(RowColor::HighBidder)] = colors.HighBidder;

    // Timing; a changed refresh period starts the countdown again.
    s.RefreshMinutes = OptionsRules::WholeNumberOf(m_txtMinutes->text());
    s.RefreshSeconds = OptionsRules::WholeNumberOf(m_txtSeconds->text());
    s.DefaultSnipeMinutes = OptionsRules::WholeNumberOf(m_txtDefaultSnipeMinutes->text());
    s.DefaultSnipeSeconds = OptionsRules::WholeNumberOf(m_txtDefaultSnipeSeconds->text());
    // Compared against the values from Load. Changing 5 minutes 0 seconds to 5 minutes 30 seconds
    // restarts the countdown, while saving unchanged values does not.
    if (s.RefreshMinutes != m_loadedRefreshMinutes || s.RefreshSeconds != m_loadedRefreshSeconds)
        Host().RestartRefreshCountdown();

    s.ShowIcons = m_chkShowIcons->isChecked();
    s.ConfirmDelete = m_chkConfirmDelete->isChecked();
    s.AskToTrackProfit = m_chkAskProfit->isChecked();
    s.OneInstanceOnly = m_chkOneInstanceOnly->isChecked();

    // Update checks.
    s.CheckUpdatesOnStartup = m_chkCheckForUpdates->isChecked();
    s.CheckUpdatesRegularly = m_chkReCheckUpdates->isChecked();
    const float updateHours = float(LeadingNumber(m_txtReCheckUpdates->text()));
    // The comparison uses the old stored interval, so it must come before the assignment below. A
    // change schedules the next check that many hours after save.Now.
    if (updateHours != s.CheckUpdatesInterval)
        Host().SetNextUpdateCheckTime(AddHoursInMinutes(save.Now, updateHours));
    s.CheckUpdatesInterval = updateHours;

    s.WarnOfSnipesOnExit = m_chkPendingSnipeWarning->isChecked();
    // Written with SaveSetting, not through s, under the same key that Load reads with
    // BoolKeyText.
    SaveSetting(u"Preference"_s, u"FastLoad"_s, SettingText(m_chkFastLoad->isChecked()));

    s.UseOneBrowserInstance = m_OpenBrowserSame->isChecked();
    save.Dialog.SiteListIndex = m_cboEbaySite->currentIndex();
}

void OptionsGeneralPage::SetSwatch(QLabel* swatch, quint32 color)
{
    QPalette palette = swatch->palette();
    // The stored number is in BGR order. FromBgr converts it for the palette, while the property
    // keeps the unconverted number.
    palette.setColor(QPalette::Window, Colors::FromBgr(color));
    swatch->setPalette(palette);
    // SwatchColors and ChooseColor read this property back, so it must be set whenever the palette
    // is.
    swatch->setProperty("bgrColor", color);
}

GridColors OptionsGeneralPage::SwatchColors() const
{
    GridColors c;
    // A swatch never given a colour has no property, and toUInt then gives 0.
    c.HighBidder = m_lblHighBidderColor->property("bgrColor").toUInt();
    c.BelowReserve = m_lblBelowReserveColor->property("bgrColor").toUInt();
    c.OutBid = m_lblOutBidColor->property("bgrColor").toUInt();
    c.Pending = m_lblPendingColor->property("bgrColor").toUInt();
    return c;
}

void OptionsGeneralPage::CheckDefaultColors()
{
    m_chkDefaultColors->setChecked(OptionsRules::HoldsDefaultColors(SwatchColors()));
}

void OptionsGeneralPage::ChooseColor(QLabel* swatch)
{
    try {
        // No value means no colour was picked, and the swatch is left as it was.
        if (const std::optional<quint32> color =
                DialogSeam::ChooseColor(window(), swatch->property("bgrColor").toUInt()))
            SetSwatch(swatch, *color);
        // Runs after every choice so that Use Defaults follows the swatches: picking a non-default
        // colour unticks it.
        CheckDefaultColors();
    } catch (const std::exception& e) {
        // Errors are logged under a context built from the swatch name, such as
        // frmOptions.lblPendingColor_Click.
        LogError(u"frmOptions."_s + swatch->objectName() + u"_Click"_s, e);
    }
}
