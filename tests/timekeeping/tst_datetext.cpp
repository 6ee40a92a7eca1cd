/*
 * Tests the date-text functions against the default QLocale. InternationalizeDate rewrites an
 * English month abbreviation into the locale's upper-case one and widens a two-digit year.
 * ReadDateText reads that form, and other written forms, into a DateTime. EbayDateToDateTime takes
 * eBay's item and official forms, with or without a zone word. Each row sets the process-wide
 * default locale before its call, because these functions read it, and cleanup restores the locale
 * found at start. The log file in a temporary program folder is deleted before every row, so
 * LogText shows only what that row logged.
 */
#include "core/Clock.h"
#include "core/DateTime.h"
#include "core/Formats.h"
#include "core/Log.h"
#include "core/ProgramFolder.h"
#include "core/TextFile.h"
#include "timekeeping/DateText.h"

#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

#include <QTest>

namespace {

// Indexed by month minus one. everyMonthInEveryLanguage builds the item form from the first three
// letters and the official form from the whole name.
const char* const kEnglishMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                                      "July",    "August",   "September", "October", "November", "December"};

// Reads the expectations of the data rows, written year first as "2004-02-09 17:30:00" or as a
// bare date. The optional is dereferenced directly, so every literal passed here must be one that
// FromText accepts.
DateTime Expect(const char* text)
{
    return *DateTime::FromText(QString::fromLatin1(text));
}

} // namespace

// Lets DateTime be a QTest data column and be fetched with QFETCH.
Q_DECLARE_METATYPE(DateTime)

class TestDateText : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void internationalizeDate_data();
    void internationalizeDate();
    void unmatchedMonthLoggedOnce();

    void readDateText_data();
    void readDateText();
    void readsWhatTheProgramWrites_data();
    void readsWhatTheProgramWrites();

    void ebayDate_data();
    void ebayDate();
    void everyMonthInEveryLanguage_data();
    void everyMonthInEveryLanguage();

    void hostileInput_data();
    void hostileInput();

private:
    QString LogText() const;
    // The default locale seen before any row changes it; cleanup puts it back after each row.
    QLocale m_startLocale;
    // Holds the log file for the whole run; init deletes that file before every row.
    QTemporaryDir m_home;
};

void TestDateText::initTestCase()
{
    m_startLocale = QLocale();
    // Without the folder every log check would read an empty string, so the case stops here.
    QVERIFY(m_home.isValid());
}

void TestDateText::init()
{
    SetProgramFolder(m_home.path());
    // Deleted before each data row as well as each function, because Qt Test runs init per row; a
    // later LogText sees this row's messages only.
    QFile::remove(m_home.filePath(QString::fromUtf16(LogFiles::kName)));
}

void TestDateText::cleanup()
{
    QLocale::setDefault(m_startLocale);
    // Resets the program folder after every row, so nothing set for this test outlives it.
    SetProgramFolder(QString());
}

QString TestDateText::LogText() const
{
    QFile f(m_home.filePath(QString::fromUtf16(LogFiles::kName)));
    // A missing file means nothing was logged; it reads as an empty string, which contains no
    // message.
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    // The log is read as Windows-1252 text.
    return TextFile::FromWindows1252(f.readAll());
}

