// The main window's whole-list commands from its menus: Mass Add eBay Auctions against the simulator, and
// the printed report of the grid as shown, on a printer that writes PDF and through Print to PDF.

#include "EbaySim.h"
#include "core/Auctions.h"
#include "core/Clock.h"
#include "core/ProgramFlags.h"
#include "core/ProgramFolder.h"
#include "core/Settings.h"
#include "profit/ProfitCalculation.h"
#include "profit/ProfitSaleOptions.h"
#include "support/TestSupport.h"
#include "support/WindowTest.h"
#include "ui/DialogSeam.h"
#include "engine/InstanceChannel.h"
#include "ui/PrintedReport.h"
#include "ui/TrayIcon.h"
#include "ui/frmAuctions.h"
#include "ui/AddAuctionBox.h"
#include "ui/AlertCenter.h"
#include "ui/AuctionGridView.h"
#include "ui/AuctionsDocument.h"
#include "ui/BidCommands.h"
#include "ui/ClockController.h"
#include "ui/GridController.h"
#include "ui/MainCommandTable.h"
#include "ui/RefreshController.h"
#include "ui/StartupSequence.h"
#include "ui/UpdateCommands.h"
#include "ui/WebCommands.h"
#include "engine/SnipeScheduler.h"
#include "ui/frmMassAddEbay.h"
#include "web/HttpTransport.h"
#include "web/ItemRefresh.h"
#include "web/SignIn.h"
#include "web/Sites.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {

// Matches the "now" of both scenarios below, so the test clock and the simulator agree on the
// current time.
const DateTime kNow = DateTime::FromParts(2004, 2, 9, 12, 0, 0);

// Runs pdftotext in layout mode with the PDF at path as input and standard output as the output.
// If the tool is not found, fails to start or takes longer than 30 seconds, the result is an empty
// string, and every contains check on it fails.
QString PdfText(const QString& path)
{
    QProcess p;
    p.start(QStandardPaths::findExecutable(u"pdftotext"_s), {u"-layout"_s, path, u"-"_s});
    return p.waitForFinished(30000) ? QString::fromUtf8(p.readAllStandardOutput()) : QString();
}

} // namespace

class TestBulkCommands : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void massAddFromTheActionMenu();
    void reportOfTheGridAsShown();

private:
    void Start(const QString& scenario);
    QStringList GridNumbers() const;
    QAction* Action(const QString& name) const { return m_window->findChild<QAction*>(name); }

    // Holds the home folder and the settings for the whole run; init empties it before each test.
    QTemporaryDir m_dir;
    EbaySim m_sim;
    TestClock m_clock;
    UiHooks m_ui;
    HttpTransport* m_transport = nullptr;
    std::unique_ptr<frmAuctions> m_window;
};

void TestBulkCommands::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Wires the simulator, the test clock and the UI hooks into the program and returns the
    // transport that the window will use. A null result fails the run here.
    m_transport = PrepareWindowTest(m_dir, m_sim, m_clock, m_ui, this);
    QVERIFY(m_transport);
    TrayIcon::SetAvailableOverride(false);
    InstallProfitCalculator();
    InstallProfitSaleOptions();
}

void TestBulkCommands::init()
{
    // Clears the INI settings store at user scope, then clears the program's home folder, so no
    // state carries over from an earlier test.
    QSettings store(QSettings::IniFormat, QSettings::UserScope, u"Morvask"_s, u"Hollin"_s);
    store.clear();
    store.sync();
    const QDir home(m_dir.filePath(u"home"_s));
    for (const QString& f : home.entryList(QDir::Files))
        QFile::remove(home.filePath(f));
    // Fixes the locale so money and dates render as the string comparisons expect, such as the "$"
    // prefix of a high bid.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    ResetSettings();
    ResetSignInState();
    DialogSeam::Clear();
    m_clock.Set(kNow);
}

void TestBulkCommands::cleanup()
{
    m_window.reset();
    // Removes the printer hook that reportOfTheGridAsShown installs, so later tests print
    // normally.
    SetPrinterSetup({});
}

void TestBulkCommands::cleanupTestCase()
{
    m_window.reset();
    FinishWindowTest();
}

// The window on a file holding the first listing of the scenario, refreshed at start-up.
void TestBulkCommands::Start(const QString& scenario)
{
    QString error;
    // The scenario text also fixes which listings exist. A parse failure reports the simulator's
    // error message.
    QVERIFY2(m_sim.LoadScenario(scenario.toUtf8(), &error), qPrintable(error));
    const QString path = ProgramFile(u"Auctions.dat"_s);
    {
        Auctions list;
        Auction first;
        // Only the scenario's first item goes into the file. Each test then relies on the window
        // holding exactly that one listing at start-up.
        first.SetNumber(m_sim.Items().first());
        first.SetAuctionSite(1);
        list.AddLoaded(first);
        QVERIFY(list.Save(path));
        // Saving on discard is off, so the list going out of scope at the end of the block does
        // not touch the file that Save just wrote.
        list.SetSaveOnDiscard(false);
    }
    // Points the window at the file just written, so FormLoad opens it.
    SaveSetting(u"Files"_s, u"LastFile"_s, path);
    // Listings added here need no sale options.
    SaveSetting(u"AskToTrackProfit"_s, u"Value"_s, u"False"_s);
    m_window = std::make_unique<frmAuctions>();
    m_window->SetEndAction([] {});
    QVERIFY(m_window->FormLoad());
    m_window->ShowAsStored();
}

