/*
 * Qt Test cases for the text helpers: HTML line-break flattening, page-text normalisation, number
 * extraction, URL encoding, keystroke filtering for numeric fields and a file check. Most tests
 * are data-driven: each "_data" slot adds named rows of columns, and the test of the same name
 * fetches one row at a time and compares the helper's result. The number tests set the default
 * QLocale first, because the decimal separator they expect depends on it. cleanup() puts the C
 * locale back afterwards.
 */
#include "core/TextHelpers.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// Each private slot is run by QTest as a test, and a slot ending in "_data" supplies rows for the
// slot of the same name.
class TestTextHelpers : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();

    void cleanHtml_data();
    void cleanHtml();
    void cleanHtmlAsFourReplacements();
    void normalizePageText_data();
    void normalizePageText();
    void removeNonNumeric_data();
    void removeNonNumeric();
    void urlEncode_data();
    void urlEncode();
    void filterOutNonNumeric_data();
    void filterOutNonNumeric();
    void fileExists();
};

namespace {
// "." and "," regional settings.
QLocale Point()
{
    // US English uses "." as the decimal separator and "," for grouping.
    return QLocale(QLocale::English, QLocale::UnitedStates);
}
QLocale Comma()
{
    // German uses "," as the decimal separator and "." for grouping.
    return QLocale(QLocale::German, QLocale::Germany);
}
} // namespace

void TestTextHelpers::cleanup()
{
    // QTest calls this after each test, so a locale set by a number test does not carry over into
    // later tests.
    QLocale::setDefault(QLocale::c());
}

// clang-format off
void TestTextHelpers::cleanHtml_data()
{
    QTest::addColumn<QString>("in");
    QTest::addColumn<QString>("out");
    QTest::newRow("empty") << "" << "";
    QTest::newRow("blank CRLF and LF") << "a \r\nb\nc" << "a b c";
    QTest::newRow("CRLF without blank") << "a\r\nb" << "a b";
    QTest::newRow("blank LF") << "a \nb" << "a b";
    // Only LF or CRLF are breaks; a CR that is not followed by LF passes through unchanged.
    QTest::newRow("lone CR kept") << "a\rb" << "a\rb";
    // In "\r\r\n" only the final "\r\n" is a break, so it becomes one blank and the first CR
    // stays.
    QTest::newRow("CR CR LF keeps the first CR") << "a\r\r\nb" << "a\r b";
    // Only one blank right before the break is absorbed: "a", then the remaining blank, then the
    // blank for " \r\n", giving two blanks.
    QTest::newRow("two blanks before break keep one") << "a  \r\nb" << "a  b";
    QTest::newRow("blank line") << "a\r\n\r\nb" << "a  b";
    // Here the LF comes first, so it becomes a blank and the CR after it is kept.
    QTest::newRow("LF CR") << "a\n\rb" << "a \rb";
    QTest::newRow("entities untouched") << "&amp;&nbsp;\n" << "&amp;&nbsp; ";
}
// clang-format on

void TestTextHelpers::cleanHtml()
{
    QFETCH(QString, in);
    QFETCH(QString, out);
    QCOMPARE(CleanHTML(in), out);
}

// The flattening as four replacements in turn; the one pass must give the same text for every mix of blanks,
// CRs and LFs.
void TestTextHelpers::cleanHtmlAsFourReplacements()
{
    // The order matters: " \r\n" is replaced before "\r\n", so a blank before a break absorbs it
    // instead of producing two blanks.
    const auto fourReplacements = [](QString t) {
        t.replace(u" \r\n"_s, u" "_s);
        t.replace(u"\r\n"_s, u" "_s);
        t.replace(u" \n"_s, u" "_s);
        t.replace(u'\n', u' ');
        return t;
    };
    const QString alphabet = u"a \r\n"_s;
    // Tries every string of up to 7 characters from the four-letter alphabet, 21845 strings in all
    // (4^0 + ... + 4^7).
    for (int length = 0; length <= 7; ++length) {
        int combinations = 1;
        for (int k = 0; k < length; ++k)
            combinations *= int(alphabet.size());
        for (int code = 0; code < combinations; ++code) {
            QString text;
            // Reads code as base-4 digits, least significant first; for example code 6 with length
            // 2 gives 6%4=2 ('\r') and then 1 (' '), so the text is "\r ".
            for (int k = 0, rest = code; k < length; ++k, rest /= int(alphabet.size()))
                text += alphabet[rest % alphabet.size()];
            QCOMPARE(CleanHTML(text), fourReplacements(text));
        }
    }
}

// clang-format off
void TestTextHelpers::normalizePageText_data()
{
    QTest::addColumn<QString>("in");
    QTest::addColumn<QString>("out");
    QTest::newRow("empty") << "" << "";
    // Each U+00A0 becomes a plain blank, so two in a row leave two blanks.
    QTest::newRow("non-breaking spaces") << QStringLiteral("US\u00A0$1\u00A0\u00A0") << "US $1  ";
    // Every "%40" turns into "@", including one at the end.
    QTest::newRow("encoded at") << "user%40example.com%40" << "user@example.com@";
    // Only the complete "%40" is decoded: "%4" followed by a blank and "%4O" (letter O) stay, and
    // in "%%40" the first "%" stays.
    QTest::newRow("lower-case and partial codes kept") << "%4 %4O %%40" << "%4 %4O %@";
    QTest::newRow("entity text kept") << "&nbsp;" << "&nbsp;";
}
// clang-format on

