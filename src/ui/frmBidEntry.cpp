/*
 * Shows the bid dialog for one listing and turns its input into either a bid placed now or a
 * stored snipe. BidEntryHost supplies the list, listing refresh, bid placement, the clock
 * differential and similar listings; its defaults forward to free functions. ShowFor builds the
 * controls, lets Form_Load fill them from a freshly refreshed listing, and runs the dialog only
 * when loading succeeded. Every edit leads to EnableDisableOK, which asks EvaluateOk and the group
 * parser whether OK may be pressed. The flags m_loading, m_bidInFlight, m_closeAsked and
 * m_waitDepth are shared by the handlers: they keep events quiet, hold off closing, and balance
 * the wait cursor.
 */
#include "frmBidEntry.h"

#include "DialogSeam.h"
#include "bidding/BidPlacement.h"
#include "bidding/SnipeGroup.h"
#include "core/Auctions.h"
#include "core/BidStatus.h"
#include "core/Log.h"
#include "core/MorvaskError.h"
#include "core/Settings.h"
#include "core/Text.h"
#include "core/TextHelpers.h"
#include "engine/SnipeRules.h"
#include "frmTimeSynchWarning.h"
#include "history/SimilarListings.h"
#include "web/ItemRefresh.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSignalBlocker>
#include <QTimeEdit>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;
using namespace BidEntry;

namespace {

// A red that stays readable on the desktop's light and dark themes alike.
QColor WarningRed(const QPalette& palette)
{
    // A window colour darker than mid-lightness counts as a dark theme and gets the lighter red.
    // Otherwise the darker red is used.
    return palette.color(QPalette::Window).lightness() < 128 ? QColor(0xFF, 0x6E, 0x6E)
                                                             : QColor(0xC0, 0x00, 0x00);
}

void PaintText(QLabel* label, const QColor& color)
{
    // The change is made on a copy of the label's own palette, so only this label turns red.
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, color);
    label->setPalette(p);
}

// The control characters the numeric key filter decides on; other control keys (Ctrl+A, Delete) pass.
bool FilteredControl(int code)
{
    // Only these codes go on to the numeric filter. eventFilter passes 127 and every other code
    // below 32 through untouched.
    return code == 3 || code == 8 || code == 22 || code == 24 || code == 26;
}

} // namespace

// --- The host's defaults ---

bool BidEntryHost::RefreshListing(Auction& auction)
{
    // Each default forwards to a free function of the same job, so a host only overrides what
    // differs.
    return UpdateAuctionData(auction);
}

int BidEntryHost::PlaceBidNow(Auction& auction)
{
    return PlaceBid(auction);
}

float BidEntryHost::TimeDifferential()
{
    // The dialog asks for this from Form_Load, UpdateFiresLine, dtpDay_Change and PlaceDelayedBid.
    return RefreshTimeDifferential();
}

QString BidEntryHost::SimilarListingsLine(const Auction& auction)
{
    // The search uses every history, the listing's description and its trimmed number. Its line is
    // given in the listing's currency, and Form_Load hides the label when the line is empty.
    const QString number = auction.Number().trimmed();
    return SimilarListings::BidDialogLine(
        SimilarListings::Search(SimilarListings::AllHistories(), auction.Description(), number),
        auction.AuctionCurrency());
}

// --- The dialog ---

frmBidEntry::frmBidEntry(BidEntryHost& host, QString itemNumber, QWidget* parent)
    : QDialog(parent), m_host(host), m_number(std::move(itemNumber).trimmed())
{
    // The number was trimmed in the initialiser, so every Listing() lookup uses the trimmed form.
    // The controls stay empty until Form_Load.
    setObjectName(u"frmBidEntry"_s);
    setModal(true);
    BuildControls();
}

frmBidEntry::~frmBidEntry()
{
    // Each wait cursor this dialog set is popped, so the application's override stack is left as
    // it was found.
    while (m_waitDepth > 0)
        SetWaitCursor(false);
}