// The rows show two steps. The first three letters, matched to an English month in any case,
// become the locale's upper-case abbreviation, and the rest of the word stays ("February" becomes
// "FEBruary" in en_US, "July" becomes "JUILy" in fr_FR). A two-digit year after the second dash
// becomes four digits ("-04 " becomes "-2004 "), but only when the day exists in that month, so
// "Feb-30-04" keeps "04".
void TestDateText::internationalizeDate_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("result");
    QTest::addColumn<bool>("logged");
    // The locale is Latin-1, but text and result are UTF-8, so FÉV, DÉC and MÄR come through
    // intact.
    const auto row = [](const char* name, const char* locale, const char* text, const char* result,
                        bool logged) {
        QTest::newRow(name) << QString::fromLatin1(locale) << QString::fromUtf8(text)
                            << QString::fromUtf8(result) << logged;
    };

    row("en item page", "en_US", "Feb-09-04 17:30:00", "FEB-09-2004 17:30:00", false);
    row("en lower case", "en_US", "feb-09-04", "FEB-09-2004", false);
    row("en four-digit year kept", "en_US", "Feb-09-2004 17:30:00", "FEB-09-2004 17:30:00", false);
    row("en official page", "en_US", "February 9, 2004 17:30:00", "FEBruary 9, 2004 17:30:00", false);
    row("en no such day keeps year", "en_US", "Feb-30-04 17:30:00", "FEB-30-04 17:30:00", false);
    // With no second dash there is no year to widen, yet the month is still replaced.
    row("en one dash", "en_US", "Feb-09", "FEB-09", false);

    row("fr July", "fr_FR", "Jul-14-04 12:00:00", "JUIL-14-2004 12:00:00", false);
    // The rows expect June to become JUI and July to become JUIL in fr_FR; readDateText reads JUI
    // back as June.
    row("fr June", "fr_FR", "Jun-14-04 12:00:00", "JUI-14-2004 12:00:00", false);
    row("fr February", "fr_FR", "Feb-09-04 17:30:00", "FÉV-09-2004 17:30:00", false);
    row("fr December", "fr_FR", "Dec-25-04 08:00:00", "DÉC-25-2004 08:00:00", false);
    row("fr official July", "fr_FR", "July 14, 2004 12:00:00", "JUILy 14, 2004 12:00:00", false);

    row("de March", "de_DE", "Mar-28-04 01:00:00", "MÄR-28-2004 01:00:00", false);
    row("de May", "de_DE", "May-09-04 10:00:00", "MAI-09-2004 10:00:00", false);
    row("de October", "de_DE", "Oct-31-04 23:59:59", "OKT-31-2004 23:59:59", false);
    row("de official", "de_DE", "December 24, 2004 18:00:00", "DEZember 24, 2004 18:00:00", false);

    // No month: logged, and only the year step applies.
    row("no month, unreadable", "en_US", "Xyz-09-04 17:30:00", "Xyz-09-04 17:30:00", true);
    // A numeric date has no month word, so the failure is logged, yet the year step still widens
    // "04".
    row("no month, numeric date widened", "en_US", "12-09-04 17:30:00", "12-09-2004 17:30:00", true);
    // Empty, two-letter and dash-only inputs come back unchanged, with the failure logged.
    row("empty", "en_US", "", "", true);
    row("two letters", "en_US", "Fe", "Fe", true);
    row("dashes only", "en_US", "--", "--", true);
}

void TestDateText::internationalizeDate()
{
    QFETCH(QString, locale);
    QFETCH(QString, text);
    QFETCH(QString, result);
    QFETCH(bool, logged);
    QLocale::setDefault(QLocale(locale));
    QCOMPARE(InternationalizeDate(text), result);
    // The prefix, the row's own text, the closing quote and the period are all matched, so the
    // message has to name exactly this input.
    QCOMPARE(
        LogText().contains(QStringLiteral("Unable to match month in \"") + text + QStringLiteral("\". ")),
        logged);
}

void TestDateText::unmatchedMonthLoggedOnce()
{
    QLocale::setDefault(QLocale(QStringLiteral("en_US")));
    // A short time stamp keeps the log header from cutting the context.
    TestClock clock(DateTime::FromParts(2004, 2, 9, 1, 0, 0));
    SetCurrentClock(&clock);
    InternationalizeDate(QStringLiteral("Xyz-09-04 17:30:00"));
    // The clock is a local, so it is removed right after the call rather than left installed past
    // this function.
    SetCurrentClock(nullptr);
    const QString log = LogText();
    // One failed call writes exactly one message, tagged with the routine's name.
    QCOMPARE(log.count(QStringLiteral("Unable to match month")), 1);
    QVERIFY(log.contains(QStringLiteral("(modMain.InternationalizeDate)")));
}

