// The printed report: its layout followed line by line on a surface of known measures, and the real report
// written to PDF and read back with poppler's pdftotext.

#include "core/Auction.h"
#include "core/Auctions.h"
#include "core/Clock.h"
#include "core/ProgramFolder.h"
#include "core/Settings.h"
#include "core/UiHooks.h"
#include "support/TestSupport.h"
#include "ui/AuctionGrid.h"
#include "ui/PrintedReport.h"

#include <QApplication>
#include <QLocale>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {

// Checks the printed auction report by its layout and by real printed output. PrintedReport draws
// through a ReportSurface, and FakeSurface records each text and rule with its page, position,
// font size and weight while answering widths and line heights from fixed rules. This lets the
// header, the column places and the page breaks be compared with exact twip values computed from
// those rules. Content and Row build the rows printed, and title and dateLine test the static
// helpers alone. The last two tests print for real to PDF files, read them back with the poppler
// tools, and check through RecordingUi the message box and log line each command leaves.
const DateTime kPrinted = DateTime::FromParts(2004, 2, 9, 15, 5, 9);

// A page of 15000 x 11000 twips whose characters are 100 twips wide and whose lines are 20 twips per point.
class FakeSurface : public ReportSurface
{
public:
    // One drawn text: the page current when it was drawn, its left edge and top in twips, and the
    // font set at that time.
    struct Text
    {
        int page;
        double x, top;
        QString text;
        int points;
        bool bold;
    };
    // One rule with the page current when it was drawn and its two end points.
    struct Line
    {
        int page;
        double x1, y1, x2, y2;
    };
    double Width() const override { return 15000; }
    double Height() const override { return 11000; }
    void SetFont(int points, bool bold) override
    {
        m_points = points;
        m_bold = bold;
    }
    // Every character is 100 twips wide, so a ten-character text is 1000 twips.
    double TextWidth(const QString& text) const override { return 100.0 * text.size(); }
    // 20 twips per point: 8 points give 160, 10 give 200, 11 give 220.
    double LineHeight() const override { return 20.0 * m_points; }
    void DrawText(double x, double top, const QString& text) override
    {
        texts << Text{pages, x, top, text, m_points, m_bold};
    }
    void DrawLine(double x1, double y1, double x2, double y2) override
    {
        lines << Line{pages, x1, y1, x2, y2};
    }
    // Never refuses a page; pages starts at 1, so the first page exists before any call.
    bool NewPage() override
    {
        ++pages;
        return true;
    }
    // The first text equal to the one asked for, on any page when page is negative; null when none
    // matches.
    const Text* Find(const QString& text, int page = -1) const
    {
        for (const Text& t : texts)
            if (t.text == text && (page < 0 || t.page == page))
                return &t;
        return nullptr;
    }
    QList<Text> texts;
    QList<Line> lines;
    int pages = 1;

private:
    int m_points = 0;
    bool m_bold = false;
};

GridRow Row(int n)
{
    GridRow row;
    // Numbers 5000000000 + n, so each row can be found by its number. The description is padded
    // with blanks before and after, which the report must trim.
    row.Text[GridColumn::Number] = QString::number(5000000000LL + n);
    row.Text[GridColumn::Description] = u"     Item %1 "_s.arg(n);
    row.Text[GridColumn::HighBid] = u"$12.50"_s;
    row.Text[GridColumn::Bids] = u"3"_s;
    row.Text[GridColumn::Qty] = u"1"_s;
    row.Text[GridColumn::Profit] = u"N/A"_s;
    row.Text[GridColumn::MyProxy] = u"N/A"_s;
    row.Text[GridColumn::TimeRemaining] = u"2 days 3 hours +"_s;
    return row;
}

ReportContent Content(int rows)
{
    ReportContent c;
    c.AuctionsFile = u"/home/pat/Auctions1.dat"_s;
    c.Printed = kPrinted;
    for (int i = 1; i <= rows; ++i)
        c.Rows << Row(i);
    return c;
}