void frmBidEntry::BuildControls()
{
    const auto label = [this](const QString& name, const QString& text) {
        auto* l = new QLabel(text, this);
        l->setObjectName(name);
        // Titles and currencies come from eBay's pages: shown as they are, never read as markup.
        l->setTextFormat(Qt::PlainText);
        return l;
    };
    // A maxLength of 0 sets no limit. Every box made here goes through eventFilter for keys and
    // focus.
    const auto box = [this](const QString& name, int maxLength) {
        auto* e = new QLineEdit(this);
        e->setObjectName(name);
        if (maxLength > 0)
            e->setMaxLength(maxLength);
        e->installEventFilter(this);
        return e;
    };
    const auto option = [this](const QString& name, const QString& text, const QString& accessible) {
        auto* o = new QRadioButton(text, this);
        o->setObjectName(name);
        o->setAccessibleName(accessible);
        return o;
    };

    m_lblHeading = label(u"lblHeading"_s, QString());
    m_lblAuction = label(u"lblAuction"_s, QString());
    m_lblAuction->setWordWrap(true);
    PaintText(m_lblAuction, WarningRed(palette()));
    m_lblEndTime = label(u"lblEndTime"_s, QString());
    QFont bold = m_lblEndTime->font();
    bold.setBold(true);
    m_lblEndTime->setFont(bold);

    m_optBidNow = option(u"optBidNow"_s, Str(Text::kBidNow), Str(Text::kBidNow));
    m_optBidLater = option(u"optBidLater"_s, Str(Text::kBidLater), Str(Text::kBidLater));
    // Bid later is the default. Form_Load then picks the delay mode inside it.
    m_optBidLater->setChecked(true);

    m_fraTime = new QGroupBox(this);
    m_fraTime->setObjectName(u"fraTime"_s);
    m_optUseTime = new QRadioButton(Str(Text::kUseTime), m_fraTime);
    m_optUseTime->setObjectName(u"optUseTime"_s);
    m_optUseTime->setAccessibleName(Str(Text::kUseTimeName));
    m_optUseDelay = new QRadioButton(Str(Text::kUseDelay), m_fraTime);
    m_optUseDelay->setObjectName(u"optUseDelay"_s);
    m_optUseDelay->setAccessibleName(Str(Text::kUseDelay));
    m_optUseDelay->setChecked(true);

    m_dtpDay = new QDateEdit(m_fraTime);
    m_dtpDay->setObjectName(u"dtpDay"_s);
    m_dtpDay->setCalendarPopup(true);
    m_dtpDay->setDisplayFormat(PickerDateFormat());
    m_dtpTime = new QTimeEdit(m_fraTime);
    m_dtpTime->setObjectName(u"dtpTime"_s);
    m_dtpTime->setDisplayFormat(PickerTimeFormat());
    auto* lblDay = new QLabel(Str(Text::kDay), m_fraTime);
    lblDay->setObjectName(u"lblDay"_s);
    lblDay->setBuddy(m_dtpDay);
    auto* lblTime = new QLabel(Str(Text::kTime), m_fraTime);
    lblTime->setObjectName(u"lblTime"_s);
    lblTime->setBuddy(m_dtpTime);

    const auto delayBox = [this](const QString& name, int maxLength) {
        auto* e = new QLineEdit(m_fraTime);
        e->setObjectName(name);
        if (maxLength > 0)
            e->setMaxLength(maxLength);
        e->installEventFilter(this);
        // Wide enough for five digits plus a margin.
        const int width = e->fontMetrics().horizontalAdvance(u"00000"_s) + 16;
        e->setMaximumWidth(width);
        return e;
    };
    // Hours take at most three characters; minutes and seconds get no length limit.
    m_txtHours = delayBox(u"txtHours"_s, 3);
    m_txtHours->setText(u"0"_s);
    m_txtMinutes = delayBox(u"txtMinutes"_s, 0);
    m_txtMinutes->setText(u"0"_s);
    m_txtSeconds = delayBox(u"txtSeconds"_s, 0);
    m_txtSeconds->setText(u"30"_s);
    const auto delayLabel = [this](const QString& name, const QString& text, QLineEdit* buddy) {
        auto* l = new QLabel(text, m_fraTime);
        l->setObjectName(name);
        l->setBuddy(buddy);
        return l;
    };
    QLabel* lblHours = delayLabel(u"lblHours"_s, Str(Text::kHours), m_txtHours);
    QLabel* lblMinutes = delayLabel(u"lblMinutes"_s, Str(Text::kMinutes), m_txtMinutes);
    QLabel* lblSeconds = delayLabel(u"lblSeconds"_s, Str(Text::kSeconds), m_txtSeconds);

    m_chkSaveDefaultSnipeTime = new QCheckBox(Str(Text::kSaveDefault), m_fraTime);
    m_chkSaveDefaultSnipeTime->setObjectName(u"chkSaveDefaultSnipeTime"_s);
    m_chkSaveDefaultSnipeTime->setAccessibleName(Str(Text::kSaveDefault));
    m_chkSaveDefaultSnipeTime->setChecked(true);
    m_lblFiresAt = new QLabel(m_fraTime);
    m_lblFiresAt->setObjectName(u"lblFiresAt"_s);
    m_lblFiresAt->setTextFormat(Qt::PlainText);
    m_lblFiresAt->setWordWrap(true);
    // Two lines are reserved so that the layout does not jump when the line wraps or empties.
    m_lblFiresAt->setMinimumHeight(2 * m_lblFiresAt->fontMetrics().lineSpacing());

    auto* dayRow = new QHBoxLayout;
    dayRow->addSpacing(20);
    dayRow->addWidget(lblDay);
    dayRow->addWidget(m_dtpDay);
    dayRow->addSpacing(12);
    dayRow->addWidget(lblTime);
    dayRow->addWidget(m_dtpTime);
    dayRow->addStretch();
    auto* delayRow = new QHBoxLayout;
    delayRow->addSpacing(20);
    delayRow->addWidget(m_txtHours);
    delayRow->addWidget(lblHours);
    delayRow->addWidget(m_txtMinutes);
    delayRow->addWidget(lblMinutes);
    delayRow->addWidget(m_txtSeconds);
    delayRow->addWidget(lblSeconds);
    delayRow->addStretch();
    auto* frame = new QVBoxLayout(m_fraTime);
    frame->addWidget(m_optUseTime);
    frame->addLayout(dayRow);
    frame->addWidget(m_optUseDelay);
    frame->addLayout(delayRow);
    frame->addWidget(m_chkSaveDefaultSnipeTime);
    frame->addWidget(m_lblFiresAt);

    // The bid itself, one row per field; room is left for more rows below the password.
    m_txtAmount = box(u"txtAmount"_s, 0);
    m_lblMinimumBid = label(u"lblMinimumBid"_s, Str(Text::kMinimumBidDesign));
    m_txtQuantity = box(u"txtQuantity"_s, 4);
    m_txtUserID = box(u"txtUserID"_s, 50);
    // A password is kept exactly (the keyring holds what the file cannot), so the boxes cut nothing off a
    // remembered one either.
    m_txtPassword1 = box(u"txtPassword1"_s, 0);
    m_txtPassword1->setEchoMode(QLineEdit::Password);
    m_txtPassword2 = box(u"txtPassword2"_s, 0);
    m_txtPassword2->setEchoMode(QLineEdit::Password);
    // Rows 0 to 4 hold the bid fields, and the group goes in row 5. The minimum bid sits in column
    // 2 beside the amount.
    m_bidGrid = new QGridLayout;
    const auto field = [this](int row, const QString& name, const QString& text, QLineEdit* edit) {
        QLabel* l = new QLabel(text, this);
        l->setObjectName(name);
        l->setBuddy(edit);
        m_bidGrid->addWidget(l, row, 0);
        m_bidGrid->addWidget(edit, row, 1);
    };
    field(0, u"lblAmount"_s, Str(Text::kMaxBid), m_txtAmount);
    m_bidGrid->addWidget(m_lblMinimumBid, 0, 2);
    field(1, u"lblQuantity"_s, Str(Text::kQuantity), m_txtQuantity);
    field(2, u"lblUserID"_s, Str(Text::kUserId), m_txtUserID);
    field(3, u"lblPassword1"_s, Str(Text::kPassword), m_txtPassword1);
    field(4, u"lblPassword2"_s, Str(Text::kPasswordAgain), m_txtPassword2);
    // The snipe group: typed, or one of the groups in use ("name" or "name:N").
    m_cboGroup = new QComboBox(this);
    m_cboGroup->setObjectName(u"cboGroup"_s);
    m_cboGroup->setEditable(true);
    m_cboGroup->setInsertPolicy(QComboBox::NoInsert);
    // The group text is limited to SnipeGroup::kFieldWidth characters.
    m_cboGroup->lineEdit()->setMaxLength(SnipeGroup::kFieldWidth);
    // The '&' that marks the label's shortcut key is taken out of the name read aloud.
    m_cboGroup->setAccessibleName(Str(Text::kGroup).remove(u'&'));
    m_cboGroup->lineEdit()->setAccessibleName(m_cboGroup->accessibleName());
    m_cboGroup->setToolTip(Str(Text::kGroupTip));
    auto* lblGroup = new QLabel(Str(Text::kGroup), this);
    lblGroup->setObjectName(u"lblGroup"_s);
    lblGroup->setBuddy(m_cboGroup);
    m_bidGrid->addWidget(lblGroup, 5, 0);
    m_bidGrid->addWidget(m_cboGroup, 5, 1);
    m_bidGrid->setColumnStretch(2, 1);
    m_lblGroupWarning = label(u"lblGroupWarning"_s, QString());
    m_lblGroupWarning->setWordWrap(true);
    PaintText(m_lblGroupWarning, WarningRed(palette()));
    // The warning stays hidden until UpdateGroupWarning has text for it.
    m_lblGroupWarning->setVisible(false);
    m_lblSimilar = label(u"lblSimilar"_s, QString());
    m_lblSimilar->setWordWrap(true);
    m_lblSimilar->setVisible(false);

    m_lblCurrencyWarning = label(u"lblCurrencyWarning"_s, QString());
    QFont large = m_lblCurrencyWarning->font();
    // Font size is 1.4 times the label's own.
    large.setPointSizeF(large.pointSizeF() * 1.4);
    large.setUnderline(true);
    m_lblCurrencyWarning->setFont(large);
    PaintText(m_lblCurrencyWarning, WarningRed(palette()));

    m_cmdOK = new QPushButton(Str(Text::kOk), this);
    m_cmdOK->setObjectName(u"cmdOK"_s);
    m_cmdOK->setAccessibleName(u"OK"_s);
    m_cmdOK->setDefault(true);
    // OK stays off until Form_Load's closing EnableDisableOK decides.
    m_cmdOK->setEnabled(false);
    m_cmdCancel = new QPushButton(Str(Text::kCancel), this);
    m_cmdCancel->setObjectName(u"cmdCancel"_s);
    m_cmdCancel->setAccessibleName(u"Cancel"_s);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_cmdOK);
    buttons->addWidget(m_cmdCancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_lblHeading);
    layout->addWidget(m_lblAuction);
    layout->addWidget(m_lblEndTime);
    layout->addSpacing(6);
    layout->addWidget(m_optBidNow);
    layout->addWidget(m_optBidLater);
    layout->addWidget(m_fraTime);
    layout->addLayout(m_bidGrid);
    layout->addWidget(m_lblSimilar);
    layout->addWidget(m_lblGroupWarning);
    layout->addWidget(m_lblCurrencyWarning);
    layout->addLayout(buttons);

    setTabOrder(m_optBidNow, m_optBidLater);
    setTabOrder(m_optBidLater, m_optUseTime);
    setTabOrder(m_optUseTime, m_dtpDay);
    setTabOrder(m_dtpDay, m_dtpTime);
    setTabOrder(m_dtpTime, m_optUseDelay);
    setTabOrder(m_optUseDelay, m_txtHours);
    setTabOrder(m_txtHours, m_txtMinutes);
    setTabOrder(m_txtMinutes, m_txtSeconds);
    setTabOrder(m_txtSeconds, m_chkSaveDefaultSnipeTime);
    setTabOrder(m_chkSaveDefaultSnipeTime, m_txtAmount);
    setTabOrder(m_txtAmount, m_txtQuantity);
    setTabOrder(m_txtQuantity, m_txtUserID);
    setTabOrder(m_txtUserID, m_txtPassword1);
    setTabOrder(m_txtPassword1, m_txtPassword2);
    setTabOrder(m_txtPassword2, m_cboGroup);
    setTabOrder(m_cboGroup, m_cmdOK);
    setTabOrder(m_cmdOK, m_cmdCancel);

    m_tmrFires = new QTimer(this);
    m_tmrFires->setObjectName(u"tmrFires"_s);
    // The fires line is redrawn once a second. The timer starts at the first show and stops in
    // done.
    m_tmrFires->setInterval(1000);
    connect(m_tmrFires, &QTimer::timeout, this, &frmBidEntry::UpdateFiresLine);

    for (QRadioButton* option : {m_optBidNow, m_optBidLater, m_optUseTime, m_optUseDelay}) {
        // toggled fires both for the button that is switched off and for the one switched on.
        // Acting only on "on" makes one call per change of option.
        connect(option, &QRadioButton::toggled, this, [this, option](bool on) {
            if (on)
                TimeOption_Click(option->objectName());
        });
    }
    connect(m_dtpTime, &QTimeEdit::timeChanged, this, &frmBidEntry::EnableDisableOK);
    // editingFinished runs the check that warns about a bad exact time. timeChanged above only
    // re-evaluates OK, without a message.
    connect(m_dtpTime, &QTimeEdit::editingFinished, this, &frmBidEntry::dtpTime_Validate);
    connect(m_dtpDay, &QDateEdit::dateChanged, this, &frmBidEntry::dtpDay_Change);
    for (QLineEdit* delay : {m_txtHours, m_txtMinutes, m_txtSeconds})
        connect(delay, &QLineEdit::textChanged, this, [this, delay] { DelayBox_Change(delay); });
    for (QLineEdit* edit : {m_txtAmount, m_txtQuantity, m_txtUserID, m_txtPassword1, m_txtPassword2})
        connect(edit, &QLineEdit::textChanged, this, &frmBidEntry::EnableDisableOK);
    connect(m_cboGroup, &QComboBox::editTextChanged, this, &frmBidEntry::EnableDisableOK);
    connect(m_cmdOK, &QPushButton::clicked, this, &frmBidEntry::cmdOK_Click);
    connect(m_cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
}

