/*
 * Builds two modal dialogs around the profit settings of an eBay sale. frmEbaySaleOptions fills
 * its controls from a SaleOptionsForm, taken from the selected listing or from saved defaults. On
 * OK it reads them back into a form, and SaleOptionsRules checks it and turns it into the global
 * ProfitInfo. In listing mode the result is then copied onto the listing, its profit is
 * recalculated, the list is saved and the host's grid is rebuilt. While the dialog is open, the
 * host's refresh timer is held off if it was running, and done() restarts it. frmAskProfitTracking
 * stores its ask-again box and opens the sale options dialog on Yes.
 */
#include "frmEbaySaleOptions.h"

#include "DialogSeam.h"
#include "core/Auctions.h"
#include "core/Log.h"
#include "core/MorvaskError.h"
#include "core/Settings.h"
#include "core/Text.h"
#include "profit/ProfitCalculation.h"
#include "profit/ProfitInfo.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;
using namespace SaleOptionsText;

namespace {

// The accessible name defaults to the caption with its mnemonic ampersands removed, so "&OK" is
// announced as "OK". Callers pass an explicit name when the caption alone is ambiguous, as with
// the bare "Yes" and "No" radios.
template <class Button>
Button* Named(const QString& name, const QString& text, const QString& accessible = QString())
{
    auto* b = new Button(text);
    b->setObjectName(name);
    b->setAccessibleName(accessible.isEmpty() ? QString(text).remove(u'&') : accessible);
    return b;
}

// Making the box the label's buddy ties the caption to that box for focus and accessibility.
QLabel* NewLabel(const QString& text, QWidget* buddy = nullptr)
{
    auto* label = new QLabel(text);
    if (buddy)
        label->setBuddy(buddy);
    return label;
}

void CentreOnScreen(QWidget* w)
{
    if (const QScreen* screen = QApplication::primaryScreen())
        w->move(screen->availableGeometry().center() - QPoint(w->width() / 2, w->height() / 2));
}

} // namespace