void TestTextHelpers::normalizePageText()
{
    QFETCH(QString, in);
    QFETCH(QString, out);
    QCOMPARE(NormalizePageText(in), out);
}

// clang-format off
void TestTextHelpers::removeNonNumeric_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("in");
    QTest::addColumn<QString>("result");
    // The helper takes its argument by reference, so callerAfter is what the caller's string holds
    // once the call returns.
    QTest::addColumn<QString>("callerAfter");

    QTest::newRow("US price, point") << Point() << "US $1,234.56" << "1234.56" << "US $1,234.56";
    // With the comma locale, points in the caller's string become commas; the result keeps only
    // the last comma and drops the others with the letters.
    QTest::newRow("US price, comma") << Comma() << "US $1,234.56" << "1234,56" << "US $1,234,56";
    QTest::newRow("grouping points, comma") << Comma() << "EUR 1.234,56" << "1234,56" << "EUR 1,234,56";
    QTest::newRow("many groups, comma") << Comma() << "1.234.567,89" << "1234567,89" << "1,234,567,89";
    QTest::newRow("one decimal, comma") << Comma() << "12,5" << "12,5" << "12,5";
    // The only separator is also the last, so it is kept even though three digits follow it.
    QTest::newRow("three decimals stay, comma") << Comma() << "1.234" << "1,234" << "1,234";
    QTest::newRow("separator first, comma") << Comma() << ",56" << ",56" << ",56";
    QTest::newRow("two decimals, point") << Point() << "$0.99" << "0.99" << "$0.99";
    // With the point locale every point is kept and commas are dropped.
    QTest::newRow("point keeps every separator") << Point() << "1.234.56" << "1.234.56" << "1.234.56";
    QTest::newRow("blanks and letters dropped") << Point() << " 12 items " << "12" << " 12 items ";
    QTest::newRow("no digits") << Point() << "Free" << "" << "Free";
    QTest::newRow("empty") << Comma() << "" << "" << "";
    // Only ASCII digits count: Arabic-Indic digits and the fullwidth 7 are dropped.
    QTest::newRow("non-ASCII digits dropped") << Point() << QStringLiteral("\u0661\u0662.5 \uFF17") << ".5"
                                              << QStringLiteral("\u0661\u0662.5 \uFF17");
    QTest::newRow("minus sign dropped") << Point() << "-3.50" << "3.50" << "-3.50";
}
// clang-format on

void TestTextHelpers::removeNonNumeric()
{
    QFETCH(QLocale, locale);
    QFETCH(QString, in);
    QFETCH(QString, result);
    QFETCH(QString, callerAfter);
    QLocale::setDefault(locale);

    // Copies the row's value so that the change made through the reference can be checked against
    // callerAfter.
    QString text = in;
    QCOMPARE(RemoveNonNumeric(text), result);
    QCOMPARE(text, callerAfter);
}

// clang-format off
void TestTextHelpers::urlEncode_data()
{
    QTest::addColumn<QString>("in");
    QTest::addColumn<QString>("out");
    // A blank becomes '+' and '&' becomes "%26".
    QTest::newRow("blank and ampersand") << "a b&c" << "a+b%26c";
    QTest::newRow("safe characters") << "A*b_c.d-e@f09" << "A*b_c.d-e@f09";
    // Each escape has two upper-case hex digits, with a leading zero below 0x10.
    QTest::newRow("code 7 with leading zero") << QStringLiteral("\u0007") << "%07";
    QTest::newRow("reserved characters") << "+%/?=#~:" << "%2B%25%2F%3F%3D%23%7E%3A";
    QTest::newRow("Latin-1 letter") << QStringLiteral("caf\u00E9") << "caf%E9";
    // The euro sign and curly quotes map to 0x80, 0x93 and 0x94, as in the Windows-1252
    // single-byte code page.
    QTest::newRow("euro is 0x80 in the code page") << QStringLiteral("5\u20AC") << "5%80";
    QTest::newRow("curly quote") << QStringLiteral("\u201Cx\u201D") << "%93x%94";
    // A character with no byte in that code page becomes '?' and is then escaped as "%3F".
    QTest::newRow("outside the code page") << QStringLiteral("\u4E2D") << "%3F";
    QTest::newRow("line break") << "a\r\nb" << "a%0D%0Ab";
    QTest::newRow("empty") << "" << "";
}
// clang-format on

void TestTextHelpers::urlEncode()
{
    QFETCH(QString, in);
    QFETCH(QString, out);
    QCOMPARE(UrlEncode(in), out);
}