Auction* frmBidEntry::Listing() const
{
    // The listing is looked up afresh each time by number, because a refresh can change it.
    // Callers treat nullptr as the listing being gone.
    Auctions* list = m_host.BidList();
    return list ? list->Item(m_number) : nullptr;
}

DateTime frmBidEntry::EndOf(const Auction& a) const
{
    // An end time that cannot be read throws, and the caller's catch handles it.
    const std::optional<DateTime> end = DateTime::FromText(a.EndTime().trimmed());
    if (!end)
        throw MorvaskError(13, Str(Text::kLoadContext), u"Type mismatch"_s);
    return *end;
}

void frmBidEntry::SetWaitCursor(bool on)
{
    // A count of set cursors keeps nested on/off pairs balanced. An off call at depth 0 does
    // nothing.
    if (on) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        ++m_waitDepth;
    } else if (m_waitDepth > 0) {
        QApplication::restoreOverrideCursor();
        --m_waitDepth;
    }
}

UiHooks::Answer frmBidEntry::Message(const QString& title, const QString& text, UiHooks::Icon icon,
                                     UiHooks::Buttons buttons)
{
    // A message box of its own must not be covered by the hourglass.
    QApplication::setOverrideCursor(Qt::ArrowCursor);
    // The arrow is popped even when the box throws.
    const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    // Before the dialog is shown (during Form_Load), boxes go on the parent window.
    return DialogSeam::MessageBox(isVisible() ? this : parentWidget(), title, text, icon, buttons);
}

