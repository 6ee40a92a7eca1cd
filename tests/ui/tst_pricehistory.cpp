// The Price History window: its chart drawn offscreen and read back by pixels on the light and the dark
// theme, the words that describe it, the histogram of similar listings, the exports, the main window's
// command, and the bid dialog's line of similar listings.

#include "EbaySim.h"
#include "core/Auctions.h"
#include "core/Clock.h"
#include "core/PrivateFiles.h"
#include "core/ProgramFlags.h"
#include "core/Settings.h"
#include "history/HistoryCsv.h"
#include "history/HistoryRecorder.h"
#include "history/HistoryStore.h"
#include "support/AccessibleNames.h"
#include "support/RecordingSounds.h"
#include "support/SimListings.h"
#include "support/TestSupport.h"
#include "support/WindowTest.h"
#include "ui/AddAuctionBox.h"
#include "ui/AuctionGridView.h"
#include "ui/AuctionsDocument.h"
#include "ui/GridController.h"
#include "ui/DialogSeam.h"
#include "ui/frmBidEntry.h"
#include "ui/frmPriceHistory.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QMenu>
#include <QPushButton>
#include <QScatterSeries>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QValueAxis>

using namespace Qt::Literals::StringLiterals;

namespace {

// Builds price histories on disk for one tracked listing and for ended similar listings, then
// opens the Price History window on them and checks what it shows. KeepHistories writes readings
// made by Reading through HistoryStore, and Input points the window at both history files. Each
// test reads the window back in one of three ways: as pixels of the grabbed chart view mapped
// through Pixel, as label and accessibility texts, or as exported files. init wipes settings,
// files in the home folder and queued dialog answers before every test, and cleanup restores the
// palette a dark-theme row replaced. The main-window and bid-dialog tests reach the same histories
// through frmAuctions and frmBidEntry.
const DateTime kNow = DateTime::FromParts(2004, 2, 9, 12, 0, 0);
const DateTime kEnds = kNow.AddDays(2);
const QString kItem = u"3011111111"_s;
const QString kOther = u"3022222222"_s;

// One observation of a listing as it would be recorded. Seller, high bidder, end time (kEnds) and
// a quantity of 1 are fixed, so readings differ only in number, title, time, price, bids, status
// and currency.
ListingObservation Reading(const QString& number, const QString& title, const DateTime& at, const char* price,
                           int bids, const char* status = "ACTIVE", const char* currency = "USD")
{
    ListingObservation o;
    o.Number = number;
    o.Title = title;
    o.Seller = u"sam_seller"_s;
    o.EndTime = kEnds.ToText();
    o.EbayTime = at;
    o.Price = M(price);
    o.Currency = QString::fromLatin1(currency);
    o.Bids = bids;
    o.HighBidder = u"joe_bidder"_s;
    o.Quantity = 1;
    o.Status = QString::fromLatin1(status);
    return o;
}

// How far apart two colours are, channel by channel.
int Distance(const QColor& a, const QColor& b)
{
    // Sum of the absolute red, green and blue differences, from 0 for equal colours to 765 for
    // black against white.
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
}

// Whether a pixel of the colour lies within reach of a point.
bool ColourNear(const QImage& image, QPoint at, const QColor& colour, int reachX = 2, int reachY = 2)
{
    // Scans a box of (2 * reachX + 1) by (2 * reachY + 1) pixels centred on the point, skipping
    // pixels off the image. It accepts the first pixel within a distance of 60, a tolerance that
    // lets antialiased edges count.
    for (int dx = -reachX; dx <= reachX; ++dx) {
        for (int dy = -reachY; dy <= reachY; ++dy) {
            const QPoint p = at + QPoint(dx, dy);
            if (image.rect().contains(p) && Distance(image.pixelColor(p), colour) <= 60)
                return true;
        }
    }
    return false;
}

// Where a value of a series lands in the chart view's viewport.
QPoint Pixel(QChartView* view, QAbstractSeries* series, QPointF value)
{
    // Three mappings: mapToPosition turns the value into chart coordinates on that series' axes,
    // mapToScene lifts them to the scene, and mapFromScene gives viewport coordinates, the same
    // ones the grabbed viewport image uses.
    QChart* chart = view->chart();
    const QPointF scene = chart->mapToScene(chart->mapToPosition(value, series));
    return view->mapFromScene(scene);
}

// Only the window, text, base and button roles are replaced. Set on the application, it leads the
// window to dark chart colours, which chartDrawnWithLineAndMarks checks through Colors().Dark.
QPalette DarkPalette()
{
    QPalette p;
    p.setColor(QPalette::Window, QColor(0x20, 0x20, 0x24));
    p.setColor(QPalette::WindowText, QColor(0xE8, 0xE8, 0xE8));
    p.setColor(QPalette::Base, QColor(0x18, 0x18, 0x1C));
    p.setColor(QPalette::Text, QColor(0xE8, 0xE8, 0xE8));
    p.setColor(QPalette::Button, QColor(0x30, 0x30, 0x34));
    p.setColor(QPalette::ButtonText, QColor(0xE8, 0xE8, 0xE8));
    return p;
}

// Bid dialog host over an in-memory list: refreshes report success without doing anything and the
// time difference is zero, so the dialog works only from what the test put in list.
class Host : public BidEntryHost
{
public:
    Auctions* BidList() override { return &list; }
    bool RefreshListing(Auction&) override { return true; }
    void RefreshGridRow(const QString&) override {}
    float TimeDifferential() override { return 0; }
    Auctions list;
};

} // namespace