// clang-format off
void TestTextHelpers::filterOutNonNumeric_data()
{
    QTest::addColumn<QLocale>("locale");
    // The key is passed by reference; an accepted key leaves it unchanged, and a rejected one sets
    // it to 0.
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("selection");
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<bool>("accepted");

    QTest::newRow("digit") << Point() << int('7') << "12" << 0 << "" << true;
    QTest::newRow("first separator") << Point() << int('.') << "12" << 0 << "" << true;
    // A second separator is refused while the text already contains one.
    QTest::newRow("second separator swallowed") << Point() << int('.') << "1.2" << 0 << "" << false;
    // The separator is accepted when the selection of 3 covers all of "1.2".
    QTest::newRow("second separator over a selection") << Point() << int('.') << "1.2" << 3 << "" << true;
    QTest::newRow("comma: second comma swallowed") << Comma() << int(',') << "1,2" << 0 << "" << false;
    QTest::newRow("comma: comma over a selection") << Comma() << int(',') << "1,2" << 3 << "" << true;
    QTest::newRow("comma: first comma") << Comma() << int(',') << "12" << 0 << "" << true;
    QTest::newRow("comma: point is not the separator") << Comma() << int('.') << "12" << 0 << "" << false;
    QTest::newRow("point: comma swallowed") << Point() << int(',') << "12" << 0 << "" << false;
    QTest::newRow("letter") << Point() << int('a') << "" << 0 << "" << false;
    QTest::newRow("minus") << Point() << int('-') << "" << 0 << "" << false;
    QTest::newRow("blank") << Point() << int(' ') << "1" << 0 << "" << false;
    // The ASCII control codes Enter (13), Ctrl+C (3), Backspace (8), Ctrl+X (24) and Ctrl+Z (26)
    // are used here; Enter is refused and the others pass.
    QTest::newRow("enter") << Point() << 13 << "1" << 0 << "" << false;
    QTest::newRow("non-ASCII digit") << Point() << 0x0661 << "" << 0 << "" << false;
    QTest::newRow("copy") << Point() << 3 << "1.2" << 0 << "" << true;
    QTest::newRow("backspace") << Point() << 8 << "1.2" << 0 << "" << true;
    QTest::newRow("cut") << Point() << 24 << "1.2" << 3 << "" << true;
    QTest::newRow("undo") << Point() << 26 << "1.2" << 0 << "" << true;
    // Code 22 is Ctrl+V. The paste is accepted only if the clipboard, with outer blanks ignored,
    // holds digits and at most one separator of the current locale.
    QTest::newRow("paste number") << Point() << 22 << "" << 0 << "12.50" << true;
    QTest::newRow("paste number with blanks") << Point() << 22 << "" << 0 << " 7 " << true;
    QTest::newRow("paste text") << Point() << 22 << "" << 0 << "abc" << false;
    QTest::newRow("paste nothing") << Point() << 22 << "" << 0 << "" << false;
    // A separator with no digits around it is refused.
    QTest::newRow("paste lone separator") << Point() << 22 << "" << 0 << "." << false;
    QTest::newRow("paste two separators") << Point() << 22 << "" << 0 << "1.2.3" << false;
    // The grouping comma counts as a foreign character, so the whole paste is refused.
    QTest::newRow("paste grouped number") << Point() << 22 << "" << 0 << "1,234.50" << false;
    QTest::newRow("paste price with symbol") << Point() << 22 << "" << 0 << "$5" << false;
    QTest::newRow("comma: paste comma number") << Comma() << 22 << "" << 0 << "12,5" << true;
    QTest::newRow("comma: paste point number") << Comma() << 22 << "" << 0 << "12.5" << false;
}
// clang-format on

void TestTextHelpers::filterOutNonNumeric()
{
    QFETCH(QLocale, locale);
    QFETCH(int, key);
    QFETCH(QString, text);
    QFETCH(int, selection);
    QFETCH(QString, clipboard);
    QFETCH(bool, accepted);
    QLocale::setDefault(locale);

    int keyCode = key;
    FilterOutNonNumeric(keyCode, text, selection, clipboard);
    // An accepted key must come back unchanged, and a refused key must come back as 0.
    QCOMPARE(keyCode, accepted ? key : 0);
}

void TestTextHelpers::fileExists()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The blank in the name checks that paths with spaces are handled.
    const QString file = dir.filePath(QStringLiteral("Sign In.htm"));
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder")));

    QVERIFY(FileExists(file));
    // A folder that exists still does not count as a file.
    QVERIFY(!FileExists(dir.filePath(QStringLiteral("folder"))));
    QVERIFY(!FileExists(dir.filePath(QStringLiteral("missing.htm"))));
    QVERIFY(!FileExists(dir.filePath(QStringLiteral("missing/Sign In.htm"))));
    // "*.htm" is not expanded as a wildcard, even though "Sign In.htm" would match it.
    QVERIFY(!FileExists(dir.filePath(QStringLiteral("*.htm"))));
    QVERIFY(!FileExists(QString()));
}

// Runs the tests under QCoreApplication, so no GUI is needed; the .moc include is required because
// the Q_OBJECT class is defined in this .cpp.
QTEST_GUILESS_MAIN(TestTextHelpers)
#include "tst_texthelpers.moc"