// Reads the number column of the rows the grid shows, in their displayed order. Filtering and
// sorting change the result, but the stored list does not.
QStringList TestBulkCommands::GridNumbers() const
{
    QStringList numbers;
    for (const GridRow& row : m_window->Parts().Grid->ShownRows())
        numbers << row.Text[GridColumn::Number];
    return numbers;
}

void TestBulkCommands::massAddFromTheActionMenu()
{
    Start(uR"({"now": "2004-02-09 12:00:00", "listings": [
        {"item": "4900000001", "title": "Tracked lamp", "seller": "sam_seller", "price": "5", "bids": 1,
         "highBidder": "joe", "endsInSecs": 86400},
        {"item": "4900000002", "title": "New chair", "seller": "sam_seller", "price": "7", "bids": 2,
         "highBidder": "joe", "endsInSecs": 86400},
        {"item": "4900000003", "title": "New table", "seller": "sam_seller", "price": "9", "bids": 3,
         "highBidder": "joe", "endsInSecs": 86400}]})"_s);
    // The seller has three listings, and one is already in the file, so the Mass Add search below
    // should offer 3 - 1 = 2 new items.
    QCOMPARE(GridNumbers(), QStringList{u"4900000001"_s});
    QVERIFY(m_window->RefreshTimerEnabled());
    QSignalSpy alerts(m_window.get(), &frmAuctions::AlertRaised);

    bool timerOffMeanwhile = false;
    // Runs when the window opens the Mass Add dialog. It records whether the refresh timer was off
    // at that moment, searches by seller ID and presses OK. The dialog's result goes back to the
    // window.
    DialogSeam::QueueDialogHandler(u"frmMassAddEbay"_s, [&](QDialog& dialog) {
        timerOffMeanwhile = !m_window->RefreshTimerEnabled();
        dialog.findChild<QRadioButton*>(u"optSellerID"_s)->click();
        dialog.findChild<QLineEdit*>(u"txtID"_s)->setText(u"sam_seller"_s);
        dialog.findChild<QPushButton*>(u"cmdOK"_s)->click();
        return dialog.result();
    });
    // These answers are used in order. Yes accepts the "items found" question and Ok closes the
    // "finished loading" message. The checks on AskedBoxes below show that no other box was asked.
    DialogSeam::QueueAnswer(UiHooks::Answer::Yes);
    DialogSeam::QueueAnswer(UiHooks::Answer::Ok);
    QVERIFY(Action(u"mnuActionMassAddEbay"_s)->isEnabled());
    // The command runs from the event loop, as after a menu click.
    Action(u"mnuActionMassAddEbay"_s)->trigger();
    // Delivers only the queued method calls posted to the window. The command and all its dialogs
    // therefore finish before the checks that follow.
    QCoreApplication::sendPostedEvents(m_window.get(), QEvent::MetaCall);

    QCOMPARE(DialogSeam::AnsweredDialogs(), QStringList{u"frmMassAddEbay"_s});
    const QList<DialogSeam::Asked> asked = DialogSeam::AskedBoxes();
    QCOMPARE(asked.size(), 2);
    QCOMPARE(asked[0].Text, u"2 eBay items found. Do you wish to add these auctions?"_s);
    QCOMPARE(asked[1].Text, u"Finished loading auctions!"_s);
    QCOMPARE(GridNumbers(), (QStringList{u"4900000001"_s, u"4900000002"_s, u"4900000003"_s}));
    // Index 2 is the last row added, so the added rows follow the order in which they were found.
    QCOMPARE(m_window->Parts().Grid->ShownRows()[2].Text[GridColumn::Description].trimmed(), u"New table"_s);
    QVERIFY(timerOffMeanwhile);
    QVERIFY(m_window->RefreshTimerEnabled());
    // New listings are no changes to announce.
    QCOMPARE(alerts.count(), 0);
    // The loading flag must be cleared when the command ends, or later refreshes would treat the
    // window as still loading.
    QVERIFY(!ProgramFlags::LoadingAuctions);
    QVERIFY(Action(u"mnuActionRowDelete"_s)->isEnabled());
    VERIFY_LOG((QStringList{u"Opening Mass Add eBay form"_s, u"Displaying Mass Add screen"_s,
                            u"Done adding auctions"_s, u"Closing Mass Add screen"_s}));

    // Reads the file back from disk to show that the command saved the three listings, not only
    // showed them.
    Auctions saved;
    saved.SetSaveOnDiscard(false);
    QVERIFY(saved.Load(ProgramFile(u"Auctions.dat"_s)));
    QCOMPARE(saved.Count(), 3);
}