void frmBidEntry::FocusAndSelect(QLineEdit* box)
{
    box->setFocus();
    box->selectAll();
}

bool frmBidEntry::Form_Load()
{
    const QString ctx = Str(Text::kLoadContext);
    LogIt(ctx, Str(Text::kDisplaying));
    SetWaitCursor(true);
    // m_loading keeps EnableDisableOK, the fires line and the group warning quiet while the fields
    // are set one by one.
    m_loading = true;
    try {
        Auction* a = Listing();
        if (!a)
            throw MorvaskError(91, ctx, u"Object variable or With block variable not set"_s);
        // The refresh can change the list, so the pointer is fetched again instead of being
        // reused.
        m_host.RefreshListing(*a);
        a = Listing();
        if (!a)
            throw MorvaskError(91, ctx, u"Object variable or With block variable not set"_s);
        // An ended listing gives a message and a rejected dialog. Returning false keeps ShowFor
        // from running it.
        if (ListingRules::HasEnded(*a)) {
            Message(Str(Text::kEndedTitle), Str(Text::kEnded), UiHooks::Icon::Critical);
            SetWaitCursor(false);
            done(QDialog::Rejected);
            return false;
        }
        // The quantity as the fresh page shows it.
        m_txtQuantity->setText(QuantityProposal(a->MyBidQuantity()));
        // The quantity box is only editable when QuantityEditable accepts the listing's quantity.
        m_txtQuantity->setEnabled(QuantityEditable(a->Quantity()));

        const Settings& s = CurrentSettings();
        if (s.RememberEbay) {
            m_txtUserID->setText(s.EbayID);
            m_txtPassword1->setText(s.EbayPW);
            m_txtPassword2->setText(s.EbayPW);
        }
        m_txtMinutes->setText(QString::number(s.DefaultSnipeMinutes));
        m_txtSeconds->setText(QString::number(s.DefaultSnipeSeconds));

        setWindowTitle(Str(Text::kCaption));
        m_lblHeading->setText(Str(Text::kHeading));
        m_lblAuction->setText(AuctionText(*a));
        // m_end must be set before the pickers and EnableDisableOK, which measure everything
        // against it.
        m_end = EndOf(*a);
        m_lblEndTime->setText(EndTimeSentence(m_end));
        m_lblMinimumBid->setText(MinimumBidText(a->MinimumBid(), a->AuctionCurrency()));
        m_txtAmount->setText(AmountProposal(a->MyBidAmount(), a->MinimumBid()));
        m_lblSimilar->setText(m_host.SimilarListingsLine(*a));
        m_lblSimilar->setVisible(!m_lblSimilar->text().isEmpty());

        // The pickers run from eBay's current time to the listing's end.
        const PickerRange range = PickersFor(EbayNowFor(m_host.TimeDifferential()), m_end);
        SetPickerRange(range.Earliest, range.Latest, range.Value);

        // The delay option is already checked from BuildControls, so this emits no toggled signal.
        // That is why ApplyTimeControls is called directly.
        m_optUseDelay->setChecked(true);
        ApplyTimeControls();
        m_lblCurrencyWarning->setText(CurrencyWarning(a->AuctionCurrency()));
        m_lblCurrencyWarning->setVisible(!m_lblCurrencyWarning->text().isEmpty());

        m_cboGroup->clear();
        if (const Auctions* list = m_host.BidList()) {
            // The offered groups are those used for the current eBay ID.
            for (const GroupInUse& g : SnipeGroup::GroupsInUse(*list, s.EbayID))
                m_cboGroup->addItem(SnipeGroup::Format(g.Group));
        }
        const auto group = SnipeGroup::Of(*a);
        m_cboGroup->setEditText(group ? SnipeGroup::Format(*group) : QString());

        // Loading ends before the check, so EnableDisableOK really evaluates this time.
        m_loading = false;
        m_timeValid = true;
        EnableDisableOK();
    } catch (const std::exception& e) {
        LogError(ctx, e);
        // A listing that went meanwhile leaves nothing to show; otherwise the dialog shows what it loaded
        // and OK stays off.
        if (!Listing()) {
            SetWaitCursor(false);
            done(QDialog::Rejected);
            return false;
        }
    }
    SetWaitCursor(false);
    return true;
}

