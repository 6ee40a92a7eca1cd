/*
 * Tests three things about the Auctions list: sorting by a named field, removing a listing after
 * backing up the data file, and looking listings up by item number. Each test builds listings in
 * memory with AddLoaded and turns saving on discard off. It then checks the resulting order or
 * state, and the messages the list wrote to the program's log file. The helpers above read that
 * log back and split each line into context and message. Sort keys are also compared directly with
 * the money, number and date pictures they must reproduce, under more than one locale.
 */
#include "core/Auctions.h"
#include "core/Formats.h"
#include "core/Log.h"
#include "core/ProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {

// Returns an empty array when the file cannot be opened, so a missing log or data file reads as
// empty instead of failing here.
QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

struct LogEntry
{
    QString context;
    QString message;
};

// Splits on LF and strips every CR, so lines with either line end parse the same, and blank lines
// are skipped. The first 52 characters are the header. The context is the text between "| (" and
// the last ')' in that header, and the message is everything from column 53 on, with no separator
// in between.
QList<LogEntry> LogEntries()
{
    QList<LogEntry> entries;
    for (const QByteArray& raw : ReadAll(ProgramFile(QString::fromUtf16(LogFiles::kName))).split('\n')) {
        const QString line = QString::fromLatin1(raw).remove(u'\r');
        if (line.isEmpty())
            continue;
        const QString header = line.left(52);
        const qsizetype open = header.indexOf(u"| ("_s);
        entries.append({header.mid(open + 3, header.lastIndexOf(u')') - open - 3), line.mid(52)});
    }
    return entries;
}

// Keeps the messages whose context matches exactly, in the order they were written.
QStringList LogMessages(const QString& context)
{
    QStringList out;
    for (const LogEntry& e : LogEntries()) {
        if (e.context == context)
            out << e.message;
    }
    return out;
}

// Parses with '.' as the decimal separator whatever the current locale is. Callers only pass text
// that parses, because the result is dereferenced directly.
Money M(const QString& text)
{
    return *Money::Parse(text, u"."_s);
}

// Sets the field a sort key is read from; values are written as the test data gives them.
void SetField(Auction& a, const QString& field, const QString& value)
{
    // A field name not listed here leaves the listing with only its number; the "another field
    // name" sort row relies on that.
    if (field == u"Description")
        a.SetDescription(value);
    else if (field == u"CurrentPrice")
        a.SetCurrentPrice(M(value));
    else if (field == u"Bids")
        a.SetBids(static_cast<qint16>(value.toInt()));
    else if (field == u"Quantity")
        a.SetQuantity(value.toInt());
    else if (field == u"Proxy")
        a.SetMyBidAmount(M(value));
    else if (field == u"EndTime")
        a.SetEndTime(value);
    else if (field == u"CurrentProfit")
        a.SetCurrentProfit(M(value));
    else if (field == u"Seller")
        a.SetSeller(value);
}

// Numbers in the list's current iteration order, which is what the sort tests compare.
QStringList Numbers(const Auctions& list)
{
    QStringList out;
    for (const Auction& a : list)
        out << a.Number();
    return out;
}

} // namespace

class TestListOps : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void sortOrders_data();
    void sortOrders();
    void sortKeepsLookupsAndLogs();
    void sortWithCommaDecimalLocale();
    void sortTextsAreThePictures_data();
    void sortTextsAreThePictures();

    void removeBacksUpThenRemoves();
    void removeKeepsListingWhenBackupFails();
    void removeOfUnknownNumberIsLogged();

    void itemLooksUpTrimmedNumberAndLogsMisses();
    void existsComparesExactly_data();
    void existsComparesExactly();

private:
    // Held by pointer so that init can replace it: each test gets a new folder, and the previous
    // one goes away when its QTemporaryDir is destroyed.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestListOps::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    SetProgramFolder(m_dir->path());
    // Two tests switch the default locale. Resetting it here and in cleanup keeps sort keys and
    // log text for every other test in the C locale.
    QLocale::setDefault(QLocale::c());
    Auction::SetProfitCalculator(nullptr);
}

void TestListOps::cleanup()
{
    QLocale::setDefault(QLocale::c());
}