// The ok rows compare ToText on both sides, so an expectation given as a bare date matches a read
// that has no time ("en date only"). The bad rows carry a default DateTime that is never compared.
void TestDateText::readDateText_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<DateTime>("expected");
    const auto ok = [](const char* name, const char* locale, const char* text, const char* expected) {
        QTest::newRow(name) << QString::fromLatin1(locale) << QString::fromUtf8(text) << true
                            << Expect(expected);
    };
    const auto bad = [](const char* name, const char* locale, const char* text) {
        QTest::newRow(name) << QString::fromLatin1(locale) << QString::fromUtf8(text) << false << DateTime();
    };
    const char* const feb9 = "2004-02-09 17:30:00";

    ok("en item normalised", "en_US", "FEB-09-2004 17:30:00", feb9);
    ok("en two-digit year", "en_US", "Feb-09-04 17:30:00", feb9);
    // A two-digit year of 98 reads as 1998, while 04 reads as 2004.
    ok("en two-digit year 1900s", "en_US", "Feb-09-98 17:30:00", "1998-02-09 17:30:00");
    ok("en official", "en_US", "February 9, 2004 17:30:00", feb9);
    ok("en official normalised", "en_US", "FEBruary 9, 2004 17:30:00", feb9);
    // A zero-padded day and a trailing blank are both accepted in the official form.
    ok("en official padded day", "en_US", "February 09, 2004 17:30:00 ", feb9);
    ok("en no seconds", "en_US", "Feb 9, 2004 17:30", feb9);
    ok("en date only", "en_US", "FEB-09-2004", "2004-02-09");
    ok("en numeric PM", "en_US", "2/9/2004 5:30:00 PM", feb9);
    // With AM/PM, 12 AM reads as hour 0 and 12 PM as hour 12; the marker may be upper or lower
    // case.
    ok("en numeric midnight", "en_US", "2/9/2004 12:00:00 AM", "2004-02-09 00:00:00");
    ok("en numeric noon", "en_US", "2/9/2004 12:00:00 pm", "2004-02-09 12:00:00");
    ok("en year first", "en_US", "2004-02-09 17:30:00", feb9);
    ok("en day first", "en_US", "9 February 2004 17:30:00", feb9);
    ok("en leap day", "en_US", "FEB-29-2004 00:00:00", "2004-02-29");
    ok("en last second", "en_US", "DEC-31-2004 23:59:59", "2004-12-31 23:59:59");

    // FEB still reads in de_DE, since the German month also begins with those letters.
    ok("de FEB", "de_DE", "FEB-09-2004 17:30:00", feb9);
    ok("de MÄR", "de_DE", "MÄR-28-2004 01:00:00", "2004-03-28 01:00:00");
    ok("de März written", "de_DE", "März 28, 2004 01:00:00", "2004-03-28 01:00:00");
    ok("de MAI", "de_DE", "MAI-09-2004", "2004-05-09");
    ok("de OKTober", "de_DE", "OKTober 31, 2004 23:59:59", "2004-10-31 23:59:59");
    ok("de numeric day first", "de_DE", "09.02.2004 17:30:00", feb9);
    ok("de long form", "de_DE", "9. Februar 2004 17:30:00", feb9);

    ok("fr JUIL", "fr_FR", "JUIL-14-2004 12:00:00", "2004-07-14 12:00:00");
    // JUI is read as June, matching what InternationalizeDate writes for Jun in fr_FR.
    ok("fr JUI is June", "fr_FR", "JUI-14-2004 12:00:00", "2004-06-14 12:00:00");
    ok("fr JUILy", "fr_FR", "JUILy 14, 2004 12:00:00", "2004-07-14 12:00:00");
    ok("fr JUIne", "fr_FR", "JUIne 14, 2004 12:00:00", "2004-06-14 12:00:00");
    ok("fr FÉV", "fr_FR", "FÉV-09-2004 17:30:00", feb9);
    ok("fr févr. written", "fr_FR", "févr. 9, 2004 17:30:00", feb9);
    // MAR reads in fr_FR because the French March begins with the same three letters.
    ok("fr MARch", "fr_FR", "MARch 9, 2004 17:30:00", "2004-03-09 17:30:00");
    ok("fr numeric day first", "fr_FR", "09/02/2004 17:30:00", feb9);
    ok("fr day month year", "fr_FR", "9 février 2004 17:30", feb9);

    // Month words of another language are not read.
    bad("fr English month", "fr_FR", "FEB-09-2004 17:30:00");
    // MAY is not the German abbreviation (MAI), so the text is refused.
    bad("de English month", "de_DE", "MAY-09-2004 17:30:00");

    bad("empty", "en_US", "");
    bad("blanks", "en_US", "   ");
    bad("no such day", "en_US", "FEB-30-2004");
    bad("not a leap year", "en_US", "FEB-29-2005");
    bad("day zero", "en_US", "FEB-00-2004");
    bad("hour 24", "en_US", "FEB-09-2004 24:00:00");
    bad("minute 60", "en_US", "FEB-09-2004 17:60:00");
    bad("second 60", "en_US", "FEB-09-2004 17:30:60");
    // With an AM/PM marker, hours outside 1 to 12 are refused.
    bad("13 PM", "en_US", "FEB-09-2004 13:00:00 PM");
    bad("0 AM", "en_US", "FEB-09-2004 0:30:00 AM");
    // ReadDateText refuses any zone word; zone words are handled only by EbayDateToDateTime, as
    // the ebayDate rows show.
    bad("zone word", "en_US", "FEB-09-2004 17:30:00 PST");
    bad("trailing word", "en_US", "FEB-09-2004 17:30:00 extra");
    bad("glued tail", "en_US", "FEB-09-2004x");
    bad("hour alone", "en_US", "FEB-09-2004 17");
    bad("one-digit minute", "en_US", "FEB-09-2004 17:3");
    bad("no day", "en_US", "FEB--2004");
    bad("no year", "en_US", "FEB-09-");
    bad("no month", "en_US", "-09-2004");
    bad("unknown month", "en_US", "XYZ-09-2004");
    bad("two-letter month", "en_US", "FE-09-2004");
    bad("three-digit year", "en_US", "FEB-09-204");
    bad("five-digit year", "en_US", "FEB-09-20045");
    // Four digits are not enough on their own: the year 0004 is refused.
    bad("year 0004", "en_US", "FEB-09-0004");
    bad("three-digit day", "en_US", "FEB-009-2004");
    bad("time alone", "en_US", "17:30:00");
    bad("two numbers", "en_US", "2/9");
    bad("mixed separators", "en_US", "2-9/2004");
    bad("doubled separator", "en_US", "2--9-2004");
    bad("blank-separated numbers", "en_US", "2 9 2004");
    // In en_US the numeric order is month first, so 13 cannot be a month.
    bad("month 13", "en_US", "13/9/2004");
    bad("long number", "en_US", "99999999999999999999");
    bad("punctuation", "en_US", "#?!");
}

