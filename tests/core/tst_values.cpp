/*
 * Checks the core value types with QtTest's data-driven pattern: each *_data slot declares named
 * columns and adds rows, and the slot of the same name without the suffix fetches those columns by
 * name and compares. Money keeps a raw integer of ten-thousandths and is parsed or printed with a
 * decimal separator the caller gives. DateTime counts from a zero moment and does plain wall-clock
 * arithmetic. Formats turns numbers and DateTime values into text by picture strings under a
 * QLocale.
 */
#include "core/DateTime.h"
#include "core/Formats.h"
#include "core/Money.h"

#include <QLocale>
#include <QTest>

// Each private slot runs as one test function, and QtTest runs a slot once per row of the *_data
// slot that shares its name.
class TestValues : public QObject
{
    Q_OBJECT
private slots:
    void moneyParse_data();
    void moneyParse();
    void moneyPlainText_data();
    void moneyPlainText();
    void moneyRounded();
    void dateTimeText();
    void dateTimeArithmetic();
    void numberPictures_data();
    void numberPictures();
    void datePictures_data();
    void datePictures();
};

void TestValues::moneyParse_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("sep");
    QTest::addColumn<bool>("ok");
    // The raw value counts ten-thousandths: "12.5" gives 125000 and ".5" gives 5000.
    QTest::addColumn<qint64>("raw");
    QTest::newRow("plain") << "12.5" << "." << true << qint64(125000);
    QTest::newRow("comma locale") << "12,5" << "," << true << qint64(125000);
    QTest::newRow("negative four decimals") << "-12345.6789" << "." << true << qint64(-123456789);
    // A fifth decimal is rounded, not rejected: 0.00005 is half a raw unit and rounds up to 1,
    // while 0.00004 falls to 0.
    QTest::newRow("fifth decimal rounds up") << "0.00005" << "." << true << qint64(1);
    QTest::newRow("fifth decimal rounds down") << "0.00004" << "." << true << qint64(0);
    QTest::newRow("leading point") << ".5" << "." << true << qint64(5000);
    QTest::newRow("blanks around") << "  7  " << "." << true << qint64(70000);
    QTest::newRow("empty") << "" << "." << false << qint64(0);
    QTest::newRow("letters") << "12a" << "." << false << qint64(0);
    // Only the given separator counts as the decimal point: a point under a comma separator fails,
    // and so do grouping commas under a point separator.
    QTest::newRow("wrong separator") << "12.5" << "," << false << qint64(0);
    QTest::newRow("grouping") << "1,234.50" << "." << false << qint64(0);
    QTest::newRow("lone separator") << "." << "." << false << qint64(0);
    // Twenty digits go beyond what the raw qint64 can hold, and the row expects parsing to refuse
    // them.
    QTest::newRow("overflow") << "99999999999999999999" << "." << false << qint64(0);
}

void TestValues::moneyParse()
{
    QFETCH(QString, text);
    QFETCH(QString, sep);
    QFETCH(bool, ok);
    QFETCH(qint64, raw);
    const auto m = Money::Parse(text, sep);
    // has_value() must match ok, and the raw column is read only for rows that parse.
    QCOMPARE(m.has_value(), ok);
    if (ok)
        QCOMPARE(m->Raw(), raw);
}

void TestValues::moneyPlainText_data()
{
    QTest::addColumn<qint64>("raw");
    QTest::addColumn<QString>("sep");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero") << qint64(0) << "." << "0";
    // 12345000 raw is 1234.5000; the trailing zeros are dropped, and for zero the whole fraction
    // goes.
    QTest::newRow("trailing zeros dropped") << qint64(12345000) << "." << "1234.5";
    QTest::newRow("four decimals") << qint64(-123456789) << "." << "-12345.6789";
    QTest::newRow("comma") << qint64(125000) << "," << "12,5";
    // A raw of -1 keeps its sign and the leading zeros of the fraction: -0.0001.
    QTest::newRow("small negative") << qint64(-1) << "." << "-0.0001";
}