class tst_PriceHistory : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void chartDrawnWithLineAndMarks_data();
    void chartDrawnWithLineAndMarks();
    void chartDescribedInWords();
    void similarListingsHistogram();
    void exportsPngAndCsv();
    void openedFromTheMainWindow();
    void bidDialogShowsWhatSimilarListingsSoldFor();

private:
    // Every file sits under the temporary directory's home folder, which init empties before each
    // test.
    QString AuctionsFile() const { return m_dir.filePath(u"home/Auctions.dat"_s); }
    // The history file kept beside the auctions file; OtherHistory is the one beside a second
    // auctions file and holds the similar listings.
    QString HistoryFile() const { return HistoryStore::PathFor(AuctionsFile()); }
    QString OtherHistory() const { return HistoryStore::PathFor(m_dir.filePath(u"home/Cameras.dat"_s)); }
    // Three readings of the listing (two new bids) and similar listings sold in another history.
    void KeepHistories();
    PriceHistoryInput Input(bool withSnipe = true) const;

    QTemporaryDir m_dir;
    EbaySim m_sim;
    TestClock m_clock{kNow};
    UiHooks m_ui;
    RecordingSounds m_sounds;
    HttpTransport* m_transport = nullptr;
    // The application palette as it was at start, put back after each test.
    QPalette m_palette;
};

void tst_PriceHistory::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Returns null when the window test cannot be prepared, which the next line checks.
    m_transport = PrepareWindowTest(m_dir, m_sim, m_clock, m_ui, this);
    QVERIFY(m_transport);
    SetSounds(&m_sounds);
    TrayIcon::SetAvailableOverride(false);
    m_palette = QApplication::palette();
}

void tst_PriceHistory::init()
{
    // Settings under this organisation and application name are cleared so no test sees another's
    // saved choices.
    QSettings store(QSettings::IniFormat, QSettings::UserScope, u"Morvask"_s, u"Hollin"_s);
    store.clear();
    store.sync();
    // Removes history, auction and export files an earlier test wrote.
    const QDir home(m_dir.filePath(u"home"_s));
    for (const QString& f : home.entryList(QDir::Files))
        QFile::remove(home.filePath(f));
    // The C locale fixes how numbers and dates read in the compared texts.
    QLocale::setDefault(QLocale::c());
    ResetSettings();
    DialogSeam::Clear();
    m_clock.Set(kNow);
    // The simulated site starts at the same moment as the test clock.
    QVERIFY(m_sim.LoadScenario("{\"now\": \"2004-02-09 12:00:00\"}"));
    ProgramFlags::StartingUp = false;
    ProgramFlags::LoadingAuctions = false;
}

void tst_PriceHistory::cleanup()
{
    // Undoes the dark palette of the dark-theme row so later tests draw on the starting one.
    QApplication::setPalette(m_palette);
    History::RecordFor(QString());
}

void tst_PriceHistory::cleanupTestCase()
{
    FinishWindowTest();
}

