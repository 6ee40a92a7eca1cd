// The main window's commands that open the options, notes and sale options dialogs, against the simulated
// eBay: the refresh timer stopped while they are open, what their OK changes in the window (the countdown,
// the transport's proxy, the grid's colours, the notes icon, the profit column), the enable rules, and the
// profit question of the add box.

#include "EbaySim.h"
#include "core/Auction.h"
#include "core/Auctions.h"
#include "core/Clock.h"
#include "core/ProgramFlags.h"
#include "core/ProgramFolder.h"
#include "core/Settings.h"
#include "core/WebPages.h"
#include "profit/ProfitCalculation.h"
#include "profit/ProfitInfo.h"
#include "profit/ProfitSaleOptions.h"
#include "support/RecordingBrowser.h"
#include "support/RecordingSounds.h"
#include "support/TestSupport.h"
#include "support/WindowTest.h"
#include "ui/AuctionGridView.h"
#include "ui/BidCommands.h"
#include "ui/DialogSeam.h"
#include "engine/InstanceChannel.h"
#include "ui/SoundPlayer.h"
#include "ui/TrayIcon.h"
#include "ui/frmAuctions.h"
#include "ui/AddAuctionBox.h"
#include "ui/AlertCenter.h"
#include "ui/AuctionsDocument.h"
#include "ui/ClockController.h"
#include "ui/GridController.h"
#include "ui/MainCommandTable.h"
#include "ui/RefreshController.h"
#include "ui/StartupSequence.h"
#include "ui/UpdateCommands.h"
#include "ui/WebCommands.h"
#include "engine/SnipeScheduler.h"
#include "ui/frmEbaySaleOptions.h"
#include "ui/frmNotes.h"
#include "ui/frmOptions.h"
#include "web/HttpTransport.h"
#include "web/ItemRefresh.h"
#include "web/SignIn.h"
#include "web/Sites.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

using namespace Qt::Literals::StringLiterals;

namespace {

const DateTime kNow = DateTime::FromParts(2004, 2, 9, 12, 0, 0);
const QString kFirst = u"3011111111"_s;
const QString kSecond = u"3022222222"_s;

// A missing control ends the whole run at once with its name, instead of a null dereference inside
// a dialog handler.
template <class T> T* Child(QDialog& dialog, const QString& name)
{
    T* w = dialog.findChild<T*>(name);
    if (!w)
        qFatal("no control %s", qPrintable(name));
    return w;
}

} // namespace

class tst_DialogCommands : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void optionsFromMenuAndToolbar();
    void webShortcutsTab();
    void notesCommand();
    void profitTrackingCommand();
    void addBoxAsksAboutProfit_data();
    void addBoxAsksAboutProfit();

private:
    SimListing SimItem(const QString& item, const QString& title, const char* price, int bids) const;
    frmAuctions* Start();
    QAction* Action(const QString& name) const { return m_window->findChild<QAction*>(name); }
    void SelectRow(int row);
    int RowOf(const QString& item) const;

    QTemporaryDir m_dir;
    EbaySim m_sim;
    TestClock m_clock;
    UiHooks m_ui;
    RecordingSounds m_sounds;
    HttpTransport* m_transport = nullptr;
    std::unique_ptr<frmAuctions> m_window;
};

void tst_DialogCommands::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_transport = PrepareWindowTest(m_dir, m_sim, m_clock, m_ui, this);
    QVERIFY(m_transport);
    SetSounds(&m_sounds);
    TrayIcon::SetAvailableOverride(false);
    InstallProfitCalculator();
    InstallProfitSaleOptions();
    InstallAdultSignIn();
}

void tst_DialogCommands::cleanupTestCase()
{
    m_window.reset();
    FinishWindowTest();
}

void tst_DialogCommands::init()
{
    QSettings store(QSettings::IniFormat, QSettings::UserScope, u"Morvask"_s, u"Hollin"_s);
    store.clear();
    store.sync();
    const QDir home(m_dir.filePath(u"home"_s));
    for (const QString& f : home.entryList(QDir::Files))
        QFile::remove(home.filePath(f));
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    ResetSettings();
    DialogSeam::Clear();
    InitializeProfitInfo();
    m_clock.Set(kNow);
    // The scenario sets only the time. Each test starts with the same two listings, which are put
    // in place here.
    QVERIFY(m_sim.LoadScenario("{\"now\": \"2004-02-09 12:00:00\"}"));
    m_sim.SetListing(SimItem(kFirst, u"Brass telescope"_s, "30.00", 3));
    m_sim.SetListing(SimItem(kSecond, u"Pocket watch"_s, "40.00", 7));
    // An empty proxy configuration, so that one test's proxy setting is never seen by the next.
    m_transport->SetProxyConfig({});
    // Both flags are shared program state. They are cleared so that no window starts in start-up
    // or loading mode left over from an earlier test.
    ProgramFlags::StartingUp = false;
    ProgramFlags::LoadingAuctions = false;
}