class RecordingUi : public UiHooks
{
public:
    // Records title, text and icon number, and answers Ok without showing anything.
    Answer MessageBox(const QString& title, const QString& text, Icon icon, Buttons) override
    {
        boxes << QStringList{title, text, QString::number(int(icon))};
        return Answer::Ok;
    }
    QList<QStringList> boxes;
};

QString Run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    // Empty when the program does not finish within 30 seconds or never starts; otherwise its
    // standard output.
    if (!p.waitForFinished(30000))
        return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

Auction Listing(int n, const QString& currency, const QString& remaining)
{
    Auction a;
    a.SetNumber(QString::number(6000000000LL + n));
    // Zero-padded to three digits, such as "Listing 007", as the pattern in pdfFollowsTheGrid
    // expects; bids cycle 0 to 6 through n % 7.
    a.SetDescription(u"Listing %1"_s.arg(n, 3, 10, QChar(u'0')));
    a.SetAuctionCurrency(currency);
    a.SetCurrentPrice(M("12.50"));
    a.SetBids(n % 7);
    a.SetQuantity(1);
    a.SetTimeRemaining(remaining);
    a.SetEndTime(u"2004-02-11 15:30:00"_s);
    return a;
}

} // namespace

class TestPrintedReport : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void header();
    void pages_data();
    void pages();
    void title_data();
    void title();
    void dateLine();
    void pdfFollowsTheGrid();
    void printCommandTellsTheOutcome();

private:
    QString PdfText(const QString& path) const;

    // The program folder for the run; ProgramFile names resolve inside it.
    QTemporaryDir m_home;
    RecordingUi m_ui;
    QString m_pdftotext;
};

void TestPrintedReport::initTestCase()
{
    QVERIFY(m_home.isValid());
    m_pdftotext = QStandardPaths::findExecutable(u"pdftotext"_s);
    // The PDF tests need this tool, so the whole run stops here without it.
    QVERIFY2(!m_pdftotext.isEmpty(), "pdftotext is missing: scripts/deps.sh installs poppler-utils");
}

void TestPrintedReport::init()
{
    SetProgramFolder(m_home.path());
    // US English fixes the day and month names of the date line; dateLine switches to German for
    // one check.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // A fresh recorder so each test sees only its own message boxes.
    m_ui = RecordingUi();
    SetUi(&m_ui);
}

void TestPrintedReport::cleanup()
{
    SetUi(nullptr);
    // An empty setup sends printing back to the default printer path.
    SetPrinterSetup({});
}

QString TestPrintedReport::PdfText(const QString& path) const
{
    // -layout keeps the columns' spacing on each line, and "-" sends the text to standard output.
    return Run(m_pdftotext, {u"-layout"_s, path, u"-"_s});
}