void TestBulkCommands::reportOfTheGridAsShown()
{
    // The ended listing (endsInSecs -60) checks the open-only filter. The pound listing carries a
    // dollar price of 36.00 beside its 20.00, and it must still sort above the 3.00 listing.
    Start(uR"({"now": "2004-02-09 12:00:00", "listings": [
        {"item": "5100000001", "title": "Running cheap", "price": "3", "bids": 1, "highBidder": "joe",
         "endsInSecs": 86400},
        {"item": "5100000002", "title": "Ended", "price": "8", "bids": 4, "highBidder": "joe", "endsInSecs": -60},
        {"item": "5100000003", "title": "Running dear", "price": "20", "currency": "GBP", "usdPrice": "36.00", "bids": 2,
         "highBidder": "joe", "endsInSecs": 7200}]})"_s);
    // Answers the one box the adds may raise. Clear below drops it if it goes unused.
    DialogSeam::QueueAnswer(UiHooks::Answer::Ok);
    for (const QString& item : {u"5100000002"_s, u"5100000003"_s}) {
        m_window->findChild<QLineEdit*>(u"txtItemNumber"_s)->setText(item);
        m_window->Parts().AddBox->cmdAddAuction_Click();
    }
    // Only the open listings, the dearest first.
    m_window->findChild<QRadioButton*>(u"optShowOpen"_s)->click();
    // Sorting the same column a second time reverses the first sort, which leaves the dearest high
    // bid on top, as the next comparison confirms.
    m_window->Parts().Grid->SortByColumn(GridColumn::HighBid);
    m_window->Parts().Grid->SortByColumn(GridColumn::HighBid);
    QCOMPARE(GridNumbers(), (QStringList{u"5100000003"_s, u"5100000001"_s}));
    // Drops the answers, asks and file choices that the set-up left behind. The AskedFiles size
    // and AskedBoxes().last() checks below then see only the print commands.
    DialogSeam::Clear();

    // Print to PDF: the name chosen gets its ".pdf".
    const QString pdf = ProgramFile(u"report"_s);
    // The name is given without an extension. The report appends ".pdf", as the confirmation text
    // checks.
    DialogSeam::QueueFileName(pdf);
    DialogSeam::QueueAnswer(UiHooks::Answer::Ok);
    Action(u"mnuFilePrintPdf"_s)->trigger();
    QCoreApplication::sendPostedEvents(m_window.get(), QEvent::MetaCall);
    QCOMPARE(DialogSeam::AskedFiles().size(), 1);
    QVERIFY(DialogSeam::AskedFiles()[0].Save);
    QCOMPARE(DialogSeam::AskedBoxes().last().Text, u"Report saved as "_s + pdf + u".pdf"_s);
    // Reads the text back through pdftotext. The header, the row order, the missing ended listing
    // and the page footer are all checked on the printed text itself.
    const QString text = PdfText(pdf + u".pdf"_s);
    QVERIFY2(text.contains(u"MORVASK REPORT - Auctions.dat (open items only)"_s), qPrintable(text));
    const qsizetype dear = text.indexOf(u"5100000003"_s);
    const qsizetype cheap = text.indexOf(u"5100000001"_s);
    // The number of the dear listing must come before that of the cheap one, so the report keeps
    // the grid's sort order. A negative index means a number was not found.
    QVERIFY(dear > 0 && cheap > dear);
    QVERIFY(!text.contains(u"5100000002"_s));
    // Compares against the high bid text exactly as the grid formats it for the top row.
    QVERIFY(text.contains(m_window->Parts().Grid->ShownRows()[0].Text[GridColumn::HighBid]));
    QVERIFY(text.contains(u"Page 1"_s));

    // File > Print on a printer that writes PDF.
    const QString printed = ProgramFile(u"printed.pdf"_s);
    // Turns the printer the command uses into a PDF writer at the given path, so the test can read
    // back what was printed without a real device.
    SetPrinterSetup([&printed](QPrinter& printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(printed);
        return QString();
    });
    DialogSeam::QueueAnswer(UiHooks::Answer::Ok);
    Action(u"mnuFilePrint"_s)->trigger();
    QCoreApplication::sendPostedEvents(m_window.get(), QEvent::MetaCall);
    QCOMPARE(DialogSeam::AskedBoxes().last().Title, u"Print Confirmation"_s);
    QCOMPARE(DialogSeam::AskedBoxes().last().Text, u"Report sent to printer"_s);
    QVERIFY(PdfText(printed).contains(u"Running dear"_s));
    // The two identical log lines come one from Print to PDF and one from Print.
    VERIFY_LOG((QStringList{u"Printing out auctions..."_s, u"Printing out auctions..."_s}));
}

QTEST_MAIN(TestBulkCommands)
#include "tst_bulkcommands.moc"
