// The mark of a snipe's confirmation on its way: in the file before the confirmation leaves, kept by every
// save until the outcome is stored.

#include "core/Auctions.h"
#include "core/Clock.h"
#include "core/InFlightBids.h"
#include "core/ProgramFolder.h"
#include "support/TestSupport.h"

#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

class TestInFlightBids : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void markSurvivesSavesUntilSettled_data();
    void markSurvivesSavesUntilSettled();
    void olderTimesAreNoMark();

private:
    QString Marked(const QString& number) const;

    QTemporaryDir m_dir;
    TestClock m_clock{DateTime::FromParts(2004, 2, 9, 17, 4, 5)};
    QString m_file;
};

void TestInFlightBids::initTestCase()
{
    QVERIFY(m_dir.isValid());
    SetProgramFolder(m_dir.path());
    SetCurrentClock(&m_clock);
}

void TestInFlightBids::cleanupTestCase()
{
    SetCurrentClock(nullptr);
}

QString TestInFlightBids::Marked(const QString& number) const
{
    Auctions stored;
    stored.SetSaveOnDiscard(false);
    if (!stored.Load(m_file) || !stored.Contains(number))
        return u"(not read)"_s;
    return stored.Item(number)->MyBidConfirmationSent().trimmed();
}

void TestInFlightBids::markSurvivesSavesUntilSettled_data()
{
    QTest::addColumn<QByteArray>("lineEnd");
    QTest::newRow("file as the program writes it") << QByteArray("\r\n");
    QTest::newRow("file with LF line ends") << QByteArray("\n");
}

void TestInFlightBids::markSurvivesSavesUntilSettled()
{
    QFETCH(QByteArray, lineEnd);
    m_clock.Set(DateTime::FromParts(2004, 2, 9, 17, 4, 5));
    m_file = m_dir.filePath(u"Snipes.dat"_s);
    Auctions list;
    list.SetSaveOnDiscard(false);
    for (const QString& n : {u"1001"_s, u"1002"_s, u"1003"_s}) {
        Auction a;
        a.SetNumber(n);
        a.SetDescription(u"Listing "_s + n);
        a.SetMyBidStatus(u"PENDING"_s);
        a.SetMyBidAmount(M("30.00"));
        a.SetMyBidQuantity(1);
        a.SetMyBidUserID(u"me_myself"_s);
        a.SetMyBidPassword(u"sesame"_s);
        list.AddLoaded(a);
    }
    QVERIFY(list.Save(m_file));
    if (lineEnd != "\r\n") {
        QFile f(m_file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QByteArray bytes = f.readAll();
        f.close();
        bytes.replace("\r\n", lineEnd);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }

    {
        // The bid's own thread marks the record on disk before the confirmation leaves.
        const InFlightBids::FileScope scope(m_file);
        QVERIFY(InFlightBids::MarkLeaving(u"1002"_s));
    }
    QCOMPARE(Marked(u"1002"_s), u"@170405"_s);
    QCOMPARE(Marked(u"1001"_s), QString());
    QCOMPARE(Marked(u"1003"_s), QString());

    // A save of the list, which knows nothing of the mark yet, keeps it; in another order too.
    m_clock.AdvanceSecs(1);
    list.Sort(u"Number"_s, u"DESC"_s);
    QVERIFY(list.Save());
    QCOMPARE(Marked(u"1002"_s), u"@170405"_s);
    QCOMPARE(Marked(u"1003"_s), QString());

    // Once the outcome is in the list, the next save no longer writes it.
    list.Item(u"1002"_s)->SetMyBidStatus(u"PLACED"_s);
    InFlightBids::Settled(m_file, u"1002"_s);
    QVERIFY(list.Save());
    QCOMPARE(Marked(u"1002"_s), QString());

    // Without a file in scope (a bid placed at once) nothing is marked.
    QVERIFY(InFlightBids::MarkLeaving(u"1001"_s));
    QCOMPARE(Marked(u"1001"_s), QString());
}

void TestInFlightBids::olderTimesAreNoMark()
{
    // Older files keep times of their own in the column; only the program's mark counts.
    QVERIFY(InFlightBids::IsMarked(u"@170405 "_s));
    QVERIFY(!InFlightBids::IsMarked(u"17:04:05"_s));
    QVERIFY(!InFlightBids::IsMarked(u"        "_s));
}

QTEST_GUILESS_MAIN(TestInFlightBids)
#include "tst_inflightbids.moc"