void TestListOps::sortOrders_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("direction");
    // "number=value" in list order before the sort.
    QTest::addColumn<QStringList>("listings");
    QTest::addColumn<QStringList>("expected");

    // Profit keys put a loss's size under an all-zero picture and a gain under a picture led by 1.
    // For example, -5 gives "00000000005.00", -50 gives "00000000050.00" and 10 gives
    // "10000000010.00". Every loss therefore sorts before every gain, and smaller losses come
    // first.
    QTest::newRow("profit ascending: losses by size before gains")
        << u"CurrentProfit"_s << u"ASC"_s << QStringList{u"1=20"_s, u"2=-50"_s, u"3=10"_s, u"4=-5"_s}
        << QStringList{u"4"_s, u"2"_s, u"3"_s, u"1"_s};
    // Zero takes the gain picture ("10000000000.00"), so in descending order it falls between the
    // gains and the losses.
    QTest::newRow("profit descending") << u"CurrentProfit"_s << u"DESC"_s
                                       << QStringList{u"1=20"_s, u"2=-50"_s, u"3=10"_s, u"4=-5"_s, u"5=0"_s}
                                       << QStringList{u"1"_s, u"3"_s, u"5"_s, u"2"_s, u"4"_s};
    // Each key ends with the item number right-aligned in 15 characters, so ties are broken by
    // numeric value in the same direction. Here 1000 comes before 99, and 100 before 7.
    QTest::newRow("bids descending, ties by item number")
        << u"Bids"_s << u"DESC"_s << QStringList{u"100=9"_s, u"99=12"_s, u"7=9"_s, u"1000=12"_s}
        << QStringList{u"1000"_s, u"99"_s, u"100"_s, u"7"_s};
    // A bid count of -1 sorts before every count of zero or more.
    QTest::newRow("bids ascending, ties by item number, not an auction first")
        << u"Bids"_s << u"ASC"_s << QStringList{u"100=9"_s, u"99=12"_s, u"7=9"_s, u"5=-1"_s}
        << QStringList{u"5"_s, u"7"_s, u"100"_s, u"99"_s};
    // The direction is compared case-sensitively: only "ASC" exactly sorts upward.
    QTest::newRow("anything but ASC is descending")
        << u"Bids"_s << u"asc"_s << QStringList{u"1=1"_s, u"2=2"_s} << QStringList{u"2"_s, u"1"_s};
    // Leading zeros do not count: "0042" sorts as 42, between 5 and 99.
    QTest::newRow("number by value, not by text")
        << u"Number"_s << u"ASC"_s << QStringList{u"100=x"_s, u"99=x"_s, u"5=x"_s, u"0042=x"_s}
        << QStringList{u"5"_s, u"0042"_s, u"99"_s, u"100"_s};
    QTest::newRow("description without regard to letter case")
        << u"Description"_s << u"ASC"_s
        << QStringList{u"1=cherry"_s, u"2=Banana"_s, u"3=apple"_s, u"4=  aardvark"_s}
        << QStringList{u"4"_s, u"3"_s, u"2"_s, u"1"_s};
    const QString fifty = QString(50, u'x');
    // Only the first 50 characters take part, so these two keys are equal and the item number
    // decides the order.
    QTest::newRow("description cut to 50 characters: the rest does not count")
        << u"Description"_s << u"ASC"_s << QStringList{u"2="_s + fifty + u"a"_s, u"1="_s + fifty + u"b"_s}
        << QStringList{u"1"_s, u"2"_s};
    QTest::newRow("descriptions equal but for letter case: by item number")
        << u"Description"_s << u"ASC"_s << QStringList{u"3=Lamp"_s, u"2=LAMP"_s, u"1=lamp"_s}
        << QStringList{u"1"_s, u"2"_s, u"3"_s};
    // Amounts are compared as amounts, so 100 comes after 9.99 even though the text "100" sorts
    // before "9.99".
    QTest::newRow("price by amount") << u"CurrentPrice"_s << u"ASC"_s
                                     << QStringList{u"1=100"_s, u"2=9.99"_s, u"3=10"_s, u"4=0.5"_s}
                                     << QStringList{u"4"_s, u"2"_s, u"3"_s, u"1"_s};
    QTest::newRow("quantity") << u"Quantity"_s << u"DESC"_s << QStringList{u"1=1"_s, u"2=250"_s, u"3=30"_s}
                              << QStringList{u"2"_s, u"3"_s, u"1"_s};
    QTest::newRow("proxy") << u"Proxy"_s << u"ASC"_s << QStringList{u"1=25"_s, u"2=0"_s, u"3=7.5"_s}
                           << QStringList{u"2"_s, u"3"_s, u"1"_s};
    // A value that is not a date stays as its own text in the key; here it is empty, so it comes
    // before every formatted date.
    QTest::newRow("end time, a text that is no date first")
        << u"EndTime"_s << u"ASC"_s
        << QStringList{u"1=2004-02-10 09:00:00"_s, u"2=2004-02-09 23:00:00"_s, u"3="_s,
                       u"4=2003-12-31 00:00:01"_s}
        << QStringList{u"3"_s, u"4"_s, u"2"_s, u"1"_s};
    QTest::newRow("another field name orders by item number and keeps every listing")
        << u"Seller"_s << u"ASC"_s << QStringList{u"30=zed"_s, u"4=amy"_s, u"200=bob"_s}
        << QStringList{u"4"_s, u"30"_s, u"200"_s};
}