void TestValues::moneyPlainText()
{
    QFETCH(qint64, raw);
    QFETCH(QString, sep);
    QFETCH(QString, text);
    QCOMPARE(Money::FromRaw(raw).ToPlainText(sep), text);
    // Parsing the printed text must give back the same raw value, so printing loses nothing.
    QCOMPARE(Money::Parse(text, sep)->Raw(), raw);
}

void TestValues::moneyRounded()
{
    // Rounded(2) keeps two decimals: 12345 raw is 1.2345 and becomes 1.23 (12300); 12350 is
    // 1.2350, an exact half, and goes up to 1.24.
    QCOMPARE(Money::FromRaw(12345).Rounded(2).Raw(), qint64(12300));
    QCOMPARE(Money::FromRaw(12350).Rounded(2).Raw(), qint64(12400));
    // A negative half rounds away from zero, -1.235 to -1.24.
    QCOMPARE(Money::FromRaw(-12350).Rounded(2).Raw(), qint64(-12400));
    // The double sum 0.1 + 0.2 lies slightly above 0.3, yet FromDouble must land on exactly 3000
    // raw.
    QCOMPARE(Money::FromDouble(0.1 + 0.2).Raw(), qint64(3000));
}

void TestValues::dateTimeText()
{
    // The zero moment parses and reports IsZero, and a default-constructed DateTime prints as the
    // same text.
    const auto zero = DateTime::FromText(QStringLiteral("1899-12-30 00:00:00"));
    QVERIFY(zero.has_value());
    QVERIFY(zero->IsZero());
    QCOMPARE(DateTime().ToText(), QStringLiteral("1899-12-30 00:00:00"));
    const auto t = DateTime::FromText(QStringLiteral("2004-02-29 17:30:05"));
    QVERIFY(t.has_value());
    QCOMPARE(t->ToText(), QStringLiteral("2004-02-29 17:30:05"));
    // A 29th of February in a non-leap year, an hour of 25 and free text all fail to parse.
    QVERIFY(!DateTime::FromText(QStringLiteral("2003-02-29 17:30:05")).has_value());
    QVERIFY(!DateTime::FromText(QStringLiteral("2004-02-09 25:00:00")).has_value());
    QVERIFY(!DateTime::FromText(QStringLiteral("garbage")).has_value());
    // Six hours before the zero still prints with ordinary date and time parts.
    QCOMPARE(DateTime::FromParts(1899, 12, 29, 18, 0, 0).ToText(), QStringLiteral("1899-12-29 18:00:00"));
    // ToDays counts days from the zero: the first day of the following year lies two days after
    // it, giving 2.0.
    QCOMPARE(DateTime::FromParts(1900, 1, 1).ToDays(), 2.0);
}

void TestValues::dateTimeArithmetic()
{
    const DateTime t = DateTime::FromParts(2004, 12, 31, 23, 59, 30);
    // Adding 45 s to half a minute before midnight on the year's last day carries into the next
    // year at 00:00:15.
    QCOMPARE(t.AddSecs(45).ToText(), QStringLiteral("2005-01-01 00:00:15"));
    QCOMPARE(t.AddMinutes(-60).ToText(), QStringLiteral("2004-12-31 22:59:30"));
    QCOMPARE(t.AddHours(-8).ToText(), QStringLiteral("2004-12-31 15:59:30"));
    // Sixty days on: the 31 days of January and 28 of February use 59, so the 60th lands on the
    // first of March with the time unchanged.
    QCOMPARE(t.AddDays(60).ToText(), QStringLiteral("2005-03-01 23:59:30"));
    // 2999 ms is 2.999 s; SecsTo counts whole seconds and drops the fraction, giving 2.
    QCOMPARE(t.SecsTo(t.AddMSecs(2999)), qint64(2));
    // No time zone: a US spring-forward hour exists as an ordinary wall-clock hour.
    QCOMPARE(DateTime::FromParts(2026, 3, 8, 1, 30).AddHours(1).ToText(), QStringLiteral("2026-03-08 02:30:00"));
}