// Readings at kNow, three hours later and twenty hours later carry 3, 4 and 6 bids, so the second
// and third bring new bids and the first does not. The other history gets five ended dollar sales
// and one ended pound sale whose title alone holds "boxed". Both files are remembered so the
// window's similar search finds them.
void tst_PriceHistory::KeepHistories()
{
    HistoryStore own(HistoryFile());
    QVERIFY(own.Open());
    const QString title = u"Nikon D750 camera body"_s;
    QCOMPARE(own.Record(Reading(kItem, title, kNow, "450.00", 3)), HistoryStore::Outcome::Recorded);
    QCOMPARE(own.Record(Reading(kItem, title, kNow.AddSecs(3 * 3600), "470.00", 4)), HistoryStore::Outcome::Recorded);
    QCOMPARE(own.Record(Reading(kItem, title, kNow.AddSecs(20 * 3600), "510.00", 6)), HistoryStore::Outcome::Recorded);
    HistoryStore other(OtherHistory());
    QVERIFY(other.Open());
    // Five ascending prices so the lowest, the quartiles, the median and the highest each land on
    // a distinct known figure.
    const char* prices[] = {"480.00", "505.00", "520.00", "560.00", "610.00"};
    for (int i = 0; i < 5; ++i)
        QCOMPARE(other.Record(Reading(QString::number(4000 + i), u"Nikon D750 body"_s, kNow, prices[i], 5, "ENDED")),
                 HistoryStore::Outcome::Recorded);
    QCOMPARE(other.Record(Reading(u"4100"_s, u"Nikon D750 body, boxed"_s, kNow, "300.00", 2, "ENDED", "GBP")),
             HistoryStore::Outcome::Recorded);
    HistoryFiles::Remember(HistoryFile());
    HistoryFiles::Remember(OtherHistory());
}

// The tracked listing in dollars, with a pending snipe of 600.00 ten seconds before the end unless
// withSnipe is false. Both histories are searched, and eBay time is kNow plus 24 hours, four hours
// after the last reading.
PriceHistoryInput tst_PriceHistory::Input(bool withSnipe) const
{
    PriceHistoryInput in;
    in.Number = kItem;
    in.Title = u"Nikon D750 camera body"_s;
    in.Currency = u"USD"_s;
    if (withSnipe)
        in.Snipe = PendingSnipe{M("600.00"), kEnds.AddSecs(-10)};
    in.HistoryFile = HistoryFile();
    in.Histories = {HistoryFile(), OtherHistory()};
    in.EbayNow = kNow.AddSecs(24 * 3600);
    return in;
}

void tst_PriceHistory::chartDrawnWithLineAndMarks_data()
{
    QTest::addColumn<bool>("dark");
    QTest::newRow("light theme") << false;
    QTest::newRow("dark theme") << true;
}

void tst_PriceHistory::chartDrawnWithLineAndMarks()
{
    QFETCH(bool, dark);
    KeepHistories();
    if (dark)
        QApplication::setPalette(DarkPalette());
    frmPriceHistory window(Input());
    window.resize(900, 820);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QChartView* view = window.PriceView();
    // Grabbed once after the window is exposed; every pixel check below reads this image.
    const QImage image = view->viewport()->grab().toImage();
    const ChartColors& colours = window.Colors();
    QCOMPARE(colours.Dark, dark);
    const QList<QAbstractSeries*> series = view->chart()->series();
    // Used below in this order: price line, new-bid marks, snipe line.
    QCOMPARE(series.size(), 3);

    // The step line: each price holds until the next reading, and on to the end of the axis.
    const PriceChart& chart = window.Chart();
    const QList<QPointF>& line = chart.Price;
    // Six points for three readings fit a step line with a start and an end per price: 450.00 up
    // to the second reading, 470.00 up to the third, 510.00 on to the axis end.
    QCOMPARE(line.size(), 6);
    for (qsizetype i = 0; i + 1 < line.size(); ++i) {
        // Vertical risers are skipped; only horizontal runs are sampled, at their middle, away
        // from the marks at their ends.
        if (line[i].y() != line[i + 1].y())
            continue;
        const QPointF middle((line[i].x() + line[i + 1].x()) / 2, line[i].y());
        QVERIFY2(ColourNear(image, Pixel(view, series[0], middle), colours.Price),
                 qPrintable(u"no price line at "_s + QString::number(middle.x())));
    }
    // A mark at each of the two new bids, in its own colour, and none at the first reading.
    QCOMPARE(chart.NewBids.size(), 2);
    for (const QPointF& mark : chart.NewBids)
        QVERIFY(ColourNear(image, Pixel(view, series[1], mark), colours.NewBid, 1, 1));
    // The first reading brought no new bid, so no pixel within one of its point may have the mark
    // colour.
    QVERIFY(!ColourNear(image, Pixel(view, series[1], line.first()), colours.NewBid, 1, 1));
    // The snipe's amount, dashed, up to its moment.
    const QPointF snipe(chart.Snipe[1].x() / 2, 600.0);
    QVERIFY(ColourNear(image, Pixel(view, series[2], snipe), colours.Snipe, 8, 1));

    // The plot reads on its theme: empty plot area dark on the dark theme, light on the light one, and the
    // line stands out from it.
    auto* prices = qobject_cast<QValueAxis*>(view->chart()->axes(Qt::Vertical).first());
    // A price two and a half tick steps above the axis minimum, halfway between two grid lines so
    // the sample misses them. For example, an axis from 400 to 650 with 6 ticks has steps of 50
    // and gives 525.
    const double between = prices->min() + (prices->max() - prices->min()) * 2.5 / (prices->tickCount() - 1);
    const QColor empty = image.pixelColor(Pixel(view, series[0], QPointF(chart.XMax * 0.3, between)));
    QVERIFY2(dark ? empty.lightness() < 90 : empty.lightness() > 200, qPrintable(empty.name()));
    // A distance over 150 from the plot's background keeps the price line and the marks visible on
    // either theme.
    QVERIFY(Distance(empty, colours.Price) > 150);
    QVERIFY(Distance(empty, colours.NewBid) > 150);
}

