#pragma once

#include "bidding/BidEntry.h"
#include "core/UiHooks.h"

#include <QDialog>

class Auction;
class Auctions;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTimeEdit;
class QTimer;

// What the bid dialog needs from the rest of the program. The main window provides it; the defaults are
// the program's own calls.
class BidEntryHost
{
public:
    virtual ~BidEntryHost() = default;
    virtual Auctions* BidList() = 0;
    // Reads the listing afresh from eBay.
    virtual bool RefreshListing(Auction& auction);
    // Places the listing's stored bid now; the result code of the bid placement.
    virtual int PlaceBidNow(Auction& auction);
    // The grid's refresh of one row (reads the listing, rebuilds the grid, saves).
    virtual void RefreshGridRow(const QString& number) = 0;
    // A pending bid was stored on the listing; the snipe timer takes it up.
    virtual void PendingBidStored(const QString& number) { Q_UNUSED(number); }
    // Hours from local time to eBay time.
    virtual float TimeDifferential();
    // The user wants to change the clock synchronisation settings.
    virtual void ShowClockSettings() {}
    // What similar listings the user tracked sold for, in one line; empty when none did.
    virtual QString SimilarListingsLine(const Auction& auction);
};

// The modal dialog in which the user bids on one listing: at once, or as a snipe at a moment given as a
// delay before the end or as an exact US Pacific date and time. Its decisions are BidEntry's; this class
// wires them to the controls.
class frmBidEntry : public QDialog
{
    Q_OBJECT
public:
    frmBidEntry(BidEntryHost& host, QString itemNumber, QWidget* parent = nullptr);
    ~frmBidEntry() override;

    // Loads the listing (reading it from eBay first). False when the dialog is not to be shown: the listing
    // has ended or is gone.
    bool Form_Load();
    // Loads and shows the dialog modally for the listing.
    static void ShowFor(BidEntryHost& host, const QString& itemNumber, QWidget* parent);

    QString ItemNumber() const { return m_number; }
    // The first activation's messages have been shown (tests wait for it).
    bool Activated() const { return m_activated; }
    bool TimeValid() const { return m_timeValid; }

    // The handlers, public so that they can be driven like the controls.
    void EnableDisableOK();
    void cmdOK_Click();
    void UpdateFiresLine();
    // The group warnings: a group that cannot be stored, or another member ending within seconds.
    void UpdateGroupWarning();

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildControls();
    Auction* Listing() const;
    void Form_Activate();
    // optBidNow, optBidLater, optUseTime and optUseDelay selected.
    void TimeOption_Click(const QString& option);
    void dtpTime_Validate();
    void dtpDay_Change();
    void DelayBox_Change(QLineEdit* box);
    void ApplyTimeControls();
    void SetAllControlsEnabled(bool enabled);
    void SetPickerRange(const DateTime& ebayNow, const DateTime& end, const DateTime& value);
    BidEntry::Entry CurrentEntry() const;
    DateTime EndOf(const Auction& a) const;
    void PlaceImmediateBid(Auction& bid);
    void PlaceDelayedBid(const BidEntry::Entry& entry);
    void RefreshRowWithAlertsHeld();
    void SetWaitCursor(bool on);
    UiHooks::Answer Message(const QString& title, const QString& text, UiHooks::Icon icon,
                            UiHooks::Buttons buttons = UiHooks::Buttons::Ok);
    void FocusAndSelect(QLineEdit* box);

    BidEntryHost& m_host;
    QString m_number;
    bool m_loading = false;
    bool m_timeValid = true;
    bool m_activated = false;
    bool m_shownOnce = false;
    bool m_closed = false;
    int m_waitDepth = 0;
    // An immediate bid waits for eBay; a close asked for meanwhile.
    bool m_bidInFlight = false;
    bool m_closeAsked = false;
    DateTime m_end;

    QLabel* m_lblHeading = nullptr;
    QLabel* m_lblAuction = nullptr;
    QLabel* m_lblEndTime = nullptr;
    QRadioButton* m_optBidNow = nullptr;
    QRadioButton* m_optBidLater = nullptr;
    QGroupBox* m_fraTime = nullptr;
    QRadioButton* m_optUseTime = nullptr;
    QRadioButton* m_optUseDelay = nullptr;
    QDateEdit* m_dtpDay = nullptr;
    QTimeEdit* m_dtpTime = nullptr;
    QLineEdit* m_txtHours = nullptr;
    QLineEdit* m_txtMinutes = nullptr;
    QLineEdit* m_txtSeconds = nullptr;
    QCheckBox* m_chkSaveDefaultSnipeTime = nullptr;
    QLabel* m_lblFiresAt = nullptr;
    QGridLayout* m_bidGrid = nullptr;
    QLineEdit* m_txtAmount = nullptr;
    QLabel* m_lblMinimumBid = nullptr;
    QLineEdit* m_txtQuantity = nullptr;
    QLineEdit* m_txtUserID = nullptr;
    QLineEdit* m_txtPassword1 = nullptr;
    QLineEdit* m_txtPassword2 = nullptr;
    QLabel* m_lblCurrencyWarning = nullptr;
    QLabel* m_lblSimilar = nullptr;
    QComboBox* m_cboGroup = nullptr;
    QLabel* m_lblGroupWarning = nullptr;
    bool m_groupValid = true;
    QPushButton* m_cmdOK = nullptr;
    QPushButton* m_cmdCancel = nullptr;
    QTimer* m_tmrFires = nullptr;
};
