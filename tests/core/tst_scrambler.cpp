#include "core/Log.h"
#include "core/ProgramFolder.h"
#include "core/Scrambler.h"

#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

namespace {

QString AllTableCharacters()
{
    QString all;
    for (char16_t c = u'!'; c <= u'~'; ++c)
        all += QChar(c);
    return all;
}

// Log lines as (context, message), read back from the log file.
QList<std::pair<QString, QString>> LogEntries()
{
    QFile f(ProgramFile(QString::fromUtf16(LogFiles::kName)));
    QList<std::pair<QString, QString>> entries;
    if (!f.open(QIODevice::ReadOnly))
        return entries;
    const QStringList lines =
        QString::fromLatin1(f.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    for (const QString& line : lines) {
        const QString header = line.left(52);
        const qsizetype open = header.indexOf(QStringLiteral("| ("));
        const QString context = header.mid(open + 3, header.lastIndexOf(u')') - open - 3);
        entries.append({context, line.mid(52)});
    }
    return entries;
}

} // namespace

class TestScrambler : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void tableIsAPermutation();
    void roundTrip_data();
    void roundTrip();
    void imageIsIndependentOfPosition();
    void outsideCharactersPassAndAreReportedTwentyTimes();
    void unscrambleReportsEveryTimeWithoutNumbers();

private:
    QTemporaryDir m_dir;
};

void TestScrambler::init()
{
    QVERIFY(m_dir.isValid());
    SetProgramFolder(m_dir.path());
    QFile::remove(ProgramFile(QString::fromUtf16(LogFiles::kName)));
    ResetScrambleReportCount();
}

void TestScrambler::tableIsAPermutation()
{
    const QString all = AllTableCharacters();
    QCOMPARE(all.size(), 94);
    QSet<QChar> images;
    QSet<QChar> backs;
    int fixedPoints = 0;
    for (const QChar c : all) {
        const QChar image = ScrambleChar(c);
        QVERIFY2(image >= u'!' && image <= u'~', qPrintable(QString(c)));
        images.insert(image);
        backs.insert(UnScrambleChar(c));
        QCOMPARE(UnScrambleChar(image), c);
        fixedPoints += image == c ? 1 : 0;
    }
    QCOMPARE(images.size(), 94);
    QCOMPARE(backs.size(), 94);
    // A table that leaves most characters alone would not hide anything.
    QVERIFY(fixedPoints < 10);
    // The stored form is part of the file formats: a changed table makes existing passwords unreadable.
    QCOMPARE(Scramble(QStringLiteral("Secret pw1")), QStringLiteral("v6{*6R '-0"));
}

void TestScrambler::roundTrip_data()
{
    QTest::addColumn<QString>("clear");
    QTest::newRow("empty") << QString();
    QTest::newRow("all 94 table characters") << AllTableCharacters();
    QTest::newRow("blank inside") << QStringLiteral("my pass word");
    QTest::newRow("accents and euro") << QStringLiteral("pässwörd€");
    QTest::newRow("fifty characters") << QStringLiteral("abcdefghijklmnopqrstuvwxyz0123456789ABCDEFGHIJKLMN");
}

void TestScrambler::roundTrip()
{
    QFETCH(QString, clear);
    const QString scrambled = Scramble(clear);
    QCOMPARE(scrambled.size(), clear.size());
    QCOMPARE(UnScramble(scrambled), clear);
    for (qsizetype i = 0; i < clear.size(); ++i) {
        const bool inTable = clear[i] >= u'!' && clear[i] <= u'~';
        if (!inTable)
            QCOMPARE(scrambled[i], clear[i]); // blanks and accented letters stay where they were
    }
    if (clear == AllTableCharacters()) {
        QVERIFY(scrambled != clear);
        QString sorted = scrambled;
        std::sort(sorted.begin(), sorted.end());
        QCOMPARE(sorted, clear);
    }
}

void TestScrambler::imageIsIndependentOfPosition()
{
    const QString s = Scramble(QStringLiteral("aaXa"));
    QCOMPARE(s[0], ScrambleChar(u'a'));
    QCOMPARE(s[1], s[0]);
    QCOMPARE(s[3], s[0]);
    QCOMPARE(Scramble(QStringLiteral("X")), QString(s[2]));
}

void TestScrambler::outsideCharactersPassAndAreReportedTwentyTimes()
{
    // 25 blanks: only the first 20 are reported, numbered 1 to 20.
    const QString text = QStringLiteral("a b c d e f g h i j k l m n o p q r s t u v w x y z");
    QCOMPARE(text.count(u' '), 25);
    Scramble(text);
    Scramble(QStringLiteral("é"));
    const auto entries = LogEntries();
    QCOMPARE(entries.size(), 40);
    for (int i = 0; i < 20; ++i) {
        QCOMPARE(entries[2 * i].first, QStringLiteral("modMain.ScrambleChar"));
        QVERIFY(entries[2 * i].second.startsWith(QStringLiteral("Unaccounted for character: ")));
        QCOMPARE(entries[2 * i + 1].second,
                 QStringLiteral("Character will not be scrambled (report %1)").arg(i + 1));
    }
    // The log never shows a password's characters.
    ResetScrambleReportCount();
    Scramble(QStringLiteral("é"));
    QVERIFY(!LogEntries().last().second.contains(u'é'));
    QVERIFY(!LogEntries()[LogEntries().size() - 2].second.contains(u'é'));
}

void TestScrambler::unscrambleReportsEveryTimeWithoutNumbers()
{
    for (int i = 0; i < 25; ++i)
        QCOMPARE(UnScrambleChar(u' '), QChar(u' '));
    const auto entries = LogEntries();
    QCOMPARE(entries.size(), 50);
    QCOMPARE(entries[48].first, QStringLiteral("modMain.UnScrambleChar"));
    QVERIFY(entries[48].second.startsWith(QStringLiteral("Unaccounted for character: ")));
    QCOMPARE(entries[49].second, QStringLiteral("Character will not be scrambled"));
}

QTEST_GUILESS_MAIN(TestScrambler)
#include "tst_scrambler.moc"