void tst_DialogCommands::cleanup()
{
    m_window.reset();
}

SimListing tst_DialogCommands::SimItem(const QString& item, const QString& title, const char* price,
                                       int bids) const
{
    SimListing l;
    l.item = item;
    l.title = title;
    l.seller = u"sam_seller"_s;
    l.price = M(price);
    l.startPrice = M("1.00");
    l.bids = bids;
    l.highBidder = u"joe_bidder"_s;
    // Started five days before the test clock and ending two days after it, so both listings count
    // as open.
    l.starts = kNow.AddDays(-5);
    l.ends = kNow.AddDays(2);
    return l;
}

// A window whose list holds the two listings, added through the add box with the question off.
frmAuctions* tst_DialogCommands::Start()
{
    // The question is off while the two listings are added. It is switched on afterwards, so only
    // later adds through the add box ask it, as addBoxAsksAboutProfit needs.
    SaveSetting(u"Preference"_s, u"FastLoad"_s, u"True"_s);
    SaveSetting(u"AskToTrackProfit"_s, u"Value"_s, u"False"_s);
    m_window = std::make_unique<frmAuctions>();
    m_window->SetEndAction([] {});
    // Returns null when the window fails to load. Each caller checks the result with QVERIFY.
    if (!m_window->FormLoad())
        return nullptr;
    m_window->ShowAsStored();
    for (const QString& item : {kFirst, kSecond}) {
        m_window->findChild<QLineEdit*>(u"txtItemNumber"_s)->setText(item);
        m_window->Parts().AddBox->cmdAddAuction_Click();
    }
    CurrentSettings().AskToTrackProfit = true;
    return m_window.get();
}

int tst_DialogCommands::RowOf(const QString& item) const
{
    // Scans the view's rows for the item number and returns -1 if it is absent. SelectRow treats
    // -1 as "no selection".
    for (int r = 0; r < m_window->Parts().Grid->View()->rowCount(); ++r)
        if (m_window->Parts().Grid->View()->ItemNumberAt(r) == item)
            return r;
    return -1;
}

void tst_DialogCommands::SelectRow(int row)
{
    AuctionGridView* grid = m_window->Parts().Grid->View();
    if (row < 0) {
        grid->clearSelection();
        grid->setCurrentItem(nullptr);
    } else {
        grid->setCurrentCell(row, 2);
        grid->selectRow(row);
    }
    // Recomputes the enable state of the row actions, so the isEnabled checks follow the selection
    // set here.
    m_window->EnableDisableRowOptions();
}

