/*
 * Builds the options tab for clock re-synchronisation, the country and the time-zone offset, and
 * moves those values between Settings and its widgets. The constructor creates and lays out the
 * widgets and wires their enable rules: the re-synch checkbox enables its hours box, and the two
 * offset-source options drive ApplyTimeZoneRule. Load fills the country list and every widget from
 * Settings and remembers the loaded interval. ApplyCorrections passes both number boxes through
 * the OptionsRules corrections, which the boxes also run when focus leaves them. Store writes the
 * values back and asks the host to reschedule the next re-synch only when the interval differs
 * from the loaded one.
 */
#include "OptionsTimeSynchPage.h"

#include "TextBoxes.h"
#include "core/Text.h"
#include "core/TextHelpers.h"
#include "engine/RefreshCycle.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;
using namespace OptionsWidgets;

OptionsTimeSynchPage::OptionsTimeSynchPage(OptionsHost& host, QWidget* parent) : OptionsPage(host, parent)
{
    setObjectName(u"tabTimeSynchronization"_s);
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
    // Only decimal keys reach the hours box; the focus-leave correction below handles whatever
    // text still gets through.
    FilterNumericKeys(m_txtReSynch, NumericBox::Decimal);
    // The text is replaced by its corrected form as soon as focus leaves the box, so a value that
    // is typed and left is already corrected before Store parses it.
    OnLeavingBox(m_txtReSynch,
                 [this] { m_txtReSynch->setText(OptionsRules::CorrectedInterval(m_txtReSynch->text())); });
    // This follows user toggles only: setChecked emits toggled only when the state changes, so
    // Load sets the box's enabled state itself.
    connect(m_chkReSynch, &QCheckBox::toggled, m_txtReSynch, &QLineEdit::setEnabled);
    auto* every = new QHBoxLayout;
    // The indent makes the row read as a continuation of the checkbox above it.
    every->addSpacing(22);
    every->addWidget(NewLabel(u"clock every"_s, u"lblReSynchEvery"_s, m_txtReSynch));
    every->addWidget(m_txtReSynch);
    every->addWidget(NewLabel(u"hours after program starts."_s, u"lblReSynchHours"_s));
    every->addStretch();
    auto* lblRecommended =
        NewLabel(u"It is highly recommended that you use this feature to help ensure accurate sniping."_s,
                 u"lblRecommended"_s);
    // The label's own font is copied and made bold, so only its weight differs from the other
    // labels.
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

    // The group makes the two offset sources exclusive; it is parented to the page and is
    // destroyed with it.
    auto* zone = new QButtonGroup(this);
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
    // A second group lets ahead/behind be exclusive without unchecking the choice of offset
    // source.
    auto* direction = new QButtonGroup(this);
    m_optTimeAhead = NewOption(u"optTimeAhead"_s, u"ahead of"_s, direction);
    m_optTimeBehind = NewOption(u"optTimeBehind"_s, u"behind"_s, direction);
    // Switching sources toggles both options, so ApplyTimeZoneRule runs twice; that is harmless
    // because it only reads the current check state.
    for (QRadioButton* option : {m_optUseWindowsTimeZoneOffset, m_optUseUserTimeZoneOffset})
        connect(option, &QRadioButton::toggled, this, &OptionsTimeSynchPage::ApplyTimeZoneRule);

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

    // Widgets and rows are stacked top to bottom in reading order; the final stretch keeps them at
    // the top.
    auto* layout = new QVBoxLayout(this);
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
    setMinimumWidth(560);
}

QString OptionsTimeSynchPage::Caption() const
{
    return u"Time Synchronization "_s;
}