void TestPrintedReport::header()
{
    FakeSurface s;
    PrintedReport report(s);
    QCOMPARE(report.Print(Content(1)), 1);
    // m = 15000 / 17, about 882.35, and t = 11000 / 22 = 500, so the date's top is 750.
    const double w = 15000, m = w / 17.0, t = 11000 / 22.0;

    const FakeSurface::Text* date = s.Find(u"Monday, February 9, 2004 3:5:09 PM"_s);
    QVERIFY(date);
    // Right-aligned: the date's end, its left edge plus 100 twips per character, meets w - m.
    QCOMPARE(date->x + 100.0 * date->text.size(), w - m);
    QCOMPARE(date->top, 1.5 * t);
    QVERIFY(date->bold && date->points == 10);

    const FakeSurface::Text* title = s.Find(u"MORVASK REPORT - Auctions1.dat (all items)"_s);
    QVERIFY(title);
    // Centred: (15000 - 100 × length) / 2.
    QCOMPARE(title->x, (w - 100.0 * title->text.size()) / 2.0);
    // One 10-point line (200 twips) below the date, so 950.
    QCOMPARE(title->top, 1.5 * t + 200);
    QCOMPARE(title->points, 11);

    // Two rules from margin to margin: 20 twips into the heading line, 40 into the first row's.
    const double headings = 1.5 * t + 200 + 220 + 220;
    QCOMPARE(s.lines.size(), 2);
    // The first rule at 1410; the second at 1390 + 200 + 40 = 1630.
    QCOMPARE(s.lines[0].y1, headings + 20);
    QCOMPARE(s.lines[1].y1, headings + 200 + 40);
    for (const FakeSurface::Line& l : s.lines) {
        QCOMPARE(l.x1, m);
        QCOMPARE(l.x2, w - m);
        QCOMPARE(l.y2, l.y1);
    }
    // Column lefts as fractions of the page width, such as High Bid at 0.49 × 15000 = 7350; the
    // first column starts at the margin.
    const QList<QPair<QString, double>> columns{{u"Item #"_s, m},
                                                {u"Brief Description of Item"_s, 0.15 * w},
                                                {u"High Bid"_s, 0.49 * w},
                                                {u"Bids"_s, 0.564 * w},
                                                {u"Qty"_s, 0.61 * w},
                                                {u"Profit"_s, 0.682 * w},
                                                {u"My Proxy"_s, 0.7464 * w},
                                                {u"Time Remaining"_s, 0.831 * w}};
    for (const auto& [heading, x] : columns) {
        const FakeSurface::Text* h = s.Find(heading);
        QVERIFY2(h, qPrintable(heading));
        QCOMPARE(h->x, x);
        QCOMPARE(h->top, headings);
        QVERIFY(h->bold && h->points == 10);
    }
    // The row: the grid's texts at the same places, in 8 points; the description without the icon's blanks.
    const FakeSurface::Text* description = s.Find(u"Item 1"_s);
    QVERIFY(description);
    QCOMPARE(description->x, 0.15 * w);
    QCOMPARE(description->top, headings + 200);
    QVERIFY(!description->bold && description->points == 8);
    QCOMPARE(s.Find(u"5000000001"_s)->x, m);
    QCOMPARE(s.Find(u"2 days 3 hours +"_s)->x, 0.831 * w);
}

void TestPrintedReport::pages_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<QList<int>>("rowsPerPage");
    // 50 rows of 160 twips fill a page: the line after them starts at or below H - 3T + 20.
    QTest::newRow("empty grid: the header and the number") << 0 << QList<int>{0};
    QTest::newRow("one full page") << 50 << QList<int>{50};
    QTest::newRow("one more") << 51 << QList<int>{50, 1};
    QTest::newRow("three pages") << 120 << QList<int>{50, 50, 20};
}

void TestPrintedReport::pages()
{
    QFETCH(int, rows);
    QFETCH(QList<int>, rowsPerPage);
    FakeSurface s;
    PrintedReport report(s);
    // Print returns the number of pages, such as two for 51 rows.
    QCOMPARE(report.Print(Content(rows)), rowsPerPage.size());
    QCOMPARE(s.pages, rowsPerPage.size());

    // The same heading top as in header: 1390.
    const double headings = 750 + 200 + 220 + 220;
    const double firstRow = headings + 200;
    int n = 0;
    for (int page = 1; page <= rowsPerPage.size(); ++page) {
        QVERIFY(s.Find(u"MORVASK REPORT - Auctions1.dat (all items)"_s, page));
        for (int i = 0; i < rowsPerPage[page - 1]; ++i) {
            // n runs on across pages, so the numbers continue from one page to the next.
            const FakeSurface::Text* row = s.Find(QString::number(5000000000LL + ++n), page);
            QVERIFY2(row, qPrintable(u"row %1 on page %2"_s.arg(n).arg(page)));
            QCOMPARE(row->top, firstRow + 160.0 * i);
        }
        // Every page carries its number at the same place, the last one too.
        const FakeSurface::Text* number = s.Find(u"Page %1"_s.arg(page), page);
        QVERIFY2(number, qPrintable(u"Page %1"_s.arg(page)));
        QCOMPARE(number->x, 7500.0);
        // Every page's number sits at half the width, 7500, and at a top of 1590 + 160 × 51 =
        // 9750, however few rows that page holds.
        QCOMPARE(number->top, firstRow + 160.0 * 51);
    }
    // Every row was found on the page expected.
    QCOMPARE(n, rows);
}