// Each entry is split at its first '='. The value may be empty, as in the "3=" end-time row.
void TestListOps::sortOrders()
{
    QFETCH(QString, field);
    QFETCH(QString, direction);
    QFETCH(QStringList, listings);
    QFETCH(QStringList, expected);

    Auctions list;
    list.SetSaveOnDiscard(false);
    for (const QString& entry : listings) {
        const qsizetype eq = entry.indexOf(u'=');
        Auction a;
        a.SetNumber(entry.left(eq));
        SetField(a, field, entry.mid(eq + 1));
        list.AddLoaded(a);
    }
    list.Sort(field, direction);
    QCOMPARE(Numbers(list), expected);
}

// After sorting, Item still finds each listing by its number with its own description attached.
// The log records the direction given to Sort, not the field name.
void TestListOps::sortKeepsLookupsAndLogs()
{
    Auctions list;
    list.SetSaveOnDiscard(false);
    for (int i = 1; i <= 5; ++i) {
        Auction a;
        a.SetNumber(QString::number(i));
        a.SetBids(static_cast<qint16>(10 - i));
        a.SetDescription(u"item "_s + QString::number(i));
        list.AddLoaded(a);
    }
    list.Sort(u"Bids"_s, u"ASC"_s);
    QCOMPARE(Numbers(list), (QStringList{u"5"_s, u"4"_s, u"3"_s, u"2"_s, u"1"_s}));
    for (int i = 1; i <= 5; ++i) {
        const Auction* a = list.Item(QString::number(i));
        QVERIFY(a);
        QCOMPARE(a->Description(), u"item "_s + QString::number(i));
    }
    QCOMPARE(LogMessages(u"Auctions.Sort"_s), QStringList{u"Sorting Auctions by ASC"_s});
}

// The keys carry the regional decimal separator; the order must not depend on it.
void TestListOps::sortWithCommaDecimalLocale()
{
    // With the German locale, keys carry a comma for the decimal point, as the SortText check
    // shows. Since the comma sits at the same position in every key, the order is still -3, 0.01,
    // 99.99, 1234.5.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    Auctions list;
    list.SetSaveOnDiscard(false);
    const QStringList prices{u"1234.5"_s, u"-3"_s, u"99.99"_s, u"0.01"_s};
    for (qsizetype i = 0; i < prices.size(); ++i) {
        Auction a;
        a.SetNumber(QString::number(i + 1));
        a.SetCurrentProfit(M(prices[i]));
        list.AddLoaded(a);
    }
    QCOMPARE(Auctions::SortText(*list.Item(u"1"_s), u"CurrentProfit"_s), u"10000001234,50              1"_s);
    list.Sort(u"CurrentProfit"_s, u"ASC"_s);
    QCOMPARE(Numbers(list), (QStringList{u"2"_s, u"4"_s, u"3"_s, u"1"_s}));
}

// The keys are built without reading the pictures each time; they must print exactly what the pictures do.
void TestListOps::sortTextsAreThePictures_data()
{
    QTest::addColumn<QString>("locale");
    QTest::newRow("C") << u"C"_s;
    QTest::newRow("German") << u"de_DE"_s;
}