void tst_PriceHistory::chartDescribedInWords()
{
    KeepHistories();
    frmPriceHistory window(Input());
    // Readings run from kNow to twenty hours later, two of the three brought new bids, and the
    // snipe sits at kEnds minus ten seconds.
    const QString summary =
        u"Item 3011111111 (Nikon D750 camera body): 3 readings from 2004-02-09 12:00:00 to 2004-02-10 08:00:00 "
        u"eBay time; the price went from 450.00 to 510.00 USD, lowest 450.00, highest 510.00; 2 new bids. Your "
        u"pending snipe: 600.00 USD at 2004-02-11 11:59:50 eBay time."_s;
    QCOMPARE(window.Chart().Summary, summary);
    QCOMPARE(window.findChild<QLabel*>(u"lblPriceSummary"_s)->text(), summary);
    // The chart's accessible description carries the same words as the visible summary label.
    QAccessibleInterface* chart = QAccessible::queryAccessibleInterface(window.PriceView());
    QCOMPARE(chart->text(QAccessible::Name), u"Price history chart"_s);
    QCOMPARE(chart->text(QAccessible::Description), summary);
    // Tab focus lets keyboard users reach the chart view and its description.
    QVERIFY(window.PriceView()->focusPolicy() & Qt::TabFocus);
    const QStringList problems = AccessibleNames::Problems(&window);
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
    // Titles are shown as written, never as markup.
    for (QLabel* label : {window.findChild<QLabel*>(u"lblListing"_s), window.findChild<QLabel*>(u"lblPriceSummary"_s),
                          window.findChild<QLabel*>(u"lblSimilarSummary"_s)})
        QCOMPARE(label->textFormat(), Qt::PlainText);

    // A listing with no readings kept yet says so.
    PriceHistoryInput none = Input(false);
    none.Number = u"3099999999"_s;
    frmPriceHistory empty(none);
    QCOMPARE(empty.Chart().Summary,
             u"Item 3099999999 (Nikon D750 camera body): no price history has been kept for this listing yet."_s);
    QVERIFY(!empty.findChild<QPushButton*>(u"cmdExportCsv"_s)->isEnabled());
}

