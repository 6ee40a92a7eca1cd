/*
 * Tests exporting an auctions list to a tab-separated text file, and the command around that
 * export. ExportToExcel writes a fixed header, then one CRLF-ended line per listing in list order,
 * with money formatted in the default locale and text in a single-byte Windows character set. It
 * logs a start line and a finish line under the Auctions.ExportToExcel context, and LogMessages
 * reads those back from the log file. RunExportCommand checks for an empty name, the open auctions
 * file and an existing file before exporting, and it reports through UiHooks. BoxRecorder takes
 * the place of UiHooks to record each message box and answer Yes/No questions.
 */
#include "core/Auctions.h"
#include "core/AuctionsExport.h"
#include "core/Log.h"
#include "core/ProgramFolder.h"
#include "core/UiHooks.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {

// Thirteen columns; a listing line has a Notes field only when its notes are not blank.
const QByteArray kHeader =
    "Item Number\tDescription\tReserve Status\tHigh Bid\tBuy It Now\tBids\tQty\tHigh Bidder\t"
    "Seller\tProfit\tMy Proxy\tEnd Time\tNotes\r\n";

QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool WriteAll(const QString& path, const QByteArray& data)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(data) == data.size();
}

// Keeps the log lines whose first 52 characters hold the context in parentheses, and returns the
// rest of each of those lines, the message.
QStringList LogMessages(const QString& context)
{
    QStringList out;
    for (const QByteArray& raw : ReadAll(ProgramFile(QString::fromUtf16(LogFiles::kName))).split('\n')) {
        // The \r is removed so that lines written with CRLF compare equal to plain strings.
        const QString line = QString::fromLatin1(raw).remove(u'\r');
        if (line.left(52).contains(u"("_s + context + u")"_s))
            out << line.mid(52);
    }
    return out;
}

// A listing whose every exported field is distinct; rows change one thing each.
Auction Listing()
{
    Auction a;
    a.SetNumber(u"3012345678"_s);
    a.SetDescription(u"Brass telescope"_s);
    a.SetReserveStatus(u"RESERVE MET"_s);
    a.SetCurrentPrice(M("1234.5"));
    a.SetAuctionCurrency(u"USD"_s);
    a.SetBuyItNowPrice(u"N/A"_s);
    a.SetBids(3);
    a.SetQuantity(1);
    // The blanks around the high bidder and the seller are there to show that export trims them.
    a.SetHighBidder(u" joe_bidder "_s);
    a.SetSeller(u" sam_seller"_s);
    a.SetEndTime(u"2004-02-11 15:30:00"_s);
    return a;
}

// One message box as the code under test asked for it.
struct Box
{
    QString title;
    QString text;
    UiHooks::Icon icon;
    UiHooks::Buttons buttons;
};

class BoxRecorder : public UiHooks
{
public:
    Answer MessageBox(const QString& title, const QString& text, Icon icon, Buttons buttons) override
    {
        boxes.append({title, text, icon, buttons});
        // Only Yes/No questions get the set answer; every other box returns Ok.
        return buttons == Buttons::YesNo ? answer : Answer::Ok;
    }
    QList<Box> boxes;
    // Yes by default; init resets it and tests set No to decline.
    Answer answer = Answer::Yes;
};

} // namespace

// Lets Auction be a column in the fields data table.
Q_DECLARE_METATYPE(Auction)

class TestExport : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void emptyListWritesHeaderOnly();
    void fields_data();
    void fields();
    void linesInListOrderAsWindowsText();
    void unwritablePathFails();

    void commandRefusesTheOpenAuctionsFile_data();
    void commandRefusesTheOpenAuctionsFile();
    void commandAsksBeforeReplacing_data();
    void commandAsksBeforeReplacing();
    void commandReportsFailure();
    void commandWithoutNameDoesNothing();

private:
    QString Exported(Auctions& list);
    // Held by pointer so that init can replace it with a new folder for each test; replacing it
    // deletes the previous one.
    std::unique_ptr<QTemporaryDir> m_dir;
    BoxRecorder m_ui;
};