void frmBidEntry::ShowFor(BidEntryHost& host, const QString& itemNumber, QWidget* parent)
{
    frmBidEntry dialog(host, itemNumber, parent);
    // Only a dialog that loaded is shown. A false return means Form_Load has already closed it.
    if (dialog.Form_Load())
        DialogSeam::Exec(dialog);
}

void frmBidEntry::SetPickerRange(const DateTime& ebayNow, const DateTime& end, const DateTime& value)
{
    // Blocking the signals stops dtpDay_Change and the OK check from running against a range set
    // only halfway.
    const QSignalBlocker dayBlocker(m_dtpDay);
    const QSignalBlocker timeBlocker(m_dtpTime);
    // An end that already lies in the past would give a last day before the first one, so the
    // range shrinks to today alone.
    m_dtpDay->setDateRange(ebayNow.Date(), std::max(end, ebayNow).Date());
    m_dtpDay->setDate(value.Date());
    // The earliest time depends on the chosen day, which was set on the line above.
    m_dtpTime->setMinimumTime(EarliestTimeOn(m_dtpDay->date(), ebayNow));
    m_dtpTime->setTime(QTime(value.Hour(), value.Minute(), value.Second()));
}

void frmBidEntry::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // showEvent also comes after a hide and show again. m_shownOnce keeps the first-show steps to
    // one run.
    if (!m_shownOnce) {
        m_shownOnce = true;
        // Once per opening: every message box below would make the dialog active again.
        QTimer::singleShot(0, this, &frmBidEntry::Form_Activate);
        m_tmrFires->start();
        UpdateFiresLine();
    }
}

void frmBidEntry::Form_Activate()
{
    try {
        if (const Auction* a = Listing()) {
            // A pending snipe and a private auction each get a notice. Both notices can appear for
            // the same listing.
            if (BidStatus::IsPending(*a))
                Message(Str(Text::kPendingTitle), Str(Text::kPending), UiHooks::Icon::Information);
            if (a->HighBidder().trimmed().toUpper() == u"PRIVATE AUCTION")
                Message(Str(Text::kPrivateTitle), Str(Text::kPrivate), UiHooks::Icon::Information);
        }
    } catch (const std::exception& e) {
        LogError(u"frmBidEntry.Form_Activate"_s, e);
    }
    // m_activated is set even when reading the listing failed.
    m_activated = true;
}

Entry frmBidEntry::CurrentEntry() const
{
    Entry e;
    e.BidNow = m_optBidNow->isChecked();
    e.ExactTime = m_optUseTime->isChecked();
    e.Day = m_dtpDay->date();
    e.Time = m_dtpTime->time();
    e.Hours = m_txtHours->text();
    e.Minutes = m_txtMinutes->text();
    e.Seconds = m_txtSeconds->text();
    e.Amount = m_txtAmount->text();
    e.Quantity = m_txtQuantity->text();
    e.UserId = m_txtUserID->text();
    e.Password1 = m_txtPassword1->text();
    e.Password2 = m_txtPassword2->text();
    return e;
}

void frmBidEntry::EnableDisableOK()
{
    // While loading, every field change would evaluate an entry that is only partly filled.
    if (m_loading)
        return;
    // A second OK while eBay has the first bid would place a second one.
    if (m_bidInFlight) {
        m_cmdOK->setEnabled(false);
        return;
    }
    try {
        const Auction* a = Listing();
        if (!a)
            return;
        const OkDecision d = EvaluateOk(CurrentEntry(), a->MinimumBid(), m_end);
        // The time validity is kept for dtpTime_Validate and the next checks.
        m_timeValid = d.TimeValid;
        UpdateGroupWarning();
        // OK needs EvaluateOk's approval and a group that parses. UpdateGroupWarning has just
        // refreshed m_groupValid.
        m_cmdOK->setEnabled(d.Enabled && m_groupValid);
        UpdateFiresLine();
    } catch (const std::exception& e) {
        LogError(u"frmBidEntry.EnableDisableOK"_s, e);
    }
}