void tst_PriceHistory::similarListingsHistogram()
{
    KeepHistories();
    frmPriceHistory window(Input());
    // The five sold in dollars, figures first; the one sold in pounds after.
    QCOMPARE(window.findChild<QLabel*>(u"lblSimilarSummary"_s)->text(),
             u"5 similar listings sold for USD: lowest 480.00, lower quartile 505.00, median 520.00, upper "
             u"quartile 560.00, highest 610.00. 1 similar listing sold for GBP: 300.00."_s);
    // The similar-listings chart holds a bar series as its first series.
    auto* bars = qobject_cast<QBarSeries*>(window.SimilarView()->chart()->series().first());
    QVERIFY(bars);
    QList<int> counts;
    // Reads the first bar set's values as whole counts: four bins holding 1, 2, 1 and 1, five in
    // all, as many as the dollar sales.
    for (int i = 0; i < bars->barSets().first()->count(); ++i)
        counts << int(bars->barSets().first()->at(i));
    QCOMPARE(counts, (QList<int>{1, 2, 1, 1}));
    QCOMPARE(QAccessible::queryAccessibleInterface(window.SimilarView())->text(QAccessible::Description),
             window.findChild<QLabel*>(u"lblSimilarSummary"_s)->text());

    // Other words, another search.
    window.findChild<QLineEdit*>(u"txtSimilarWords"_s)->setText(u"boxed"_s);
    window.findChild<QPushButton*>(u"cmdSearch"_s)->click();
    QCOMPARE(window.findChild<QLabel*>(u"lblSimilarSummary"_s)->text(),
             u"1 similar listing sold for GBP: 300.00."_s);
    window.findChild<QLineEdit*>(u"txtSimilarWords"_s)->setText(u"tripod"_s);
    // Calling the slot directly runs the same search as clicking the button.
    window.cmdSearch_Click();
    QCOMPARE(window.findChild<QLabel*>(u"lblSimilarSummary"_s)->text(),
             u"No similar listing you tracked has sold yet."_s);
}

void tst_PriceHistory::exportsPngAndCsv()
{
    KeepHistories();
    frmPriceHistory window(Input());
    window.resize(900, 820);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QString png = m_dir.filePath(u"home/chart.png"_s);
    const QString csv = m_dir.filePath(u"home/chart.csv"_s);
    // Each queued name answers the next file dialog in turn: the PNG export asks first, the CSV
    // export second.
    DialogSeam::QueueFileName(png);
    window.findChild<QPushButton*>(u"cmdExportPng"_s)->click();
    DialogSeam::QueueFileName(csv);
    window.findChild<QPushButton*>(u"cmdExportCsv"_s)->click();

    const QImage exported(png);
    QVERIFY(!exported.isNull());
    // The image is in device pixels, so on a scaled screen both sides are the view's size times
    // the ratio.
    QCOMPARE(exported.size(), window.PriceView()->size() * window.PriceView()->devicePixelRatioF());
    QFile file(csv);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The CSV holds exactly what HistoryCsv writes for the window's points, three here, one per
    // reading.
    QCOMPARE(QString::fromUtf8(file.readAll()), HistoryCsv::Points(window.Points()));
    QCOMPARE(window.Points().size(), 3);
    // Neither export may carry any permission bit from PrivateFiles::kOthers.
    for (const QString& path : {png, csv})
        QCOMPARE(QFile::permissions(path) & PrivateFiles::kOthers, QFileDevice::Permissions());
    // The captions, in the order asked, tell the two export dialogs apart.
    QCOMPARE(DialogSeam::AskedFiles().size(), 2);
    QCOMPARE(DialogSeam::AskedFiles()[0].Caption, u"Export Price Chart"_s);
    QCOMPARE(DialogSeam::AskedFiles()[1].Caption, u"Export Price History"_s);
}