void TestExport::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    SetProgramFolder(m_dir->path());
    // Money texts depend on the default locale, so each test starts from C; fields changes the
    // locale, and cleanup puts it back.
    QLocale::setDefault(QLocale::c());
    // Cleared for each test, so no calculator left behind by another test applies here.
    Auction::SetProfitCalculator(nullptr);
    m_ui.boxes.clear();
    m_ui.answer = UiHooks::Answer::Yes;
    // Routes every message box to the recorder; cleanup unsets it again.
    SetUi(&m_ui);
}

void TestExport::cleanup()
{
    SetUi(nullptr);
    QLocale::setDefault(QLocale::c());
}

QString TestExport::Exported(Auctions& list)
{
    const QString out = m_dir->filePath(u"export.prn"_s);
    // A failed export gives an empty string, which then fails the caller's header check.
    if (!list.ExportToExcel(out))
        return QString();
    return QString::fromLatin1(ReadAll(out));
}

void TestExport::emptyListWritesHeaderOnly()
{
    Auctions list;
    list.SetSaveOnDiscard(false);
    const QString out = m_dir->filePath(u"empty.prn"_s);
    // The export must truncate: the file ends up holding the header and nothing else.
    QVERIFY(WriteAll(out, "old content that must go\r\nsecond line\r\n"));
    QVERIFY(list.ExportToExcel(out));
    QCOMPARE(ReadAll(out), kHeader);
    QCOMPARE(
        LogMessages(u"Auctions.ExportToExcel"_s),
        (QStringList{u"Exporting auctions to "_s + out, u"Finished exporting file. 0 records written"_s}));
}