void frmBidEntry::UpdateFiresLine()
{
    try {
        QString text;
        const Entry e = CurrentEntry();
        // There is no line while loading, for a bid now, or without a known end.
        if (!m_loading && !e.BidNow && !m_end.IsZero()) {
            // A bad exact time shows the invalid-time text. When MomentOf gives no moment, the
            // line stays empty.
            if (e.ExactTime && !ExactTimeValid(e.Day, e.Time, m_end)) {
                text = Str(Text::kTimeInvalid);
            } else if (const std::optional<DateTime> moment = MomentOf(e, m_end)) {
                const float td = m_host.TimeDifferential();
                text = FiresLine(*moment, EbayNowFor(td), td);
            }
        }
        if (m_lblFiresAt->text() != text)
            m_lblFiresAt->setText(text);
    } catch (const std::exception& e) {
        LogError(u"frmBidEntry.UpdateFiresLine"_s, e);
    }
}

void frmBidEntry::UpdateGroupWarning()
{
    QString text;
    QString error;
    // An empty error counts as a valid group. Any error text both blocks OK and becomes the
    // warning.
    const std::optional<BidGroup> group = SnipeGroup::ParseInput(m_cboGroup->currentText(), &error);
    m_groupValid = error.isEmpty();
    const Entry e = CurrentEntry();
    const Auctions* list = m_host.BidList();
    if (!error.isEmpty()) {
        text = error;
    } else if (group && list && !m_loading && !e.BidNow && !m_end.IsZero()) {
        if (const std::optional<DateTime> moment = MomentOf(e, m_end)) {
            const QStringList close = SnipeGroup::CloseMembers(*list, m_number, *moment, m_end, group->Name);
            if (!close.isEmpty())
                text = Fill(SnipeGroupText::kCloseWarning,
                            {{u"G"_s, group->Name}, {u"L"_s, close.join(u", "_s)}});
        }
    }
    // The warning is shown exactly when it has text.
    if (m_lblGroupWarning->text() != text) {
        m_lblGroupWarning->setText(text);
        m_lblGroupWarning->setVisible(!text.isEmpty());
    }
}

void frmBidEntry::ApplyTimeControls()
{
    // For example, Later with Delay leaves the pickers off and the delay boxes and checkbox on,
    // while Bid now turns off all of them.
    const bool later = m_optBidLater->isChecked();
    const bool exact = m_optUseTime->isChecked();
    m_optUseTime->setEnabled(later);
    m_optUseDelay->setEnabled(later);
    m_dtpDay->setEnabled(later && exact);
    m_dtpTime->setEnabled(later && exact);
    for (QLineEdit* delay : {m_txtHours, m_txtMinutes, m_txtSeconds})
        delay->setEnabled(later && !exact);
    m_chkSaveDefaultSnipeTime->setEnabled(later && !exact);
}

void frmBidEntry::TimeOption_Click(const QString& option)
{
    // The OK rule takes the time as valid again whenever the exact time is not in use.
    try {
        ApplyTimeControls();
        EnableDisableOK();
    } catch (const std::exception& e) {
        LogError(u"frmBidEntry."_s + option + u"_Click"_s, e);
    }
}

void frmBidEntry::dtpTime_Validate()
{
    try {
        // The check only applies in exact-time mode after loading; the other modes have nothing to
        // check here.
        if (m_loading || !m_optBidLater->isChecked() || !m_optUseTime->isChecked())
            return;
        m_timeValid = ExactTimeValid(m_dtpDay->date(), m_dtpTime->time(), m_end);
        // Leaving for Cancel needs no warning.
        if (!m_timeValid && QApplication::focusWidget() != m_cmdCancel)
            Message(Str(Text::kCaption), Str(Text::kTimeInvalid), UiHooks::Icon::Warning);
        EnableDisableOK();
    } catch (const std::exception& e) {
        LogError(u"frmBidEntry.dtpTime_Validate"_s, e);
    }
}

void frmBidEntry::dtpDay_Change()
{
    try {
        // eBay's today allows no time before now; other days allow any time.
        m_dtpTime->setMinimumTime(EarliestTimeOn(m_dtpDay->date(), EbayNowFor(m_host.TimeDifferential())));
        // Another day can move the moment past the end as much as another time can.
        EnableDisableOK();
    } catch (const std::exception& e) {
        LogError(u"frmBidEntry.dtpDay_Change"_s, e);
    }
}

void frmBidEntry::DelayBox_Change(QLineEdit* box)
{
    try {
        const QString text = box->text();
        // Text that is not a number is cleared with signals blocked, so the clear does not run
        // this handler again. An empty box is allowed.
        if (!text.isEmpty() && !ReadNumber(text)) {
            const QSignalBlocker blocker(box);
            box->clear();
        }
        EnableDisableOK();
    } catch (const std::exception& e) {
        LogError(u"frmBidEntry."_s + box->objectName() + u"_Change"_s, e);
    }
}