void TestDateText::readDateText()
{
    QFETCH(QString, locale);
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(DateTime, expected);
    QLocale::setDefault(QLocale(locale));
    const auto read = ReadDateText(text);
    QCOMPARE(read.has_value(), valid);
    // ToText of both values is compared, so the check does not depend on how DateTime compares
    // internally.
    if (valid)
        QCOMPARE(read->ToText(), expected.ToText());
}

void TestDateText::readsWhatTheProgramWrites_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("picture");
    // Eight locales times three pictures; addRow's "%s" gives row names such as "de_DE mmmm d,
    // yyyy".
    for (const char* locale : {"en_US", "de_DE", "fr_FR", "es_ES", "it_IT", "nl_NL", "pt_BR", "ru_RU"}) {
        // The corrected official time is written back month first, then read again.
        QTest::addRow("%s mmm d, yyyy", locale) << QString::fromLatin1(locale) << "mmm d, yyyy hh:mm:ss";
        QTest::addRow("%s mmmm d, yyyy", locale) << QString::fromLatin1(locale) << "mmmm d, yyyy hh:mm:ss";
        QTest::addRow("%s d mmmm yyyy", locale) << QString::fromLatin1(locale) << "d mmmm yyyy hh:mm:ss";
    }
}

void TestDateText::readsWhatTheProgramWrites()
{
    QFETCH(QString, locale);
    QFETCH(QString, picture);
    const QLocale l(locale);
    QLocale::setDefault(l);
    for (int month = 1; month <= 12; ++month) {
        // Each field varies with the month, so a swap shows up. Month 1 gives 2004-01-15 07:02:58
        // and month 12 gives 2004-12-26 18:24:47. Days stay between 15 and 26, so no day is past
        // any month's end and none can pass for a month number; hours 7 to 18 span morning and
        // afternoon.
        const DateTime value = DateTime::FromParts(2004, month, month + 14, month + 6, 2 * month, 59 - month);
        // The text is written with the same locale that is set as the default, so the reader meets
        // the writer's month words.
        const QString text = Formats::FormatDate(value, picture, l);
        const auto read = ReadDateText(text);
        QVERIFY2(read.has_value(), qPrintable(text));
        QCOMPARE(read->ToText(), value.ToText());
    }
}