void TestExport::fields_data()
{
    QTest::addColumn<Auction>("listing");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QStringList>("expected");

    // The fields the plain listing exports: reserve shown as " met" with a leading blank, USD
    // shown with $ and group separators, blanks trimmed from names, and profit and proxy N/A when
    // not tracked or not set.
    const QStringList base{u"3012345678"_s, u"Brass telescope"_s,
                           u" met"_s,       u"$1,234.50"_s,
                           u"N/A"_s,        u"3"_s,
                           u"1"_s,          u"joe_bidder"_s,
                           u"sam_seller"_s, u"N/A"_s,
                           u"N/A"_s,        u"2004-02-11 15:30:00"_s};
    QTest::newRow("plain listing ends after the end time") << Listing() << u"C"_s << base;
    {
        Auction a = Listing();
        a.SetReserveStatus(u"RESERVE NOT MET"_s);
        QStringList e = base;
        e[2] = u" not met"_s;
        QTest::newRow("reserve not met") << a << u"C"_s << e;
    }
    {
        Auction a = Listing();
        a.SetReserveStatus(u"  "_s);
        QStringList e = base;
        // A reserve status that is only blanks becomes "no reserve".
        e[2] = u"no reserve"_s;
        QTest::newRow("no reserve status") << a << u"C"_s << e;
    }
    {
        Auction a = Listing();
        a.SetNotes(u"  first&!second "_s);
        // The notes are trimmed, and each &! in them becomes two blanks.
        QTest::newRow("notes with a held line break")
            << a << u"C"_s << (base + QStringList{u"first  second"_s});
    }
    {
        Auction a = Listing();
        a.SetNotes(u"   "_s);
        QTest::newRow("blank notes add no field") << a << u"C"_s << base;
    }
    {
        Auction a = Listing();
        a.SetAuctionCurrency(u"GBP"_s);
        a.SetCurrentPrice(M("0.5"));
        a.SetBuyItNowPrice(u"25"_s);
        QStringList e = base;
        // Another currency is written as its code and a blank, and an amount below one has no
        // leading zero: 0.5 becomes .50.
        e[3] = u"GBP .50"_s;
        e[4] = u"GBP 25.00"_s;
        QTest::newRow("other currency, below one") << a << u"C"_s << e;
    }
    {
        Auction a = Listing();
        a.SetAuctionCurrency(u"$"_s);
        a.SetBuyItNowPrice(u"1999.999"_s);
        QStringList e = base;
        // A Buy It Now of 1999.999 is rounded to two places and carries into the thousands, giving
        // 2,000.00.
        e[4] = u"$2,000.00"_s;
        QTest::newRow("dollar sign as currency, Buy It Now rounded") << a << u"C"_s << e;
    }
    {
        Auction a = Listing();
        a.SetBuyItNowPrice(u"see page"_s);
        QStringList e = base;
        e[4] = u"see page"_s;
        QTest::newRow("Buy It Now that is no number as held") << a << u"C"_s << e;
    }
    {
        Auction a = Listing();
        a.SetBids(-1);
        a.SetQuantity(12);
        QStringList e = base;
        // Bids of -1 are written as N/A, while the quantity is written as held.
        e[5] = u"N/A"_s;
        e[6] = u"12"_s;
        QTest::newRow("not an auction") << a << u"C"_s << e;
    }
    {
        Auction a = Listing();
        a.SetTrackingProfit(true);
        a.SetCurrentProfit(M("-1234.567"));
        a.SetMyBidAmount(M("1500"));
        QStringList e = base;
        // Profit and proxy are written without a currency sign; -1234.567 is rounded to -1,234.57.
        e[9] = u"-1,234.57"_s;
        e[10] = u"1,500.00"_s;
        QTest::newRow("profit tracked, proxy set") << a << u"C"_s << e;
    }
    {
        Auction a = Listing();
        a.SetCurrentProfit(M("12"));
        // An untracked profit is N/A even when the listing holds a value.
        QTest::newRow("profit not tracked") << a << u"C"_s << base;
    }
    {
        Auction a = Listing();
        a.SetEndTime(u"Ends soon"_s);
        QStringList e = base;
        e[11] = u"Ends soon"_s;
        QTest::newRow("end time that is no date as held") << a << u"C"_s << e;
    }
    {
        // Texts from eBay's pages may hold tabs and line breaks: each becomes a blank, so the columns stay.
        Auction a = Listing();
        a.SetDescription(u"Brass\ttelescope\r\nwith case"_s);
        a.SetSeller(u"sam\tseller"_s);
        a.SetHighBidder(u"joe\nbidder"_s);
        a.SetNotes(u"call\tback&!soon"_s);
        QStringList e = base;
        // The \r and the \n each become a blank, giving two blanks in this field.
        e[1] = u"Brass telescope  with case"_s;
        e[7] = u"joe bidder"_s;
        e[8] = u"sam seller"_s;
        QTest::newRow("tabs and line breaks in texts") << a << u"C"_s << (e + QStringList{u"call back  soon"_s});
    }
    {
        Auction a = Listing();
        a.SetBuyItNowPrice(u"49,5"_s);
        a.SetMyBidAmount(M("0.25"));
        QStringList e = base;
        // In de_DE the dot groups and the comma marks decimals; the held Buy It Now text 49,5 is
        // read as 49.5 and written as $49,50.
        e[3] = u"$1.234,50"_s;
        e[4] = u"$49,50"_s;
        // A proxy of 0.25 in this locale has no leading zero.
        e[10] = u",25"_s;
        QTest::newRow("regional separators") << a << u"de_DE"_s << e;
    }
}

void TestExport::fields()
{
    QFETCH(Auction, listing);
    QFETCH(QString, locale);
    QFETCH(QStringList, expected);
    QLocale::setDefault(QLocale(locale));

    Auctions list;
    list.SetSaveOnDiscard(false);
    list.AddLoaded(listing);
    const QString text = Exported(list);
    QVERIFY(text.startsWith(QString::fromLatin1(kHeader)));
    QVERIFY(text.endsWith(u"\r\n"_s));
    const QStringList lines = text.split(u"\r\n"_s);
    // Exactly one listing line follows the header.
    QCOMPARE(lines.size(), 3); // header, the listing, and the empty rest after the last line end
    QCOMPARE(lines[1].split(u'\t'), expected);
}