void TestPrintedReport::title_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("filter");
    QTest::addColumn<QString>("title");
    // Filter 1 gives all items, 2 open items only, 3 closed items only. The name shown is the
    // path's last part, after a slash or a backslash.
    QTest::newRow("open items") << u"/home/pat/Auctions1.dat"_s << 2
                                << u"MORVASK REPORT - Auctions1.dat (open items only)"_s;
    QTest::newRow("closed items") << u"C:\\Morvask\\Old.dat"_s << 3
                                  << u"MORVASK REPORT - Old.dat (closed items only)"_s;
    QTest::newRow("a bare name") << u"Auctions2.dat"_s << 1
                                 << u"MORVASK REPORT - Auctions2.dat (all items)"_s;
    // With no file, the title drops both the name and its dash.
    QTest::newRow("no file") << QString() << 1 << u"MORVASK REPORT (all items)"_s;
}

void TestPrintedReport::title()
{
    QFETCH(QString, file);
    QFETCH(int, filter);
    QFETCH(QString, title);
    QCOMPARE(PrintedReport::Title(file, DisplayFilter(filter)), title);
}

void TestPrintedReport::dateLine()
{
    // The hour is on a 12-hour clock with minutes unpadded and seconds padded, so midnight reads
    // 12:0:00 AM.
    QCOMPARE(PrintedReport::DateLine(DateTime::FromParts(2004, 12, 24, 0, 0, 0)),
             u"Friday, December 24, 2004 12:0:00 AM"_s);
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // Day and month names follow the default locale, while the time keeps its AM/PM form.
    QCOMPARE(PrintedReport::DateLine(kPrinted), u"Montag, 9. Februar 2004 3:5:09 PM"_s);
}

// 130 listings, every tenth one ended and in pounds; the grid shows the open ones, newest number first.
void TestPrintedReport::pdfFollowsTheGrid()
{
    Auctions list;
    list.SetSaveOnDiscard(false);
    // The 13 listings numbered with a last digit of 0 are ended, leaving 117 open; those ending in
    // 5 are in pounds.
    for (int n = 1; n <= 130; ++n)
        list.AddLoaded(
            Listing(n, n % 10 == 5 ? u"GBP"_s : u"USD"_s, n % 10 == 0 ? u"Auction Ended"_s : u"1 hours"_s));
    // Sorted by number descending, so the open rows run from 6000000129 down.
    list.Sort(u"Number"_s, u"DESC"_s);
    ReportContent content;
    content.AuctionsFile = ProgramFile(u"Auctions7.dat"_s);
    content.Filter = DisplayFilter::Open;
    content.Printed = kPrinted;
    // Only open listings become rows, in the list's sorted order, with the texts the grid would
    // show.
    for (Auction& a : list)
        if (PassesFilter(a, DisplayFilter::Open))
            content.Rows << GridRowTexts(a, CurrentSettings());
    QCOMPARE(content.Rows.size(), 117);

    const QString path = ProgramFile(u"report.pdf"_s);
    QVERIFY(PrintReportToPdfCommand(content, path));
    // One confirmation naming the saved path, plus a log line.
    QCOMPARE(m_ui.boxes.size(), 1);
    QCOMPARE(m_ui.boxes[0], (QStringList{u"Print Confirmation"_s, u"Report saved as "_s + path,
                                         QString::number(int(UiHooks::Icon::Information))}));
    VERIFY_LOG(QStringList{u"Printing out auctions..."_s});

    // pdfinfo reports the page size; the first figure larger than the second means landscape.
    const QString info = Run(QStandardPaths::findExecutable(u"pdfinfo"_s), {path});
    const QRegularExpressionMatch size =
        QRegularExpression(u"Page size:\\s+([\\d.]+) x ([\\d.]+)"_s).match(info);
    QVERIFY2(size.hasMatch(), qPrintable(info));
    QVERIFY2(size.captured(1).toDouble() > size.captured(2).toDouble(), "landscape");

    // pdftotext separates pages with form feeds; blank pieces, such as the one after the last
    // feed, are dropped.
    QStringList pages = PdfText(path).split(u'\f');
    pages.removeIf([](const QString& p) { return p.trimmed().isEmpty(); });
    // At least three pages are expected for the 117 rows.
    QVERIFY2(pages.size() >= 3, qPrintable(QString::number(pages.size())));
    QStringList printed;
    // A row line: the listing number, its description and its high bid, written "GBP 12.50" in
    // pounds and "$12.50" in dollars.
    const QRegularExpression item(u"^\\s*(6\\d{9})\\s+(Listing \\d{3})\\s+(GBP \\S+|\\$\\S+)"_s,
                                  QRegularExpression::MultilineOption);
    for (qsizetype p = 0; p < pages.size(); ++p) {
        const QString& page = pages[p];
        QVERIFY2(page.contains(u"MORVASK REPORT - Auctions7.dat (open items only)"_s), qPrintable(page));
        QVERIFY(page.contains(u"Monday, February 9, 2004 3:5:09 PM"_s));
        const QRegularExpression headings(
            u"Item #\\s+Brief Description of Item\\s+High Bid\\s+Bids\\s+Qty\\s+"
            u"Profit\\s+My Proxy\\s+Time Remaining"_s);
        QVERIFY2(headings.match(page).hasMatch(), qPrintable(page.left(1500)));
        QVERIFY2(page.contains(u"Page %1"_s.arg(p + 1)), qPrintable(page));
        for (auto it = item.globalMatch(page); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            printed << m.captured(1);
            // Recovers n from the number to know which currency that row must show.
            const int n = int(m.captured(1).toLongLong() - 6000000000LL);
            QCOMPARE(m.captured(3), n % 10 == 5 ? u"GBP 12.50"_s : u"$12.50"_s);
        }
    }
    // The grid's rows in the grid's order, the ended listings left out.
    QStringList shown;
    for (const GridRow& row : content.Rows)
        shown << row.Text[GridColumn::Number];
    // The same numbers in the same order: open listings printed across the page breaks, ended ones
    // absent.
    QCOMPARE(printed, shown);
}