void tst_PriceHistory::openedFromTheMainWindow()
{
    // The window keeps the history of the file it holds: an add and a row update with a new bid between.
    SimListing l = SimRunningAuction(kItem, u"Brass telescope"_s, M("30.00"), kNow, kEnds);
    m_sim.SetListing(l);
    SaveSetting(u"Preference"_s, u"FastLoad"_s, u"True"_s);
    SaveSetting(u"AskToTrackProfit"_s, u"Value"_s, u"False"_s);
    auto window = std::make_unique<frmAuctions>();
    window->SetEndAction([] {});
    QVERIFY(window->FormLoad());
    window->ShowAsStored();
    window->findChild<QLineEdit*>(u"txtItemNumber"_s)->setText(kItem);
    window->Parts().AddBox->cmdAddAuction_Click();
    // The clock and the simulated site advance together, so the update is read at kNow plus 600
    // seconds.
    m_clock.AdvanceSecs(600);
    m_sim.AdvanceSecs(600);
    l.price = M("32.50");
    l.bids = 4;
    l.highBidder = u"ann_bidder"_s;
    m_sim.SetListing(l);
    AuctionGridView* grid = window->Parts().Grid->View();
    // A selected row, once EnableDisableRowOptions runs, enables the row commands. The update then
    // reads the new price, four bids and the new high bidder.
    grid->setCurrentCell(0, 2);
    grid->selectRow(0);
    window->EnableDisableRowOptions();
    window->findChild<QAction*>(u"mnuActionRowUpdate"_s)->trigger();
    QCOMPARE(window->Parts().Document->List()->Item(kItem)->CurrentPrice(), M("32.50"));

    QAction* command = window->findChild<QAction*>(u"mnuActionPriceHistory"_s);
    QVERIFY(command);
    QCOMPARE(command->text(), u"P&rice History..."_s);
    QVERIFY(command->isEnabled());
    QVERIFY(window->findChild<QMenu*>(u"mnuAction"_s)->actions().contains(command)); // also its pop-up
    auto* button = window->findChild<QToolButton*>(u"PriceHistory"_s);
    QVERIFY(button);
    // The tool button carries the same action, so it follows the menu command's enabled state.
    QCOMPARE(button->defaultAction(), command);

    QList<HistoryPoint> shown;
    bool timerStopped = false;
    // Runs when the frmPriceHistory dialog is shown. It notes whether the main window's refresh
    // timer was off at that moment, copies the dialog's points and answers Accepted.
    DialogSeam::QueueDialogHandler(u"frmPriceHistory"_s, [&](QDialog& d) {
        timerStopped = !window->RefreshTimerEnabled();
        shown = static_cast<frmPriceHistory&>(d).Points();
        return int(QDialog::Accepted);
    });
    command->trigger();
    // Delivers the meta-calls posted to the main window, so a command handled through a queued
    // call has run before the checks.
    QCoreApplication::sendPostedEvents(window.get(), QEvent::MetaCall);
    QVERIFY(timerStopped);
    // Two points: one from the add, one from the row update with its new bid.
    QCOMPARE(shown.size(), 2);
    QCOMPARE(shown[0].Price, M("30.00"));
    QCOMPARE(shown[1].Price, M("32.50"));
    QCOMPARE(shown[1].HighBidder, u"ann_bidder"_s);
    QCOMPARE(shown[1].EbayTime, kNow.AddSecs(600));

    // With no row selected or current, the command must turn disabled.
    grid->clearSelection();
    grid->setCurrentItem(nullptr);
    window->EnableDisableRowOptions();
    QVERIFY(!command->isEnabled());
    window.reset();
}

void tst_PriceHistory::bidDialogShowsWhatSimilarListingsSoldFor()
{
    KeepHistories();
    Host host;
    // A dollar listing whose description holds markup, with a minimum bid of 515.00.
    Auction a;
    a.SetNumber(kItem);
    a.SetDescription(u"<b>Nikon</b> D750 camera body"_s);
    a.SetAuctionCurrency(u"USD"_s);
    a.SetMinimumBid(M("515.00"));
    a.SetEndTime(kEnds.ToText());
    a.SetTimeRemaining(u"2 days"_s);
    a.SetQuantity(1);
    host.list.AddLoaded(a);
    frmBidEntry dialog(host, kItem);
    QVERIFY(dialog.Form_Load());
    auto* line = dialog.findChild<QLabel*>(u"lblSimilar"_s);
    QVERIFY(line);
    // The median of the five dollar sales is 520.00 with n = 5, so the pound sale is left out for
    // a dollar listing.
    QCOMPARE(line->text(), u"Similar listings you tracked ended at: median 520.00 USD (n = 5)"_s);
    QVERIFY(!line->isHidden());
    // Every text of the dialog is plain text: a title with markup shows its markup.
    for (const char* name : {"lblHeading", "lblAuction", "lblEndTime", "lblMinimumBid", "lblCurrencyWarning",
                             "lblGroupWarning", "lblFiresAt", "lblSimilar"}) {
        auto* label = dialog.findChild<QLabel*>(QString::fromLatin1(name));
        QVERIFY2(label && label->textFormat() == Qt::PlainText, name);
    }
    // The markup shows as typed, because the label does not read rich text.
    QCOMPARE(dialog.findChild<QLabel*>(u"lblAuction"_s)->text(), u"Item 3011111111 - <b>Nikon</b> D750 camera body"_s);

    // A listing like nothing sold shows no line.
    host.list.Item(kItem)->SetDescription(u"Brass telescope"_s);
    frmBidEntry other(host, kItem);
    QVERIFY(other.Form_Load());
    QVERIFY(other.findChild<QLabel*>(u"lblSimilar"_s)->isHidden());
}

QTEST_MAIN(tst_PriceHistory)
#include "tst_pricehistory.moc"