void TestExport::linesInListOrderAsWindowsText()
{
    Auctions list;
    list.SetSaveOnDiscard(false);
    for (const QString& n : {u"30"_s, u"10"_s, u"20"_s}) {
        Auction a = Listing();
        a.SetNumber(n);
        a.SetDescription(u"Caf\u00e9 \u20ac"_s);
        // Bids follow the item numbers, so sorting by bids, descending, gives 30, 20, 10, an order
        // that differs from the order the listings were added in.
        a.SetBids(static_cast<qint16>(n.toInt()));
        list.AddLoaded(a);
    }
    list.Sort(u"Bids"_s, u"DESC"_s);
    const QString out = m_dir->filePath(u"export.prn"_s);
    QVERIFY(list.ExportToExcel(out));
    const QList<QByteArray> lines = ReadAll(out).split('\n');
    // The header, three listing lines, and the empty piece after the last \n.
    QCOMPARE(lines.size(), 5);
    // é and € are written as one byte each, E9 and 80.
    QVERIFY(lines[1].startsWith("30\tCaf\xE9 \x80\t"));
    QVERIFY(lines[2].startsWith("20\t"));
    QVERIFY(lines[3].startsWith("10\t"));
    QCOMPARE(LogMessages(u"Auctions.ExportToExcel"_s).last(),
             u"Finished exporting file. 3 records written"_s);
}

void TestExport::unwritablePathFails()
{
    Auctions list;
    list.SetSaveOnDiscard(false);
    list.AddLoaded(Listing());
    QVERIFY(!list.ExportToExcel(m_dir->filePath(u"no/such/folder/export.prn"_s)));
    const QStringList messages = LogMessages(u"Auctions.ExportToExcel"_s);
    // The start message is logged, then a line that begins with ERROR instead of the finish
    // message.
    QCOMPARE(messages.size(), 2);
    QVERIFY(messages[1].startsWith(u"ERROR: "_s));
}

void TestExport::commandRefusesTheOpenAuctionsFile_data()
{
    QTest::addColumn<QString>("chosen"); // {dir} stands for the test folder
    QTest::newRow("the same path") << u"{dir}/Auctions.dat"_s;
    QTest::newRow("with blanks around") << u"  {dir}/Auctions.dat "_s;
    // The chosen name is trimmed and its path compared in normal form, so each of these spellings
    // matches the open file.
    QTest::newRow("another spelling of the same path") << u"{dir}/sub/../Auctions.dat"_s;
}

void TestExport::commandRefusesTheOpenAuctionsFile()
{
    QFETCH(QString, chosen);
    QVERIFY(QDir(m_dir->path()).mkpath(u"sub"_s));
    const QString current = m_dir->filePath(u"Auctions.dat"_s);
    Auctions list;
    list.SetSaveOnDiscard(false);
    list.AddLoaded(Listing());
    QVERIFY(list.Save(current));
    const QByteArray before = ReadAll(current);

    // The {dir} text is replaced in the row's own string before the call.
    QCOMPARE(RunExportCommand(list, chosen.replace(u"{dir}"_s, m_dir->path()), current),
             ExportOutcome::SameAsOpenFile);
    QCOMPARE(ReadAll(current), before);
    QCOMPARE(m_ui.boxes.size(), 1);
    QCOMPARE(m_ui.boxes[0].title, u"File Error"_s);
    QCOMPARE(m_ui.boxes[0].text,
             u"You can not save an export file to the save file name as the current open auctions file"_s);
    QCOMPARE(m_ui.boxes[0].icon, UiHooks::Icon::Critical);
    // Nothing is logged, because the export is never started.
    QVERIFY(LogMessages(u"Auctions.ExportToExcel"_s).isEmpty());
}