void tst_DialogCommands::optionsFromMenuAndToolbar()
{
    frmAuctions* w = Start();
    QVERIFY(w);
    QVERIFY(Action(u"mnuToolsOptions"_s)->isEnabled());
    auto* button = w->findChild<QToolBar*>(u"Toolbar1"_s)->findChild<QToolButton*>(u"Options"_s);
    QVERIFY(button && button->isEnabled());
    // A nonzero tick count shows later whether the dialog restarted the countdown (0) or left it
    // alone (40).
    w->Parts().Refresh->Cycle().RefreshTicks = 40;
    QVERIFY(w->RefreshTimerEnabled());

    // From the menu: the countdown waits while the dialog is open; the new period starts it again, the
    // proxy reaches the transport and a new colour the grid.
    bool timerStopped = false;
    DialogSeam::QueueDialogHandler(u"frmOptions"_s, [&](QDialog& d) {
        timerStopped = !w->RefreshTimerEnabled();
        Child<QLineEdit>(d, u"txtMinutes"_s)->setText(u"2"_s);
        Child<QCheckBox>(d, u"chkProxyServer"_s)->setChecked(true);
        Child<QLineEdit>(d, u"txtProxyAddress"_s)->setText(u"proxy.example.net"_s);
        Child<QLineEdit>(d, u"txtProxyPort"_s)->setText(u"3128"_s);
        // Queued before the button click, so the colour picker that the button opens receives it.
        DialogSeam::QueueColor(QColor(0x12, 0x34, 0x56));
        Child<QPushButton>(d, u"cmdHighBidColorSelect"_s)->click();
        Child<QPushButton>(d, u"cmdOK"_s)->click();
        return d.result();
    });
    Action(u"mnuToolsOptions"_s)->trigger();
    // The dialog opens from the event loop, as after a menu click.
    QCoreApplication::sendPostedEvents(m_window.get(), QEvent::MetaCall);
    QVERIFY(DialogSeam::AnsweredDialogs().contains(u"frmOptions"_s));
    QVERIFY(timerStopped);
    QVERIFY(w->RefreshTimerEnabled());
    QCOMPARE(w->Parts().Refresh->Cycle().RefreshTicks, 0);
    QCOMPARE(m_transport->GetProxyConfig().use, true);
    QCOMPARE(m_transport->GetProxyConfig().address, u"proxy.example.net"_s);
    QCOMPARE(m_transport->GetProxyConfig().port, u"3128"_s);
    // The colour is stored with red in the lowest byte. Red 0x12, green 0x34 and blue 0x56 give
    // 0x563412.
    QCOMPARE(w->Parts().Grid->RowColors().HighBidder, quint32(0x563412));

    // From the toolbar, changing nothing: the countdown runs on; with the box off the proxy is gone.
    w->Parts().Refresh->Cycle().RefreshTicks = 40;
    DialogSeam::QueueDialogHandler(u"frmOptions"_s, [&](QDialog& d) {
        Child<QCheckBox>(d, u"chkProxyServer"_s)->setChecked(false);
        Child<QPushButton>(d, u"cmdOK"_s)->click();
        return d.result();
    });
    button->click();
    QCoreApplication::sendPostedEvents(m_window.get(), QEvent::MetaCall);
    QCOMPARE(w->Parts().Refresh->Cycle().RefreshTicks, 40);
    QCOMPARE(m_transport->GetProxyConfig().use, false);
    // With use off, the configuration gives no proxy at all, whatever address and port are still
    // stored.
    QVERIFY(!HttpTransport::ConfiguredProxy(m_transport->GetProxyConfig()));

    // "&Yes" to the bid dialog's clock question opens it on the time synchronisation tab, the focus on the
    // re-synchronisation box; a timer the bid dialog had stopped stays stopped.
    int tab = -1;
    QString focus;
    DialogSeam::QueueDialogHandler(u"frmOptions"_s, [&](QDialog& d) {
        tab = Child<QTabWidget>(d, u"SSTab1"_s)->currentIndex();
        focus = d.focusWidget() ? d.focusWidget()->objectName() : QString();
        // Cancels the dialog, so only how it opened is checked.
        return int(QDialog::Rejected);
    });
    w->SetRefreshTimerEnabled(false);
    // Emitted directly, with no posted events delivered, so the options dialog opens and closes
    // inside the emit and tab and focus are already set on the next line.
    emit w->Parts().Bids->ClockSettingsRequested();
    QCOMPARE(tab, 2);
    QCOMPARE(focus, u"chkReSynch"_s);
    QVERIFY(!w->RefreshTimerEnabled());
}