bool frmBidEntry::eventFilter(QObject* watched, QEvent* event)
{
    auto* edit = qobject_cast<QLineEdit*>(watched);
    if (!edit)
        return QDialog::eventFilter(watched, event);
    // The delay boxes, amount and quantity are numeric. The user ID and passwords pass unfiltered.
    const bool delay = edit == m_txtHours || edit == m_txtMinutes || edit == m_txtSeconds;
    const bool numeric = delay || edit == m_txtAmount || edit == m_txtQuantity;
    switch (event->type()) {
    case QEvent::KeyPress: {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (!numeric || key->text().isEmpty())
            break;
        int code = key->text().at(0).unicode();
        // The delete code and control codes outside FilteredControl go on unchanged.
        if (code == 127 || (code < 32 && !FilteredControl(code)))
            break;
        // A quantity is whole, so both '.' and the locale's decimal point are swallowed.
        if (edit == m_txtQuantity && (key->text() == u"." || key->text() == QLocale().decimalPoint()))
            return true;
        FilterOutNonNumeric(code, edit->text(), int(edit->selectedText().size()),
                            QApplication::clipboard()->text());
        // A code of 0 after FilterOutNonNumeric means the key is swallowed.
        if (code == 0)
            return true;
        break;
    }
    case QEvent::FocusIn:
        // After the click that brought the focus has placed the cursor.
        QTimer::singleShot(0, edit, [edit] { edit->selectAll(); });
        break;
    case QEvent::FocusOut:
        // An empty delay box becomes 0 when the focus leaves it.
        if (delay && edit->text().trimmed().isEmpty())
            edit->setText(u"0"_s);
        break;
    default:
        break;
    }
    return QDialog::eventFilter(watched, event);
}

void frmBidEntry::SetAllControlsEnabled(bool enabled)
{
    // All of the dialog's inputs and both buttons are included. Re-enabling them needs
    // ApplyTimeControls afterwards to restore the disabled states that depend on the options.
    for (QWidget* w : std::initializer_list<QWidget*>{
             m_optBidNow, m_optBidLater, m_fraTime, m_optUseTime, m_optUseDelay, m_dtpDay, m_dtpTime,
             m_txtHours, m_txtMinutes, m_txtSeconds, m_chkSaveDefaultSnipeTime, m_txtAmount, m_txtQuantity,
             m_txtUserID, m_txtPassword1, m_txtPassword2, m_cboGroup, m_cmdOK, m_cmdCancel})
        w->setEnabled(enabled);
}

void frmBidEntry::cmdOK_Click()
{
    const QString ctx = Str(Text::kOkContext);
    // A second click while a bid is out does nothing.
    if (m_bidInFlight)
        return;
    try {
        LogIt(ctx, Str(Text::kAboutToCreate));
        Auction* a = Listing();
        if (!a)
            throw MorvaskError(91, ctx, u"Object variable or With block variable not set"_s);
        const Entry e = CurrentEntry();
        // An unreadable quantity counts as 0.
        const qint64 quantity = ReadWhole(e.Quantity).value_or(0);
        if (quantity > a->Quantity()) {
            Message(Str(Text::kQuantityTitle), Str(Text::kQuantityExceeds), UiHooks::Icon::Warning);
            m_txtQuantity->setFocus();
            return;
        }
        // An amount of 15000 or more needs a Yes before going on.
        if (ReadNumber(e.Amount).value_or(0) >= 15000) {
            if (Message(Str(Text::kTooHighTitle), Str(Text::kTooHigh), UiHooks::Icon::Warning,
                        UiHooks::Buttons::YesNo) != UiHooks::Answer::Yes) {
                m_txtAmount->setFocus();
                return;
            }
        }
        // The checkbox is only enabled in delay mode. The default is only saved when
        // NewDefaultSnipeTime returns a new one.
        if (m_chkSaveDefaultSnipeTime->isEnabled() && m_chkSaveDefaultSnipeTime->isChecked()) {
            Settings& s = CurrentSettings();
            if (const std::optional<SnipeDefault> d =
                    NewDefaultSnipeTime(e.Minutes, e.Seconds, s.DefaultSnipeMinutes, s.DefaultSnipeSeconds)) {
                s.DefaultSnipeMinutes = d->Minutes;
                s.DefaultSnipeSeconds = d->Seconds;
                SaveSetting(u"DefaultSnipeTime"_s, u"Minutes"_s, QString::number(d->Minutes));
                SaveSetting(u"DefaultSnipeTime"_s, u"Seconds"_s, QString::number(d->Seconds));
            }
        }
        Auctions* list = m_host.BidList();
        // A snipe needs its password kept in the list. When that fails, the user is warned and the
        // password box is selected.
        if (!e.BidNow && (!list || !list->KeepSnipePassword(m_number, e.Password1))) {
            Message(Str(Text::kPasswordNotKeptTitle), Str(Text::kPasswordNotKept), UiHooks::Icon::Warning);
            FocusAndSelect(m_txtPassword1);
            return;
        }
        if (list)
            SnipeGroup::Assign(*list, *a, SnipeGroup::ParseInput(m_cboGroup->currentText(), nullptr));
        // A bid placed now goes out on a copy: the listing's own bid (a pending snipe among them) changes
        // only with the outcome.
        Auction bid = *a;
        // An unreadable amount becomes an empty Money. The quantity is narrowed to qint16.
        StoreBid(e.BidNow ? bid : *a, ReadAmount(e.Amount).value_or(Money()), e.UserId, e.Password1,
                 qint16(quantity));
        if (e.BidNow)
            PlaceImmediateBid(bid);
        else
            PlaceDelayedBid(e);
    } catch (const std::exception& e) {
        // Any failure is logged and closes the dialog as cancelled.
        LogError(ctx, e);
        done(QDialog::Rejected);
    }
}

void frmBidEntry::RefreshRowWithAlertsHeld()
{
    // The user has just been told the outcome; the row's change is no news.
    Settings& s = CurrentSettings();
    // The whole settings object is copied and put back by the guard, even when the refresh throws.
    const Settings kept = s;
    const auto putBack = qScopeGuard([&s, &kept] { s = kept; });
    s.AlertNone = true;
    m_host.RefreshGridRow(m_number);
}

