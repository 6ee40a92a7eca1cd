#pragma once

#include "TextBoxes.h"
#include "profit/SaleOptionsForm.h"

#include <QDialog>

class Auction;
class Auctions;
class QButtonGroup;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

// What the sale options dialog and the add question reach of the main window.
class SaleOptionsHost
{
public:
    virtual ~SaleOptionsHost() = default;
    virtual bool RefreshTimerEnabled() const = 0;
    virtual void SetRefreshTimerEnabled(bool enabled) = 0;
    // The open list, saved after OK; nullptr when none.
    virtual Auctions* AuctionsList() const = 0;
    // The listing of the grid's selected row; nullptr when the row holds none.
    virtual Auction* SelectedListing() const = 0;
    virtual void PopulateGrid() = 0;
};

// The seller's sale options that the profit calculation needs. With ProfitInfo.TrackingProfit set when it
// opens, it edits the listing of the selected row; otherwise OK only fills ProfitInfo for the listing about
// to be added.
class frmEbaySaleOptions : public QDialog
{
    Q_OBJECT
public:
    explicit frmEbaySaleOptions(SaleOptionsHost& host, QWidget* parent = nullptr);

    // Shows the dialog modally. A GUI test's queued result for "frmEbaySaleOptions" stands in for it, and a
    // queued handler works it.
    static int ShowSaleOptions(SaleOptionsHost& host, QWidget* parent);

    bool ListingMode() const { return m_listingMode; }
    SaleOptionsForm Form() const;
    void SetForm(const SaleOptionsForm& form);

    void cmdOK_Click();
    void cmdCancel_Click();

public slots:
    void done(int result) override;
    void reject() override { cmdCancel_Click(); }

private:
    QLineEdit* NewBox(const QString& name, int maxLength, NumericBox kind);
    void FormLoad();

    SaleOptionsHost& m_host;
    Auction* m_listing = nullptr;
    bool m_listingMode = false;
    bool m_suspendedRefresh = false;

    QRadioButton* m_optStandardAuction = nullptr;
    QRadioButton* m_optEbayMotors = nullptr;
    QCheckBox* m_chkVehicle = nullptr;
    QCheckBox* m_chkMotorCycle = nullptr;
    QRadioButton* m_optGalleryNone = nullptr;
    QRadioButton* m_optGalleryPicturePreview = nullptr;
    QRadioButton* m_optGalleryFeatured = nullptr;
    QLineEdit* m_txtNumberOfPics = nullptr;
    QRadioButton* m_optPicLayoutStandard = nullptr;
    QRadioButton* m_optPicLayoutSlideshow = nullptr;
    QRadioButton* m_optPicLayoutSupersize = nullptr;
    QRadioButton* m_optPicLayoutPicturePack = nullptr;
    QCheckBox* m_chkHomePageFeatured = nullptr;
    QCheckBox* m_chkFeaturedPlus = nullptr;
    QCheckBox* m_chkHighLighted = nullptr;
    QCheckBox* m_chkBold = nullptr;
    QRadioButton* m_optListedOnce = nullptr;
    QRadioButton* m_optListedTwice = nullptr;
    QCheckBox* m_chkGiftIcon = nullptr;
    QCheckBox* m_chkBuyItNow = nullptr;
    QCheckBox* m_chkScheduledListing = nullptr;
    QCheckBox* m_chkListingDesigner = nullptr;
    QCheckBox* m_chkSubTitle = nullptr;
    QLineEdit* m_txtReservePrice = nullptr;
    QLineEdit* m_txtMinBid = nullptr;
    QLineEdit* m_txtDuration = nullptr;
    QLineEdit* m_txtInitialQuantity = nullptr;
    QLineEdit* m_txtUnitsSold = nullptr;
    QLineEdit* m_txtSellerCost = nullptr;
    QCheckBox* m_chkSaveSettings = nullptr;
    QPushButton* m_cmdOK = nullptr;
    QPushButton* m_cmdCancel = nullptr;
};

// Asked when a listing is added: "&Yes" opens the sale options for the new listing.
class frmAskProfitTracking : public QDialog
{
    Q_OBJECT
public:
    explicit frmAskProfitTracking(SaleOptionsHost& host, QWidget* parent = nullptr);

    // Shows the question modally. A GUI test's queued result for "frmAskProfitTracking" stands in for it
    // (nothing is stored then), and a queued handler works it.
    static void Ask(SaleOptionsHost& host, QWidget* parent);

    void cmdYes_Click();
    void cmdNo_Click();

private:
    void StoreAskAgain();

    SaleOptionsHost& m_host;
    QCheckBox* m_chkAlwaysAsk;
    QPushButton* m_cmdYes;
    QPushButton* m_cmdNo;
};