void tst_DialogCommands::webShortcutsTab()
{
    frmAuctions* w = Start();
    QVERIFY(w);
    RecordingBrowser browser;
    // Records the URLs that would be opened, instead of starting a browser. It is detached at the
    // end, before the recorder goes out of scope.
    SetBrowserLauncher(&browser);
    QMenu* urls = w->findChild<QMenu*>(u"mnuToolsURLs"_s);
    QVERIFY(urls);
    const qsizetype before = urls->actions().size();

    // "Add..." through the add-shortcut dialog: the grid, the menu and the store take it at once, even when
    // the options are then cancelled; a double click opens the page.
    DialogSeam::QueueDialogHandler(u"frmAddURL"_s, [&](QDialog& d) {
        Child<QLineEdit>(d, u"txtName"_s)->setText(u"Watch list"_s);
        Child<QLineEdit>(d, u"txtURL"_s)->setText(u"http://my.example.com/watch"_s);
        Child<QPushButton>(d, u"cmdOK"_s)->click();
        return d.result();
    });
    DialogSeam::QueueDialogHandler(u"frmOptions"_s, [&](QDialog& d) {
        auto* grid = Child<QTableWidget>(d, u"msfURLs"_s);
        Child<QPushButton>(d, u"cmdAdd"_s)->click();
        const int last = grid->rowCount() - 1;
        // Double-clicks the new row only when it is the one just added, so a failed add does not
        // open some other shortcut.
        if (last >= 0 && grid->item(last, 1)->text() == u"Watch list"_s) {
            grid->setCurrentCell(last, 1);
            emit grid->cellDoubleClicked(last, 1);
        }
        Child<QPushButton>(d, u"cmdCancel"_s)->click();
        return d.result();
    });
    Action(u"mnuToolsOptions"_s)->trigger();
    QCoreApplication::sendPostedEvents(m_window.get(), QEvent::MetaCall);
    QCOMPARE(urls->actions().size(), before + 1);
    QVERIFY(urls->actions().last()->text().endsWith(u"(Watch list)"_s));
    QSettings store(QSettings::IniFormat, QSettings::UserScope, u"Morvask"_s, u"Hollin"_s);
    // The stored count grows with the menu, by one entry each, even though the options dialog was
    // cancelled.
    QCOMPARE(store.value(u"URLs/Count"_s).toString(), QString::number(before + 1));
    QStringList opened;
    for (const RecordingBrowser::Opened& o : std::as_const(browser.opened))
        opened << o.Url;
    QCOMPARE(opened, QStringList({u"http://my.example.com/watch"_s}));
    SetBrowserLauncher(nullptr);
}

void tst_DialogCommands::notesCommand()
{
    frmAuctions* w = Start();
    QVERIFY(w);
    // No listing row selected: nothing to write a note on.
    SelectRow(-1);
    QVERIFY(!Action(u"mnuActionNotes"_s)->isEnabled());
    SelectRow(RowOf(kSecond));
    QVERIFY(Action(u"mnuActionNotes"_s)->isEnabled());

    bool timerStopped = false;
    DialogSeam::QueueDialogHandler(u"frmNotes"_s, [&](QDialog& d) {
        timerStopped = !w->RefreshTimerEnabled();
        Child<QPlainTextEdit>(d, u"txtNotes"_s)->setPlainText(u"ask about\npostage"_s);
        Child<QPushButton>(d, u"cmdOK"_s)->click();
        return d.result();
    });
    Action(u"mnuActionNotes"_s)->trigger();
    QCoreApplication::sendPostedEvents(m_window.get(), QEvent::MetaCall);
    QVERIFY(timerStopped);
    QVERIFY(w->RefreshTimerEnabled());
    // The line break in the note is stored as "&!".
    QCOMPARE(w->Parts().Document->List()->Item(kSecond)->Notes(), u"ask about&!postage"_s);
    // The icon and the tooltip at once.
    const GridRow& shown = w->Parts().Grid->ShownRows().at(RowOf(kSecond));
    QVERIFY(shown.NotesIcon);
    // In the tooltip the line break shows as two spaces.
    QCOMPARE(shown.Notes, u"ask about  postage"_s);
    QVERIFY(!w->Parts().Grid->ShownRows().at(RowOf(kFirst)).NotesIcon);
    VERIFY_LOG(QStringList({u"Opening Auction Notes Screen"_s, u"Displaying Notes screen"_s,
                            u"Saving updated notes on auction "_s + kSecond, u"Closing Notes screen"_s}));
}