void TestDateText::ebayDate_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<DateTime>("expected");
    const DateTime feb9 = Expect("2004-02-09 17:30:00");
    // The same rows run in three locales, so the result must not depend on the user's language.
    for (const char* locale : {"en_US", "de_DE", "fr_FR"}) {
        const QString l = QString::fromLatin1(locale);
        QTest::addRow("%s item", locale) << l << "Feb-09-04 17:30:00" << true << feb9;
        // PST and PDT are both accepted and dropped; the time is kept as written.
        QTest::addRow("%s item PST", locale) << l << "Feb-09-04 17:30:00 PST" << true << feb9;
        QTest::addRow("%s item PDT", locale)
            << l << "Jul-04-04 09:15:00 PDT" << true << Expect("2004-07-04 09:15:00");
        QTest::addRow("%s item four-digit year", locale) << l << "Feb-09-2004 17:30:00" << true << feb9;
        QTest::addRow("%s official", locale) << l << "February 9, 2004 17:30:00" << true << feb9;
        QTest::addRow("%s official PST", locale) << l << "February 9, 2004 17:30:00 PST" << true << feb9;
        QTest::addRow("%s no such day", locale) << l << "Feb-30-04 17:30:00" << false << DateTime();
        // EST is refused, as are an impossible day, an unknown month and a zone word with no date
        // before it.
        QTest::addRow("%s other zone", locale) << l << "Feb-09-04 17:30:00 EST" << false << DateTime();
        QTest::addRow("%s no month", locale) << l << "Xyz-09-04 17:30:00" << false << DateTime();
        QTest::addRow("%s zone only", locale) << l << " PST" << false << DateTime();
    }
}

void TestDateText::ebayDate()
{
    QFETCH(QString, locale);
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(DateTime, expected);
    QLocale::setDefault(QLocale(locale));
    // The call reads only the text and the default locale; the ToText comparison follows the same
    // pattern as readDateText.
    const auto read = EbayDateToDateTime(text);
    QCOMPARE(read.has_value(), valid);
    if (valid)
        QCOMPARE(read->ToText(), expected.ToText());
}