void TestValues::numberPictures_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("picture");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("expected");
    // In these pictures # is an optional digit, 0 a forced digit, the comma groups and the point
    // marks decimals; other characters such as $ are copied, and a negative sign goes before them.
    QTest::newRow("dollars") << 1234567.891 << "$###,###,###,##0.00" << "en_US" << "$1,234,567.89";
    QTest::newRow("dollars zero") << 0.0 << "$###,###,###,##0.00" << "en_US" << "$0.00";
    QTest::newRow("dollars negative") << -5.5 << "$###,###,###,##0.00" << "en_US" << "-$5.50";
    // The picture's comma and point keep their roles but print with the locale's symbols, here a
    // point for grouping and a comma for decimals.
    QTest::newRow("german grouping") << 1234.5 << "###,###,##0.00" << "de_DE" << "1.234,50";
    QTest::newRow("integer grouping") << 1234567.0 << "###,###,##0" << "en_US" << "1,234,567";
    // 2.5 with no decimal places rounds half up to 3.
    QTest::newRow("rounds half up") << 2.5 << "###,###,##0" << "en_US" << "3";
    QTest::newRow("optional decimals") << 1.5 << "#.##" << "en_US" << "1.5";
    // 0.125 rounds up to .13, and with only # before the point nothing is printed for the zero
    // integer part.
    QTest::newRow("optional decimals rounded") << 0.125 << "#.##" << "en_US" << ".13";
    QTest::newRow("padded") << 7.0 << "0000" << "en_US" << "0007";
    QTest::newRow("fifteen digits") << 42.0 << "000000000000000" << "en_US" << "000000000000042";
    // A 1 in the picture is copied as a literal: the zeros after it fill with 0000000012 and the
    // decimals with 50.
    QTest::newRow("literal one") << 12.5 << "10000000000.00" << "en_US" << "10000000012.50";
    QTest::newRow("no integer digits") << 0.5 << "###,###,###.00" << "en_US" << ".50";
    QTest::newRow("leading blank") << 3.0 << " ###,###,###,##0.00" << "en_US" << " 3.00";
}

void TestValues::numberPictures()
{
    QFETCH(double, value);
    QFETCH(QString, picture);
    QFETCH(QString, locale);
    QFETCH(QString, expected);
    QCOMPARE(Formats::FormatNumber(value, picture, QLocale(locale)), expected);
}

void TestValues::datePictures_data()
{
    QTest::addColumn<QString>("picture");
    QTest::addColumn<QString>("expected");
    // 2004-03-07 21:05:03, a Sunday
    QTest::newRow("log header") << "m-d-yy h:mm:ss AMPM" << "3-7-04 9:05:03 PM";
    // Lower-case ampm prints an upper-case PM as well.
    QTest::newRow("short time") << "h:mm:ss ampm" << "9:05:03 PM";
    QTest::newRow("day and month names") << "dddd, mmmm d" << "Sunday, March 7";
    QTest::newRow("file stamp") << "yyyy-mm-dd_hh.mm.ss" << "2004-03-07_21.05.03";
    // MM after HH, like NN, is read as minutes, so 05 appears twice.
    QTest::newRow("minute twice") << "YYYYMMDDHHMMNN" << "20040307210505";
    QTest::newRow("seconds stamp") << "yyyymmddhhmmss" << "20040307210503";
    // mm before the date separator is the month, padded to 03, while the single d keeps its own
    // width and the mm after hh is minutes.
    QTest::newRow("fixed price end") << "mm/d/yy hh:mm:ss" << "03/7/04 21:05:03";
    // Single h, m and s print without padding: 9:5:3.
    QTest::newRow("fixed am pm") << "h:m:s AM/PM" << "9:5:3 PM";
    QTest::newRow("stored") << "yyyy-mm-dd hh:mm:ss" << "2004-03-07 21:05:03";
}

void TestValues::datePictures()
{
    QFETCH(QString, picture);
    QFETCH(QString, expected);
    const DateTime t = DateTime::FromParts(2004, 3, 7, 21, 5, 3);
    QCOMPARE(Formats::FormatDate(t, picture, QLocale(QStringLiteral("en_US"))), expected);
}

// A test executable without a GUI; the moc include is needed because the Q_OBJECT class is
// declared in this .cpp file.
QTEST_GUILESS_MAIN(TestValues)
#include "tst_values.moc"