void OptionsTimeSynchPage::Load(const Settings& s)
{
    // Combo index i holds list position i + 1; the rules' positions are 1-based, hence the minus
    // one below.
    for (const OptionsRules::Country& c : OptionsRules::Countries())
        m_cboCountry->addItem(Str(c.Name));
    // A stored code of 0 selects the last list position. With 5 countries, Ctry 0 gives position 5
    // and combo index 4; any other code is mapped to its 1-based position.
    const int country = s.Ctry == 0 ? int(OptionsRules::Countries().size())
                                    : OptionsRules::CountryCodeToListPosition(s.Ctry);
    m_cboCountry->setCurrentIndex(country - 1);

    m_txtReSynch->setText(OptionsRules::IntervalText(s.SynchTimeInterval));
    // Kept so Store can tell whether the user changed the interval.
    m_loadedReSynch = s.SynchTimeInterval;
    m_chkReSynch->setChecked(s.SynchTimeAtIntervals);
    // Set directly because the toggled connection does not fire when the check state is loaded
    // unchanged.
    m_txtReSynch->setEnabled(s.SynchTimeAtIntervals);
    m_chkResynchBeforeSnipe->setChecked(s.SynchBeforeSnipe);

    // The exclusive group keeps at most one option checked, so if both flags are set, the later
    // setChecked wins.
    m_optUseWindowsTimeZoneOffset->setChecked(s.UseWindowsTimeZoneOffset);
    m_optUseUserTimeZoneOffset->setChecked(s.UseUserTimeZoneOffset);
    m_chkAdjustDaylightSavingsTime->setChecked(s.AdjustForDaylightSavingsTime);
    m_txtUserHoursOffset->setText(OptionsRules::IntervalText(s.UserTimeZoneOffset));
    m_optTimeAhead->setChecked(s.UserTimeZoneOffsetAhead);
    m_optTimeBehind->setChecked(s.UserTimeZoneOffsetBehind);
    // Run explicitly, as loading may not emit toggled on either option.
    ApplyTimeZoneRule();
}

void OptionsTimeSynchPage::ApplyTimeZoneRule()
{
    // A user offset enables the offset box and the direction options; the daylight-saving
    // adjustment applies only to the computed offset, so it is enabled only then.
    const bool own = m_optUseUserTimeZoneOffset->isChecked();
    m_txtUserHoursOffset->setEnabled(own);
    m_optTimeAhead->setEnabled(own);
    m_optTimeBehind->setEnabled(own);
    m_chkAdjustDaylightSavingsTime->setEnabled(!own);
}

void OptionsTimeSynchPage::ApplyCorrections()
{
    // The same corrections the focus-leave handlers apply, covering a box whose focus has not left
    // it yet.
    m_txtReSynch->setText(OptionsRules::CorrectedInterval(m_txtReSynch->text()));
    m_txtUserHoursOffset->setText(OptionsRules::CorrectedOffset(m_txtUserHoursOffset->text()));
}

void OptionsTimeSynchPage::Store(Settings& s, OptionsSave& save)
{
    // Clock synchronisation.
    s.SynchTimeAtIntervals = m_chkReSynch->isChecked();
    s.SynchBeforeSnipe = m_chkResynchBeforeSnipe->isChecked();
    // With re-synch off, the stored interval keeps its previous value.
    if (s.SynchTimeAtIntervals) {
        s.SynchTimeInterval = float(LeadingNumber(m_txtReSynch->text()));
        // The comparison is made in float. With 4 hours loaded and 4 typed, nothing is
        // rescheduled; with 6 typed, the next re-synch is set from save.Now and 6 hours through
        // AddHoursInMinutes.
        if (s.SynchTimeInterval != float(m_loadedReSynch))
            Host().SetNextReSynchTime(AddHoursInMinutes(save.Now, s.SynchTimeInterval));
    }

    // Time zone.
    s.UseWindowsTimeZoneOffset = m_optUseWindowsTimeZoneOffset->isChecked();
    s.UseUserTimeZoneOffset = m_optUseUserTimeZoneOffset->isChecked();
    s.AdjustForDaylightSavingsTime = m_chkAdjustDaylightSavingsTime->isChecked();
    // The offset and its direction are written only when the user offset is selected; otherwise
    // the previous values stay in Settings.
    if (s.UseUserTimeZoneOffset) {
        s.UserTimeZoneOffset = float(LeadingNumber(m_txtUserHoursOffset->text().trimmed()));
        s.UserTimeZoneOffsetAhead = m_optTimeAhead->isChecked();
        s.UserTimeZoneOffsetBehind = m_optTimeBehind->isChecked();
    }

    // The current index plus one turns the combo index back into the 1-based position that Load
    // mapped from the code.
    s.Ctry = qint16(OptionsRules::ListPositionToCountryCode(m_cboCountry->currentIndex() + 1));
}