void TestExport::commandAsksBeforeReplacing_data()
{
    QTest::addColumn<bool>("exists");
    QTest::addColumn<UiHooks::Answer>("answer");
    // No question is asked for a new file, so the No answer is never used.
    QTest::newRow("new file: no question") << false << UiHooks::Answer::No;
    QTest::newRow("existing file replaced") << true << UiHooks::Answer::Yes;
    QTest::newRow("existing file kept") << true << UiHooks::Answer::No;
}

void TestExport::commandAsksBeforeReplacing()
{
    QFETCH(bool, exists);
    QFETCH(UiHooks::Answer, answer);
    m_ui.answer = answer;
    const QString out = m_dir->filePath(u"export.prn"_s);
    if (exists)
        QVERIFY(WriteAll(out, "keep me\r\n"));
    Auctions list;
    list.SetSaveOnDiscard(false);
    list.AddLoaded(Listing());

    const ExportOutcome outcome = RunExportCommand(list, out, m_dir->filePath(u"Auctions.dat"_s));
    QList<Box> expectedBoxes;
    if (exists)
        expectedBoxes.append({u"Overwrite File?"_s,
                              u"The file "_s + out + u" already exists. Do you wish to replace it?"_s,
                              UiHooks::Icon::Warning, UiHooks::Buttons::YesNo});
    // The file is written and a success box follows any question that was asked.
    if (!exists || answer == UiHooks::Answer::Yes) {
        QCOMPARE(outcome, ExportOutcome::Exported);
        QVERIFY(ReadAll(out).startsWith(kHeader));
        expectedBoxes.append(
            {u"File Exported"_s,
             u"Your file has been exported to a tab-delimited file that can now be imported into Excel"_s,
             UiHooks::Icon::Information, UiHooks::Buttons::Ok});
    } else {
        // The existing file keeps its bytes, and only the question box was shown.
        QCOMPARE(outcome, ExportOutcome::NotReplaced);
        QCOMPARE(ReadAll(out), QByteArray("keep me\r\n"));
    }
    QCOMPARE(m_ui.boxes.size(), expectedBoxes.size());
    for (qsizetype i = 0; i < expectedBoxes.size(); ++i) {
        QCOMPARE(m_ui.boxes[i].title, expectedBoxes[i].title);
        QCOMPARE(m_ui.boxes[i].text, expectedBoxes[i].text);
        QCOMPARE(m_ui.boxes[i].icon, expectedBoxes[i].icon);
        QCOMPARE(m_ui.boxes[i].buttons, expectedBoxes[i].buttons);
    }
}

void TestExport::commandReportsFailure()
{
    Auctions list;
    list.SetSaveOnDiscard(false);
    list.AddLoaded(Listing());
    // The folder is missing, so writing fails; a single error box is shown and no success box.
    QCOMPARE(
        RunExportCommand(list, m_dir->filePath(u"missing/export.prn"_s), m_dir->filePath(u"Auctions.dat"_s)),
        ExportOutcome::Failed);
    QCOMPARE(m_ui.boxes.size(), 1);
    QCOMPARE(m_ui.boxes[0].title, u"Export Error"_s);
    QCOMPARE(m_ui.boxes[0].text, u"There was a problem exporting your file."_s);
    QCOMPARE(m_ui.boxes[0].icon, UiHooks::Icon::Critical);
}

void TestExport::commandWithoutNameDoesNothing()
{
    Auctions list;
    list.SetSaveOnDiscard(false);
    // A name of only blanks stops the command before any box or log line.
    QCOMPARE(RunExportCommand(list, u"  "_s, m_dir->filePath(u"Auctions.dat"_s)), ExportOutcome::NoFileName);
    QVERIFY(m_ui.boxes.isEmpty());
    QVERIFY(LogMessages(u"Auctions.ExportToExcel"_s).isEmpty());
}

QTEST_GUILESS_MAIN(TestExport)
#include "tst_export.moc"