void TestPrintedReport::printCommandTellsTheOutcome()
{
    // A printer job on a PDF file stands in for the default printer.
    const QString path = ProgramFile(u"printed.pdf"_s);
    // Sends the job to a PDF file in the program folder; the callback returns an empty string.
    SetPrinterSetup([&path](QPrinter& printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        return QString();
    });
    QVERIFY(PrintReportCommand(Content(3)));
    QCOMPARE(m_ui.boxes.takeFirst(), (QStringList{u"Print Confirmation"_s, u"Report sent to printer"_s,
                                                  QString::number(int(UiHooks::Icon::Information))}));
    QVERIFY(PdfText(path).contains(u"5000000003"_s));

    // A job that cannot start is told and logged, never taken for a print.
    SetPrinterSetup([this](QPrinter& printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(m_home.filePath(u"no such folder/report.pdf"_s));
        return QString();
    });
    QVERIFY(!PrintReportCommand(Content(3)));
    QCOMPARE(m_ui.boxes.size(), 1);
    QCOMPARE(m_ui.boxes[0][0], u"Print Error"_s);
    QVERIFY2(m_ui.boxes[0][1].startsWith(u"The report could not be printed: the file "_s),
             qPrintable(m_ui.boxes[0][1]));
    // Logged with code 482, the same code as for a missing printer below.
    QVERIFY(LogMessages().last().startsWith(u"ERROR: 482 the file "_s));

    // Without any printer on the system, the default printer's command says so.
    if (!QPrinterInfo::availablePrinters().isEmpty())
        QSKIP("this machine has a printer: the default printer is not asked to print");
    m_ui.boxes.clear();
    SetPrinterSetup({});
    QVERIFY(!PrintReportCommand(Content(3)));
    QCOMPARE(m_ui.boxes.size(), 1);
    QCOMPARE(m_ui.boxes[0][1], u"The report could not be printed: no printer is installed"_s);
    QCOMPARE(LogMessages().last(), u"ERROR: 482 no printer is installed"_s);
}

QTEST_MAIN(TestPrintedReport)
#include "tst_printedreport.moc"