void tst_DialogCommands::profitTrackingCommand()
{
    frmAuctions* w = Start();
    QVERIFY(w);
    SelectRow(-1);
    QVERIFY(!Action(u"mnuActionProfitTracking"_s)->isEnabled());
    SelectRow(RowOf(kFirst));
    QVERIFY(Action(u"mnuActionProfitTracking"_s)->isEnabled());
    // A listing that tracks no profit shows "N/A" in the profit column.
    QCOMPARE(w->Parts().Grid->ShownRows().at(RowOf(kFirst)).Text[GridColumn::Profit], u"N/A"_s);

    bool timerStopped = false;
    QString caption;
    DialogSeam::QueueDialogHandler(u"frmEbaySaleOptions"_s, [&](QDialog& d) {
        timerStopped = !w->RefreshTimerEnabled();
        caption = d.windowTitle();
        Child<QLineEdit>(d, u"txtMinBid"_s)->setText(u"9.99"_s);
        Child<QLineEdit>(d, u"txtSellerCost"_s)->setText(u"5"_s);
        Child<QPushButton>(d, u"cmdOK"_s)->click();
        return d.result();
    });
    Action(u"mnuActionProfitTracking"_s)->trigger();
    QCoreApplication::sendPostedEvents(m_window.get(), QEvent::MetaCall);
    QVERIFY(timerStopped);
    QVERIFY(w->RefreshTimerEnabled());
    QCOMPARE(caption, u"eBay Auction Sale Options - "_s + kFirst + u" Brass telescope"_s);
    Auction* listing = w->Parts().Document->List()->Item(kFirst);
    QVERIFY(listing->TrackingProfit());
    QCOMPARE(listing->SellerCost(), M("5"));
    // Once the listing tracks profit with a seller cost, the profit column shows a dollar amount.
    QVERIFY(w->Parts().Grid->ShownRows().at(RowOf(kFirst)).Text[GridColumn::Profit].startsWith(u'$'));
    // The shared profit info must be back at its default after the dialog, so that no values from
    // one listing carry over to the next.
    QCOMPARE(ProfitInfo, ProfitInfoType());
}

void tst_DialogCommands::addBoxAsksAboutProfit_data()
{
    QTest::addColumn<bool>("enterOptions");
    QTest::newRow("Yes, then the options") << true;
    QTest::newRow("Yes, then Cancel") << false;
}

void tst_DialogCommands::addBoxAsksAboutProfit()
{
    QFETCH(bool, enterOptions);
    frmAuctions* w = Start();
    QVERIFY(w);
    const QString item = u"3033333333"_s;
    m_sim.SetListing(SimItem(item, u"Vintage car"_s, "5000.00", 12));

    // AskToTrackProfit is true again after Start, so this add asks the question. Yes leads to the
    // sale options dialog in both data rows.
    DialogSeam::QueueDialogHandler(u"frmAskProfitTracking"_s, [&](QDialog& d) {
        Child<QPushButton>(d, u"cmdYes"_s)->click();
        return d.result();
    });
    DialogSeam::QueueDialogHandler(u"frmEbaySaleOptions"_s, [&](QDialog& d) {
        if (!enterOptions) {
            Child<QPushButton>(d, u"cmdCancel"_s)->click();
            return d.result();
        }
        Child<QRadioButton>(d, u"optEbayMotors"_s)->setChecked(true);
        Child<QCheckBox>(d, u"chkVehicle"_s)->setChecked(true);
        Child<QLineEdit>(d, u"txtMinBid"_s)->setText(u"1000"_s);
        Child<QLineEdit>(d, u"txtSellerCost"_s)->setText(u"3000"_s);
        Child<QPushButton>(d, u"cmdOK"_s)->click();
        return d.result();
    });
    m_window->findChild<QLineEdit*>(u"txtItemNumber"_s)->setText(item);
    w->Parts().AddBox->cmdAddAuction_Click();
    // Both dialogs are opened in both data rows. Cancelling the sale options does not skip the
    // question that came first.
    QCOMPARE(DialogSeam::AnsweredDialogs(),
             QStringList({u"frmAskProfitTracking"_s, u"frmEbaySaleOptions"_s}));

    Auction* added = w->Parts().Document->List()->Item(item);
    QVERIFY(added);
    QCOMPARE(added->TrackingProfit(), enterOptions);
    const QString profit = w->Parts().Grid->ShownRows().at(RowOf(item)).Text[GridColumn::Profit];
    if (enterOptions) {
        // The motors option sets category "M".
        QCOMPARE(added->EBayAuctionCategory(), u"M"_s);
        // The vehicle switch comes along, so the motors insertion fee applies.
        QVERIFY(added->EbayVehicleAuction());
        QCOMPARE(added->SellerCost(), M("3000"));
        QVERIFY(profit.startsWith(u'$'));
    } else {
        // After Cancel the listing is still added, but it tracks no profit.
        QCOMPARE(profit, u"N/A"_s);
    }
    QCOMPARE(ProfitInfo, ProfitInfoType());
}

QTEST_MAIN(tst_DialogCommands)
#include "tst_dialogcommands.moc"