// Every key must equal the matching picture. The amounts include half-cent rounding cases, values
// wider than ten digits, and 200 pseudo-random raw amounts from the fixed seed 7, so every run
// checks the same values. The counts include both qint16 limits.
void TestListOps::sortTextsAreThePictures()
{
    QFETCH(QString, locale);
    QLocale::setDefault(QLocale(locale));
    QList<Money> amounts{M(u"0"_s),      M(u"0.005"_s),          M(u"-0.004"_s),
                         M(u"-0.005"_s), M(u"9999999999.995"_s), M(u"12345678901.5"_s),
                         M(u"-7.125"_s), M(u"1234.5678"_s)};
    QRandomGenerator rng(7);
    for (int i = 0; i < 200; ++i)
        amounts << Money::FromRaw(static_cast<int64_t>(rng.bounded(2000000000)) - 1000000000);
    const QList<int> counts{0, 1, -1, 9999, 10000, 32767, -32768, 123};
    const QStringList ends{u"2004-02-09 08:05:00"_s,
                           u" 2004-02-09 08:05:00 "_s,
                           u"2004-2-9 8:05"_s,
                           u"2004-02-30 08:05:00"_s,
                           u"2004-02-09 24:05:00"_s,
                           u"Ends soon"_s,
                           QString()};
    // The number 777 is right-aligned in 15 characters, which gives 12 blanks before it.
    const QString suffix = u"            777"_s;
    // The loop runs over the longer list: 8 + 200 = 208 amounts against 7 end texts. The counts
    // and end texts cycle by index modulo their sizes, so each amount and each end text is tried
    // at least once.
    for (qsizetype i = 0; i < std::max(amounts.size(), qsizetype(ends.size())); ++i) {
        const Money amount = amounts[i % amounts.size()];
        const int count = counts[i % counts.size()];
        const QString end = ends[i % ends.size()];
        Auction a;
        a.SetNumber(u"777"_s);
        a.SetCurrentPrice(amount);
        a.SetMyBidAmount(amount);
        a.SetCurrentProfit(amount);
        a.SetBids(static_cast<qint16>(count));
        a.SetQuantity(count);
        a.SetEndTime(end);
        QCOMPARE(Auctions::SortText(a, u"CurrentPrice"_s),
                 Formats::FormatMoney(amount, u"0000000000.00"_s) + suffix);
        QCOMPARE(Auctions::SortText(a, u"Proxy"_s),
                 Formats::FormatMoney(amount, u"0000000000.00"_s) + suffix);
        QCOMPARE(Auctions::SortText(a, u"CurrentProfit"_s),
                 (amount < Money() ? Formats::FormatMoney(-amount, u"00000000000.00"_s)
                                   : Formats::FormatMoney(amount, u"10000000000.00"_s)) +
                     suffix);
        QCOMPARE(Auctions::SortText(a, u"Bids"_s), Formats::FormatNumber(qint64(count), u"0000"_s) + suffix);
        QCOMPARE(Auctions::SortText(a, u"Quantity"_s),
                 Formats::FormatNumber(qint64(count), u"0000"_s) + suffix);
        // The end text is parsed after trimming. When that gives a date, the key holds the
        // reformatted date; otherwise it holds the untrimmed original text.
        const auto date = DateTime::FromText(end.trimmed());
        QCOMPARE(Auctions::SortText(a, u"EndTime"_s),
                 (date ? Formats::FormatDate(*date, u"yyyy-mm-dd hh:mm:ss"_s) : end) + suffix);
    }
}

// Remove trims the number it is given, but the log shows it exactly as passed. The data file is
// renamed to .bak, so the original path is gone until the next Save. That Save, called without a
// path, writes to the file passed to the earlier Save, as the reread proves.
void TestListOps::removeBacksUpThenRemoves()
{
    const QString path = m_dir->filePath(u"Auctions.dat"_s);
    Auctions list;
    list.SetSaveOnDiscard(false);
    for (const QString& n : {u"111"_s, u"222"_s, u"333"_s}) {
        Auction a;
        a.SetNumber(n);
        list.AddLoaded(a);
    }
    QVERIFY(list.Save(path));
    const QByteArray saved = ReadAll(path);

    QVERIFY(list.Remove(u" 222 "_s));
    QCOMPARE(Numbers(list), (QStringList{u"111"_s, u"333"_s}));
    // The file as it was before the removal is the backup; the next save writes the list again.
    QVERIFY(!QFile::exists(path));
    QCOMPARE(ReadAll(path + u".bak"_s), saved);
    QCOMPARE(
        LogMessages(u"Auctions.Remove"_s),
        (QStringList{u"Removing auction#  222 "_s, u"Backing up auctions file to "_s + path + u".bak..."_s,
                     u"  Renaming existing auctions file from "_s + path + u" to "_s + path + u".bak"_s}));
    QVERIFY(list.Save());
    Auctions reread;
    reread.SetSaveOnDiscard(false);
    QVERIFY(reread.Load(path));
    QCOMPARE(Numbers(reread), (QStringList{u"111"_s, u"333"_s}));
}