frmEbaySaleOptions::frmEbaySaleOptions(SaleOptionsHost& host, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      m_host(host)
{
    setObjectName(u"frmEbaySaleOptions"_s);
    setWindowTitle(Str(kCaption));
    setModal(true);

    auto* heading = new QLabel(Str(kHeading));
    heading->setObjectName(u"lblHeading"_s);
    heading->setWordWrap(true);

    // Auction type.
    auto* type = new QButtonGroup(this);
    m_optStandardAuction = Named<QRadioButton>(u"optStandardAuction"_s, u"Standard eBay Auction"_s);
    m_optEbayMotors = Named<QRadioButton>(u"optEbayMotors"_s, u"eBay Motors Vehicle Auction"_s);
    type->addButton(m_optStandardAuction);
    type->addButton(m_optEbayMotors);
    m_chkVehicle = Named<QCheckBox>(u"chkVehicle"_s, u"Item is a Vehicle"_s);
    m_chkMotorCycle = Named<QCheckBox>(u"chkMotorCycle"_s, u"Item is also a Motorcycle"_s);
    // This check happens before the toggle handlers are connected, so no handler runs for it. The
    // two setEnabled(false) calls below set by hand the state the standard-auction handler would
    // otherwise produce.
    m_optStandardAuction->setChecked(true);
    m_chkVehicle->setEnabled(false);
    m_chkMotorCycle->setEnabled(false);
    // Switching to a standard auction clears both vehicle boxes before disabling them, so Form()
    // never reports a vehicle for a non-Motors sale.
    connect(m_optStandardAuction, &QRadioButton::toggled, this, [this](bool on) {
        if (!on)
            return;
        m_chkVehicle->setChecked(false);
        m_chkMotorCycle->setChecked(false);
        m_chkVehicle->setEnabled(false);
        m_chkMotorCycle->setEnabled(false);
    });
    // Choosing Motors only enables the two boxes. Whether they are ticked is left to the user or
    // to SetForm.
    connect(m_optEbayMotors, &QRadioButton::toggled, this, [this](bool on) {
        if (!on)
            return;
        m_chkVehicle->setEnabled(true);
        m_chkMotorCycle->setEnabled(true);
    });
    // A motorcycle is a vehicle.
    connect(m_chkMotorCycle, &QCheckBox::toggled, this, [this](bool on) {
        if (on)
            m_chkVehicle->setChecked(true);
    });
    // This pairs with the handler above to keep motorcycle implying vehicle in both directions.
    // Checking the motorcycle box ticks vehicle, whose toggled(true) then does nothing, and
    // unticking vehicle clears the motorcycle box.
    connect(m_chkVehicle, &QCheckBox::toggled, this, [this](bool on) {
        if (!on)
            m_chkMotorCycle->setChecked(false);
    });
    auto* typeBox = new QVBoxLayout;
    typeBox->addWidget(m_optStandardAuction);
    typeBox->addWidget(m_optEbayMotors);
    auto* vehicle = new QVBoxLayout;
    vehicle->setContentsMargins(22, 0, 0, 0);
    vehicle->addWidget(m_chkVehicle);
    vehicle->addWidget(m_chkMotorCycle);
    typeBox->addLayout(vehicle);

    // Gallery.
    auto* fraGallery = new QGroupBox(u"Gallery"_s);
    fraGallery->setObjectName(u"fraGallery"_s);
    auto* gallery = new QButtonGroup(this);
    m_optGalleryNone = Named<QRadioButton>(u"optGalleryNone"_s, u"Item not in Gallery"_s);
    m_optGalleryPicturePreview =
        Named<QRadioButton>(u"optGalleryPicturePreview"_s, u"Item Picture Preview Only"_s);
    m_optGalleryFeatured = Named<QRadioButton>(u"optGalleryFeatured"_s, u"Item Featured in Gallary"_s);
    auto* galleryBox = new QVBoxLayout(fraGallery);
    for (QRadioButton* o : {m_optGalleryNone, m_optGalleryPicturePreview, m_optGalleryFeatured}) {
        gallery->addButton(o);
        galleryBox->addWidget(o);
    }
    m_optGalleryNone->setChecked(true);

    // Picture services.
    auto* fraPictures = new QGroupBox(u"eBay Picture Services (ePS)"_s);
    fraPictures->setObjectName(u"fraPictures"_s);
    m_txtNumberOfPics = NewBox(u"txtNumberOfPics"_s, 4, NumericBox::Whole);
    m_txtNumberOfPics->setText(u"1"_s);
    auto* layouts = new QButtonGroup(this);
    m_optPicLayoutStandard = Named<QRadioButton>(u"optPicLayoutStandard"_s, u"Standard Layout"_s);
    m_optPicLayoutSlideshow = Named<QRadioButton>(u"optPicLayoutSlideshow"_s, u"Slide Show"_s);
    m_optPicLayoutSupersize = Named<QRadioButton>(u"optPicLayoutSupersize"_s, u"Supersize Picture"_s);
    m_optPicLayoutPicturePack =
        Named<QRadioButton>(u"optPicLayoutPicturePack"_s, u"Picture Services Picture Pack"_s);
    auto* pictures = new QGridLayout(fraPictures);
    pictures->addWidget(NewLabel(u"Number of pics inserted through ePS:"_s, m_txtNumberOfPics), 0, 0);
    pictures->addWidget(m_txtNumberOfPics, 0, 1, Qt::AlignLeft);
    pictures->addWidget(NewLabel(u"Picture Layout:"_s), 1, 0);
    // The row starts at 1 so that the first layout radio sits beside the "Picture Layout:" label.
    // The other three radios fill rows 2 to 4 of column 1.
    int row = 1;
    for (QRadioButton* o : {m_optPicLayoutStandard, m_optPicLayoutSlideshow, m_optPicLayoutSupersize,
                            m_optPicLayoutPicturePack}) {
        layouts->addButton(o);
        pictures->addWidget(o, row++, 1);
    }
    m_optPicLayoutStandard->setChecked(true);

    // Optional features.
    auto* fraFeatures = new QGroupBox(u"Optional Features"_s);
    fraFeatures->setObjectName(u"fraFeatures"_s);
    m_chkHomePageFeatured = Named<QCheckBox>(u"chkHomePageFeatured"_s, u"Featured on eBay Home page"_s);
    m_chkFeaturedPlus = Named<QCheckBox>(u"chkFeaturedPlus"_s, u"Featured Plus!"_s);
    m_chkHighLighted = Named<QCheckBox>(u"chkHighLighted"_s, u"Item listing highlighted in yellow"_s);
    m_chkBold = Named<QCheckBox>(u"chkBold"_s, u"Boldface lettering"_s);
    auto* listed = new QButtonGroup(this);
    m_optListedOnce =
        Named<QRadioButton>(u"optListedOnce"_s, u"No"_s, u"Item listed in two categories: No"_s);
    m_optListedTwice =
        Named<QRadioButton>(u"optListedTwice"_s, u"Yes"_s, u"Item listed in two categories: Yes"_s);
    listed->addButton(m_optListedOnce);
    listed->addButton(m_optListedTwice);
    m_optListedOnce->setChecked(true);
    m_chkGiftIcon = Named<QCheckBox>(u"chkGiftIcon"_s, u"Gift Icon"_s);
    m_chkBuyItNow = Named<QCheckBox>(u"chkBuyItNow"_s, u"Buy It Now Feature Used"_s);
    m_chkScheduledListing = Named<QCheckBox>(u"chkScheduledListing"_s, u"Scheduled Listing"_s);
    m_chkListingDesigner = Named<QCheckBox>(u"chkListingDesigner"_s, u"Listing Designer Template"_s);
    m_chkSubTitle = Named<QCheckBox>(u"chkSubTitle"_s, u"Subtitle"_s);
    auto* features = new QVBoxLayout(fraFeatures);
    for (QCheckBox* c : {m_chkHomePageFeatured, m_chkFeaturedPlus, m_chkHighLighted, m_chkBold})
        features->addWidget(c);
    auto* twice = new QHBoxLayout;
    twice->addWidget(NewLabel(u"Item listed in two categories"_s));
    twice->addWidget(m_optListedOnce);
    twice->addWidget(m_optListedTwice);
    twice->addStretch();
    features->addLayout(twice);
    for (QCheckBox* c :
         {m_chkGiftIcon, m_chkBuyItNow, m_chkScheduledListing, m_chkListingDesigner, m_chkSubTitle})
        features->addWidget(c);

    // Amounts.
    m_txtReservePrice = NewBox(u"txtReservePrice"_s, 12, NumericBox::Decimal);
    m_txtReservePrice->setText(u"0"_s);
    m_txtMinBid = NewBox(u"txtMinBid"_s, 12, NumericBox::Decimal);
    m_txtMinBid->setText(u"1.00"_s);
    m_txtDuration = NewBox(u"txtDuration"_s, 4, NumericBox::Whole);
    m_txtDuration->setText(u"7"_s);
    m_txtInitialQuantity = NewBox(u"txtInitialQuantity"_s, 4, NumericBox::Whole);
    m_txtUnitsSold = NewBox(u"txtUnitsSold"_s, 4, NumericBox::Whole);
    m_txtSellerCost = NewBox(u"txtSellerCost"_s, 12, NumericBox::SignedDecimal);
    auto* amounts = new QGridLayout;
    amounts->addWidget(NewLabel(u"Reserve price (if any):"_s, m_txtReservePrice), 0, 0);
    amounts->addWidget(m_txtReservePrice, 0, 1);
    amounts->addWidget(NewLabel(u"Minimum bid per item:"_s, m_txtMinBid), 1, 0);
    amounts->addWidget(m_txtMinBid, 1, 1);
    amounts->addWidget(NewLabel(u"Duration:"_s, m_txtDuration), 2, 0);
    amounts->addWidget(m_txtDuration, 2, 1);
    amounts->addWidget(NewLabel(u"days"_s), 2, 2);
    amounts->addWidget(NewLabel(u"Units Listed:"_s, m_txtInitialQuantity), 3, 0);
    amounts->addWidget(m_txtInitialQuantity, 3, 1);
    amounts->addWidget(NewLabel(u"Units Sold:"_s, m_txtUnitsSold), 4, 0);
    amounts->addWidget(m_txtUnitsSold, 4, 1);
    amounts->addWidget(NewLabel(u"Your cost:"_s, m_txtSellerCost), 5, 0);
    amounts->addWidget(m_txtSellerCost, 5, 1);
    amounts->setColumnStretch(3, 1);

    m_chkSaveSettings = Named<QCheckBox>(u"chkSaveSettings"_s, u"Save these settings"_s);
    m_cmdOK = Named<QPushButton>(u"cmdOK"_s, u"&OK"_s);
    m_cmdOK->setDefault(true);
    m_cmdCancel = Named<QPushButton>(u"cmdCancel"_s, u"Cancel"_s);
    m_cmdCancel->setAutoDefault(false);
    connect(m_cmdOK, &QPushButton::clicked, this, &frmEbaySaleOptions::cmdOK_Click);
    connect(m_cmdCancel, &QPushButton::clicked, this, &frmEbaySaleOptions::cmdCancel_Click);

    auto* left = new QVBoxLayout;
    left->addLayout(typeBox);
    left->addWidget(fraGallery);
    left->addWidget(fraPictures);
    left->addStretch();
    auto* right = new QVBoxLayout;
    right->addWidget(fraFeatures);
    right->addLayout(amounts);
    right->addStretch();
    auto* columns = new QHBoxLayout;
    columns->addLayout(left);
    columns->addLayout(right);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_chkSaveSettings);
    buttons->addStretch();
    buttons->addWidget(m_cmdOK);
    buttons->addWidget(m_cmdCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addLayout(columns);
    layout->addLayout(buttons);
    // SetFixedSize pins the dialog to its layout's size hint. Together with the fixed-size window
    // hint, the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // FormLoad runs only after every control exists, because SetForm writes to all of them. Its
    // values replace the starting texts and choices set above. If FormLoad throws before SetForm,
    // those starting values remain.
    FormLoad();
    adjustSize();
    CentreOnScreen(this);
}

// Every box gets the same width, that of ten zero digits plus 12 pixels, whatever its maxLength,
// so the amount column lines up.
QLineEdit* frmEbaySaleOptions::NewBox(const QString& name, int maxLength, NumericBox kind)
{
    auto* box = new QLineEdit;
    box->setObjectName(name);
    box->setMaxLength(maxLength);
    box->setFixedWidth(box->fontMetrics().horizontalAdvance(u"0000000000"_s) + 12);
    SelectAllOnFocus(box);
    FilterNumericKeys(box, kind);
    // The blank value is looked up once, by the box's object name. When focus leaves a box whose
    // trimmed text is empty, that value is put back, so a blank entry never reaches Form().
    const QString blank = SaleOptionsRules::BlankBoxValue(name);
    OnLeavingBox(box, [box, blank] {
        if (box->text().trimmed().isEmpty())
            box->setText(blank);
    });
    return box;
}

// Any exception is logged and swallowed, so the dialog is still shown.
void frmEbaySaleOptions::FormLoad()
{
    try {
        LogIt(Str(kLoadContext), Str(kDisplaying));
        // The timer is paused only if it was running. The flag records that, so done() restarts
        // the timer only in that case and never turns on one the user had off.
        if (m_host.RefreshTimerEnabled()) {
            m_host.SetRefreshTimerEnabled(false);
            m_suspendedRefresh = true;
        }
        // Listing mode is decided by the global ProfitInfo, not by the selected listing.
        m_listingMode = ProfitInfo.TrackingProfit;
        if (m_listingMode) {
            m_listing = m_host.SelectedListing();
            if (!m_listing)
                throw MorvaskError(91, u"frmEbaySaleOptions"_s,
                                   u"Object variable or With block variable not set"_s);
            setWindowTitle(Str(kCaption) + u" - "_s + m_listing->Number() + u' ' + m_listing->Description());
        }
        // A listing's own values are used only when that listing already tracks profit. Otherwise,
        // and always outside listing mode, the form starts from the saved defaults.
        SetForm(m_listing && m_listing->TrackingProfit() ? SaleOptionsRules::FromListing(*m_listing)
                                                         : SaleOptionsRules::FromSavedDefaults());
    } catch (const std::exception& e) {
        LogError(Str(kLoadContext), e);
    }
}

// The Motors radio is checked first, because its toggle handler enables the vehicle boxes that are
// set next.
void frmEbaySaleOptions::SetForm(const SaleOptionsForm& f)
{
    using G = SaleOptionsForm::Gallery;
    using L = SaleOptionsForm::Layout;
    (f.Motors ? m_optEbayMotors : m_optStandardAuction)->setChecked(true);
    // Under a standard auction the boxes were already cleared by the toggle handler, so they are
    // left untouched. Order matters here: with Vehicle false and Motorcycle true, the motorcycle
    // handler ticks vehicle again and both end up checked.
    if (f.Motors) {
        m_chkVehicle->setChecked(f.Vehicle);
        m_chkMotorCycle->setChecked(f.Motorcycle);
    }
    (f.GalleryChoice == G::PicturePreview ? m_optGalleryPicturePreview
     : f.GalleryChoice == G::Featured     ? m_optGalleryFeatured
                                          : m_optGalleryNone)
        ->setChecked(true);
    m_txtNumberOfPics->setText(f.NumberOfPics);
    (f.LayoutChoice == L::SlideShow     ? m_optPicLayoutSlideshow
     : f.LayoutChoice == L::Supersize   ? m_optPicLayoutSupersize
     : f.LayoutChoice == L::PicturePack ? m_optPicLayoutPicturePack
                                        : m_optPicLayoutStandard)
        ->setChecked(true);
    m_chkHomePageFeatured->setChecked(f.HomePageFeatured);
    m_chkFeaturedPlus->setChecked(f.FeaturedPlus);
    m_chkHighLighted->setChecked(f.HighLighted);
    m_chkBold->setChecked(f.Bold);
    (f.ListedTwice ? m_optListedTwice : m_optListedOnce)->setChecked(true);
    m_chkGiftIcon->setChecked(f.GiftIcon);
    m_chkBuyItNow->setChecked(f.BuyItNow);
    m_chkScheduledListing->setChecked(f.ScheduledListing);
    m_chkListingDesigner->setChecked(f.ListingDesigner);
    m_chkSubTitle->setChecked(f.SubTitle);
    m_txtReservePrice->setText(f.ReservePrice);
    m_txtMinBid->setText(f.MinBid);
    m_txtDuration->setText(f.Duration);
    m_txtInitialQuantity->setText(f.InitialQuantity);
    m_txtUnitsSold->setText(f.UnitsSold);
    m_txtSellerCost->setText(f.SellerCost);
    m_chkSaveSettings->setChecked(f.SaveSettings);
}

// This reads the controls back into the same fields SetForm fills. Vehicle and Motorcycle are read
// without looking at the auction type, which is sound because the standard-auction handler keeps
// them unchecked.
SaleOptionsForm frmEbaySaleOptions::Form() const
{
    using G = SaleOptionsForm::Gallery;
    using L = SaleOptionsForm::Layout;
    SaleOptionsForm f;
    f.Motors = m_optEbayMotors->isChecked();
    f.Vehicle = m_chkVehicle->isChecked();
    f.Motorcycle = m_chkMotorCycle->isChecked();
    // With exactly one gallery radio in its group checked, anything that is not Preview or
    // Featured is None.
    f.GalleryChoice = m_optGalleryPicturePreview->isChecked() ? G::PicturePreview
                      : m_optGalleryFeatured->isChecked()     ? G::Featured
                                                              : G::None;
    f.NumberOfPics = m_txtNumberOfPics->text();
    f.LayoutChoice = m_optPicLayoutSlideshow->isChecked()     ? L::SlideShow
                     : m_optPicLayoutSupersize->isChecked()   ? L::Supersize
                     : m_optPicLayoutPicturePack->isChecked() ? L::PicturePack
                                                              : L::Standard;
    f.HomePageFeatured = m_chkHomePageFeatured->isChecked();
    f.FeaturedPlus = m_chkFeaturedPlus->isChecked();
    f.HighLighted = m_chkHighLighted->isChecked();
    f.Bold = m_chkBold->isChecked();
    f.ListedTwice = m_optListedTwice->isChecked();
    f.GiftIcon = m_chkGiftIcon->isChecked();
    f.BuyItNow = m_chkBuyItNow->isChecked();
    f.ScheduledListing = m_chkScheduledListing->isChecked();
    f.ListingDesigner = m_chkListingDesigner->isChecked();
    f.SubTitle = m_chkSubTitle->isChecked();
    f.ReservePrice = m_txtReservePrice->text();
    f.MinBid = m_txtMinBid->text();
    f.Duration = m_txtDuration->text();
    f.InitialQuantity = m_txtInitialQuantity->text();
    f.UnitsSold = m_txtUnitsSold->text();
    f.SellerCost = m_txtSellerCost->text();
    f.SaveSettings = m_chkSaveSettings->isChecked();
    return f;
}

// A refusal shows its message and moves focus to the offending box. The dialog then stays open,
// and neither ProfitInfo nor the listing is touched.
void frmEbaySaleOptions::cmdOK_Click()
{
    try {
        LogIt(Str(kOkContext), Str(kStoring));
        const SaleOptionsForm form = Form();
        switch (SaleOptionsRules::Check(form)) {
        case SaleOptionsRules::Refusal::Duration:
            DialogSeam::MessageBox(this, Str(kRequiredTitle), Str(kDurationRequired), UiHooks::Icon::Warning,
                                   UiHooks::Buttons::Ok);
            m_txtDuration->setFocus();
            return;
        case SaleOptionsRules::Refusal::MinimumBid:
            DialogSeam::MessageBox(this, Str(kRequiredTitle), Str(kMinBidRequired), UiHooks::Icon::Warning,
                                   UiHooks::Buttons::Ok);
            m_txtMinBid->setFocus();
            return;
        case SaleOptionsRules::Refusal::None:
            break;
        }
        // From here the global ProfitInfo holds the dialog's values. SaveDefaults receives the
        // save-settings choice with them.
        ProfitInfo = SaleOptionsRules::ToProfitInfo(form);
        SaleOptionsRules::SaveDefaults(ProfitInfo, form.SaveSettings);
        Auctions* list = m_host.AuctionsList();
        // In listing mode the new values are copied onto the selected listing and its profit is
        // recalculated before saving. The grid is repopulated so that the new profit shows.
        if (m_listingMode) {
            if (!m_listing)
                throw MorvaskError(91, u"frmEbaySaleOptions"_s,
                                   u"Object variable or With block variable not set"_s);
            SaleOptionsRules::CopyToListing(ProfitInfo, *m_listing);
            CalcProfit(*m_listing);
            if (list)
                list->Save();
            m_host.PopulateGrid();
        }
        if (list)
            list->Save();
        // An exception anywhere above is logged, and accept() is skipped, so the dialog stays
        // open.
        accept();
    } catch (const std::exception& e) {
        LogError(Str(kOkContext), e);
    }
}

// Cancel calls InitializeProfitInfo before rejecting. Escape and the title-bar close button reach
// reject() directly and do not run this handler.
void frmEbaySaleOptions::cmdCancel_Click()
{
    try {
        InitializeProfitInfo();
        QDialog::reject();
    } catch (const std::exception& e) {
        LogError(Str(kCancelContext), e);
    }
}

// Every way of closing passes through done(), so restoring the refresh timer here covers OK,
// Cancel, Escape and the close button. QDialog::done runs outside the try, so the dialog closes
// even if restarting the timer throws.
void frmEbaySaleOptions::done(int result)
{
    try {
        LogIt(Str(kUnloadContext), Str(kClosing));
        if (m_suspendedRefresh) {
            m_host.SetRefreshTimerEnabled(true);
            m_suspendedRefresh = false;
        }
    } catch (const std::exception& e) {
        LogError(Str(kUnloadContext), e);
    }
    QDialog::done(result);
}

// A queued result for "frmEbaySaleOptions" is consumed and returned as is, without building the
// dialog. Otherwise the result is whatever DialogSeam::Exec reports for the real run.
int frmEbaySaleOptions::ShowSaleOptions(SaleOptionsHost& host, QWidget* parent)
{
    if (const std::optional<int> result = DialogSeam::TakeDialogResult(u"frmEbaySaleOptions"_s))
        return *result;
    frmEbaySaleOptions dialog(host, parent);
    return DialogSeam::Exec(dialog);
}

// --- The add question ---------------------------------------------------------------------------------

frmAskProfitTracking::frmAskProfitTracking(SaleOptionsHost& host, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      m_host(host), m_chkAlwaysAsk(Named<QCheckBox>(u"chkAlwaysAsk"_s, Str(kAlwaysAsk))),
      m_cmdYes(Named<QPushButton>(u"cmdYes"_s, u"&Yes"_s)), m_cmdNo(Named<QPushButton>(u"cmdNo"_s, u"&No"_s))
{
    setObjectName(u"frmAskProfitTracking"_s);
    setWindowTitle(Str(kAskCaption));
    setModal(true);
    auto* question = new QLabel(Str(kAskQuestion));
    question->setObjectName(u"lblQuestion"_s);
    question->setWordWrap(true);
    // The ask-again box starts checked, so pressing Yes or No without touching it keeps the
    // question on for next time.
    m_chkAlwaysAsk->setChecked(true);
    m_cmdYes->setDefault(true);
    m_cmdNo->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_cmdYes);
    buttons->addWidget(m_cmdNo);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(question);
    layout->addWidget(m_chkAlwaysAsk);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    setMinimumWidth(380);
    connect(m_cmdYes, &QPushButton::clicked, this, &frmAskProfitTracking::cmdYes_Click);
    connect(m_cmdNo, &QPushButton::clicked, this, &frmAskProfitTracking::cmdNo_Click);
    adjustSize();
    CentreOnScreen(this);
}

// The checkbox value goes into the current settings and is written under the AskToTrackProfit key.
// Both buttons call this, but closing the window by other means does not.
void frmAskProfitTracking::StoreAskAgain()
{
    const bool ask = m_chkAlwaysAsk->isChecked();
    CurrentSettings().AskToTrackProfit = ask;
    SaveSetting(u"AskToTrackProfit"_s, u"Value"_s, SettingText(ask));
}

// This dialog is accepted before the sale options dialog is opened as a second modal, which uses
// the same parent widget.
void frmAskProfitTracking::cmdYes_Click()
{
    try {
        StoreAskAgain();
        accept();
        frmEbaySaleOptions::ShowSaleOptions(m_host, parentWidget());
    } catch (const std::exception& e) {
        LogError(Str(kAskContext) + u".cmdYes_Click"_s, e);
    }
}

void frmAskProfitTracking::cmdNo_Click()
{
    try {
        StoreAskAgain();
        reject();
    } catch (const std::exception& e) {
        LogError(Str(kAskContext) + u".cmdNo_Click"_s, e);
    }
}

// A queued result of any value is consumed here, and nothing else happens: no setting is stored
// and the sale options dialog is not opened.
void frmAskProfitTracking::Ask(SaleOptionsHost& host, QWidget* parent)
{
    if (DialogSeam::TakeDialogResult(u"frmAskProfitTracking"_s))
        return;
    frmAskProfitTracking question(host, parent);
    DialogSeam::Exec(question);
}