void TestDateText::everyMonthInEveryLanguage_data()
{
    QTest::addColumn<QString>("locale");
    for (const char* locale : {"en_US", "de_DE", "fr_FR", "es_ES", "it_IT", "nl_NL", "pt_BR", "ru_RU"})
        QTest::newRow(locale) << QString::fromLatin1(locale);
}

// Both of eBay's forms of every month come out as that month in the user's language.
void TestDateText::everyMonthInEveryLanguage()
{
    QFETCH(QString, locale);
    QLocale::setDefault(QLocale(locale));
    for (int month = 1; month <= 12; ++month) {
        // The day is month plus 10 (11 to 22), with a fixed year and time. For month 1 the two
        // texts are "Jan-11-05 08:07:06" and "January 11, 2005 08:07:06", and both must give
        // 2005-01-11 08:07:06.
        const QString name = QString::fromLatin1(kEnglishMonths[month - 1]);
        const QString item = name.left(3) + QStringLiteral("-%1-05 08:07:06").arg(month + 10);
        const QString official = name + QStringLiteral(" %1, 2005 08:07:06").arg(month + 10);
        const DateTime expected = DateTime::FromParts(2005, month, month + 10, 8, 7, 6);
        for (const QString& text : {item, official}) {
            const auto read = EbayDateToDateTime(text);
            // On failure the message also shows InternationalizeDate's output, which tells whether
            // the month step or the read failed.
            QVERIFY2(read.has_value(),
                     qPrintable(text + QStringLiteral(" -> ") + InternationalizeDate(text)));
            QCOMPARE(read->ToText(), expected.ToText());
        }
    }
    // Across all 24 reads of this locale's row, no month may have gone unmatched.
    QVERIFY(!LogText().contains(QStringLiteral("Unable to match month")));
}

// Long, repeated or unusual-character inputs; none of them may be read as a date.
void TestDateText::hostileInput_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("a megabyte of dashes") << QString(1 << 20, u'-');
    QTest::newRow("a megabyte of digits") << QString(1 << 20, u'9');
    QTest::newRow("repeated dates") << QStringLiteral("Feb-09-04 17:30:00 ").repeated(50000);
    QTest::newRow("date then a long tail")
        << QStringLiteral("Feb-09-04 17:30:00") + QString(100000, u' ') + u'x';
    QTest::newRow("embedded NUL") << QStringLiteral("Feb-09-04") + QChar(0) + QStringLiteral(" 17:30:00");
    QTest::newRow("lone surrogate") << QStringLiteral("Feb-09-04 17:30:00") + QChar(0xD800);
    QTest::newRow("right-to-left mark") << QChar(0x200F) + QStringLiteral("Feb-09-04 17:30:00");
    // Full-width digits must not count as the digits of the day.
    QTest::newRow("full-width digits") << QStringLiteral("Feb-\uFF10\uFF19-04 17:30:00");
    QTest::newRow("many colons") << QStringLiteral("Feb-09-2004 ") + QString(5000, u':');
    // Hour and minute numbers far too large for their fields.
    QTest::newRow("time overflow") << QStringLiteral("Feb-09-2004 99999999999:99999999999");
}

void TestDateText::hostileInput()
{
    QFETCH(QString, text);
    // Each input is tried under English and French month words.
    for (const char* locale : {"en_US", "fr_FR"}) {
        QLocale::setDefault(QLocale(QString::fromLatin1(locale)));
        QVERIFY(!ReadDateText(text).has_value());
        QVERIFY(!EbayDateToDateTime(text).has_value());
        // Returned, with its size at most grown by the year step.
        QVERIFY(InternationalizeDate(text).size() <= text.size() + 2);
    }
}

// Runs the slots under a QCoreApplication with Qt Test's stock main.
QTEST_GUILESS_MAIN(TestDateText)
#include "tst_datetext.moc"