void frmBidEntry::PlaceImmediateBid(Auction& bid)
{
    const QString ctx = Str(Text::kOkContext);
    SetWaitCursor(true);
    SetAllControlsEnabled(false);
    LogIt(ctx, Str(Text::kAboutToCreateImmediate));
    int code = 0;
    {
        // eBay's answer is waited for with the window's events running: Escape and closing wait for it
        // (done), and nothing else can reach a command.
        m_bidInFlight = true;
        // The guard clears the flag even when PlaceBidNow throws, so done works again.
        const auto landed = qScopeGuard([this] { m_bidInFlight = false; });
        code = m_host.PlaceBidNow(bid);
    }
    // The password is cleared from the copy once the bid is answered.
    bid.SetMyBidPassword(QString());
    const ImmediateOutcome o = ImmediateOutcomeFor(code);
    // A code without a known outcome throws.
    if (!o.Known)
        throw MorvaskError(Text::kUnknownNumber, Str(Text::kUnknownSource), Str(Text::kUnknownDescription));
    Auction* a = Listing();
    if (!a)
        throw MorvaskError(91, ctx, u"Object variable or With block variable not set"_s);
    // The result of SettleImmediateBid says whether a pending snipe was replaced, which adds a
    // line to the result message.
    const bool snipeReplaced = SettleImmediateBid(*a, bid, o);
    const QString duration = DurationLine(bid.MyBidOperationStart(), bid.MyBidOperationEnd());

    if (o.ConnectionBox)
        Message(Str(Text::kConnectionTitle), Str(Text::kConnection), UiHooks::Icon::Critical);
    if (o.RefreshRowFirst)
        RefreshRowWithAlertsHeld();
    // For example, "outcome", a new line, then the duration of the bid operation.
    QString result = o.Message + u'\n' + duration;
    if (snipeReplaced)
        result += u'\n' + Str(Text::kSnipeReplaced);
    Message(Str(Text::kResultTitle), result, UiHooks::Icon::None);

    // The messages ran the event loop, so the listing is fetched again.
    a = Listing();
    if (o.ClosesDialog) {
        SetWaitCursor(false);
        hide();
        done(QDialog::Accepted);
        return;
    }
    // The list is saved first, then the dialog closes as accepted.
    if (o.SaveAndClose) {
        if (Auctions* list = m_host.BidList())
            list->Save();
        SetWaitCursor(false);
        done(QDialog::Accepted);
        return;
    }
    // The user asked to close while eBay had the bid: the outcome told, the dialog goes as Cancel would.
    if (m_closeAsked) {
        SetWaitCursor(false);
        done(QDialog::Rejected);
        return;
    }
    if (!a)
        throw MorvaskError(91, ctx, u"Object variable or With block variable not set"_s);
    // The dialog stays open for another bid, with OK relabelled Re-Bid.
    SetAllControlsEnabled(true);
    ApplyTimeControls();
    m_cmdOK->setText(Str(Text::kReBid));
    m_cmdOK->setAccessibleName(u"Re-Bid"_s);
    // For a new minimum the listing is refreshed. The end only changes when the new end text can
    // be read, and the amount is set to the new minimum and selected.
    if (o.RefreshForNewMinimum) {
        m_host.RefreshListing(*a);
        a = Listing();
        if (!a)
            throw MorvaskError(91, ctx, u"Object variable or With block variable not set"_s);
        if (const std::optional<DateTime> end = DateTime::FromText(a->EndTime().trimmed()))
            m_end = *end;
        m_lblMinimumBid->setText(MinimumBidText(a->MinimumBid(), a->AuctionCurrency()));
        m_txtAmount->setText(AmountText(a->MinimumBid()));
        FocusAndSelect(m_txtAmount);
    } else {
        m_txtAmount->setText(AmountText(a->MinimumBid()));
        FocusAndSelect(m_txtUserID);
    }
    SetWaitCursor(false);
    // OK is evaluated again once the controls are back.
    EnableDisableOK();
}

void frmBidEntry::PlaceDelayedBid(const Entry& entry)
{
    const QString ctx = Str(Text::kOkContext);
    SetWaitCursor(true);
    Auction* a = Listing();
    const std::optional<DateTime> moment = MomentOf(entry, m_end);
    // A missing listing or a moment that cannot be worked out throws.
    if (!a || !moment)
        throw MorvaskError(13, ctx, u"Type mismatch"_s);
    StorePendingBid(*a, *moment, m_host.TimeDifferential(), ctx);
    // The list is saved both before and after the grid row refresh.
    if (Auctions* list = m_host.BidList())
        list->Save();
    m_host.RefreshGridRow(m_number);
    if (Auctions* list = m_host.BidList())
        list->Save();
    SetWaitCursor(false);
    // The host hears of the stored snipe only after the wait cursor is off.
    m_host.PendingBidStored(m_number);

    const Settings& s = CurrentSettings();
    // The warning only comes when interval syncing is off and the warning is still wanted. A Yes
    // hides the dialog and has the host show the clock settings, then the dialog closes.
    if (!s.SynchTimeAtIntervals && s.WarnAboutSynchSetting) {
        if (frmTimeSynchWarning::Ask(this)) {
            hide();
            m_host.ShowClockSettings();
        }
    }
    done(QDialog::Accepted);
}

void frmBidEntry::done(int result)
{
    // Escape, the close button or a logout while eBay has the bid: the dialog stays until the outcome is in
    // and told, then closes.
    if (m_bidInFlight) {
        // PlaceImmediateBid reads m_closeAsked once eBay has answered.
        m_closeAsked = true;
        return;
    }
    // The log line and stopping the timer happen on the first close only. Later calls go straight
    // to QDialog::done.
    if (!m_closed) {
        m_closed = true;
        LogIt(Str(Text::kUnloadContext), Str(Text::kClosing));
        m_tmrFires->stop();
        while (m_waitDepth > 0)
            SetWaitCursor(false);
    }
    QDialog::done(result);
}