// The folder is created with something inside it so that it cannot be deleted. Remove then returns
// false, the listing stays in the list, the data file is not renamed, and the last log message
// names the check point reached before the error.
void TestListOps::removeKeepsListingWhenBackupFails()
{
    const QString path = m_dir->filePath(u"Auctions.dat"_s);
    Auctions list;
    list.SetSaveOnDiscard(false);
    Auction a;
    a.SetNumber(u"111"_s);
    list.AddLoaded(a);
    QVERIFY(list.Save(path));
    // A folder in the backup's place cannot be deleted as an old backup.
    QVERIFY(QDir().mkpath(path + u".bak/inside"_s));

    QVERIFY(!list.Remove(u"111"_s));
    QCOMPARE(list.Count(), 1);
    QVERIFY(QFile::exists(path));
    const QStringList messages = LogMessages(u"Auctions.Remove"_s);
    QVERIFY(messages.size() >= 2);
    QVERIFY2(messages.last().startsWith(u"  Check point before error was "_s),
             qPrintable(messages.join(u'\n')));
}

// A number not in the list makes Remove return false with the count unchanged. The log gets an
// "ERROR: " line and the check point "removing item".
void TestListOps::removeOfUnknownNumberIsLogged()
{
    Auctions list;
    list.SetSaveOnDiscard(false);
    Auction a;
    a.SetNumber(u"111"_s);
    list.AddLoaded(a);
    QVERIFY(!list.Remove(u"999"_s));
    QCOMPARE(list.Count(), 1);
    const QStringList messages = LogMessages(u"Auctions.Remove"_s);
    QVERIFY(messages.contains(u"  Check point before error was removing item"_s));
    QVERIFY(std::any_of(messages.begin(), messages.end(),
                        [](const QString& m) { return m.startsWith(u"ERROR: "_s); }));
}

// Item trims the number and ignores letter case, so "  ab123 " finds AB123. A miss on an empty
// list returns null and logs nothing. A miss on a list that has listings logs exactly one error,
// while Contains reports a miss without logging.
void TestListOps::itemLooksUpTrimmedNumberAndLogsMisses()
{
    Auctions list;
    list.SetSaveOnDiscard(false);
    // An empty list answers nothing without an error.
    QVERIFY(!list.Item(u"123"_s));
    QVERIFY(LogMessages(u"Auctions.Item"_s).isEmpty());

    Auction a;
    a.SetNumber(u"AB123"_s);
    a.SetDescription(u"found"_s);
    list.AddLoaded(a);
    QVERIFY(list.Item(u"  ab123 "_s));
    QCOMPARE(list.Item(u"  ab123 "_s)->Description(), u"found"_s);
    QVERIFY(LogMessages(u"Auctions.Item"_s).isEmpty());

    QVERIFY(!list.Item(u"999"_s));
    const QStringList messages = LogMessages(u"Auctions.Item"_s);
    QCOMPARE(messages.size(), 1);
    QVERIFY(messages.first().startsWith(u"ERROR: 5 "_s));
    // A probe does not log.
    QVERIFY(!list.Contains(u"998"_s));
    QCOMPARE(LogMessages(u"Auctions.Item"_s).size(), 1);
}

// Unlike Item, Exists neither trims nor ignores letter case: only the exact stored text matches.
void TestListOps::existsComparesExactly_data()
{
    QTest::addColumn<QString>("asked");
    QTest::addColumn<bool>("exists");
    QTest::newRow("same text") << u"AB123"_s << true;
    QTest::newRow("other letter case") << u"ab123"_s << false;
    QTest::newRow("with blanks") << u" AB123"_s << false;
    QTest::newRow("another number") << u"AB124"_s << false;
}

void TestListOps::existsComparesExactly()
{
    QFETCH(QString, asked);
    QFETCH(bool, exists);
    Auctions list;
    list.SetSaveOnDiscard(false);
    Auction a;
    a.SetNumber(u"AB123"_s);
    list.AddLoaded(a);
    QCOMPARE(list.Exists(asked), exists);
}

QTEST_GUILESS_MAIN(TestListOps)
#include "tst_listops.moc"
