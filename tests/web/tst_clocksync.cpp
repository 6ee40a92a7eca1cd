/*
 * Tests clock synchronisation with eBay's time page: finding the official time in a page, the
 * number of requests and the clock correction made from their durations, failures that leave the
 * clock and the last sync time as they were, the status text a success clears, and the program's
 * own time host. SynchronizeTimeToEbay reads pages through a ClockSyncHost: SimTimeHost reads the
 * simulator's page through GetHTML and moves both clocks by scripted durations, while PageHost
 * returns a fixed page. initTestCase points the hosts at the simulator and installs the test clock
 * and UI once. init resets the log file, faults, time page, clock offset and last sync time before
 * each test.
 */
#include "EbaySim.h"
#include "core/Clock.h"
#include "core/ProgramFolder.h"
#include "core/UiHooks.h"
#include "timekeeping/ClockSync.h"
#include "web/EbayTimeSync.h"
#include "web/HttpTransport.h"
#include "web/ItemRefresh.h"
#include "web/Sites.h"

#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {

// The local clock of the tests; eBay is three hours ahead of it (the user sits on the US east coast).
const DateTime kLocal = DateTime::FromParts(2004, 2, 9, 12, 0, 0);
// Hours eBay is ahead of the local clock; both hosts report it as the differential.
constexpr float kDifferential = 3.0f;
// The status text a failure sets and the only text a success clears.
const QString kUnable = u"Unable to synchronize clock with eBay!"_s;

// Keeps the latest status, which StatusText hands back to the sync code, together with every text
// set and a count of beeps.
class RecordingUi : public UiHooks
{
public:
    void SetStatusText(const QString& text) override
    {
        status = text;
        statusTexts << text;
    }
    QString StatusText() const override { return status; }
    void Beep() override { ++beeps; }
    QString status;
    QStringList statusTexts;
    int beeps = 0;
};

// Reads the simulator's time page through the program's transport. Each request "takes" the next of the
// scripted durations: the simulator really waits a hundredth of it, and the local clock and eBay's clock
// both move on by all of it, so no test waits for seconds.
class SimTimeHost : public ClockSyncHost
{
public:
    // Each scripted duration becomes a real simulator delay of a hundredth of it: 3200 ms waits 32
    // ms.
    SimTimeHost(EbaySim& sim, TestClock& clock, QList<int> durationsMs)
        : m_sim(sim), m_clock(clock), m_durations(std::move(durationsMs))
    {
        SimTimePage page = sim.TimePage();
        page.delaysMs.clear();
        for (int d : m_durations)
            page.delaysMs << d / 100;
        sim.SetTimePage(page);
    }
    QString ReadTimePage() override
    {
        ++requests;
        const QString page = GetHTML(TimePageUrl());
        // Durations are used in order, and the last one is kept for every request after it; an
        // empty list gives 0.
        const int d = m_durations.size() > 1 ? m_durations.takeFirst() : m_durations.value(0);
        m_clock.AdvanceMSecs(d);
        // The simulator's eBay clock moves in step with the local clock, so the page shows the
        // time at the answer's end.
        m_sim.SetNow(m_sim.Now().AddMSecs(d));
        return page;
    }
    float TimeDifferential() override { return kDifferential; }
    int requests = 0;

private:
    EbaySim& m_sim;
    TestClock& m_clock;
    QList<int> m_durations;
};

// Answers with a fixed page at once.
class PageHost : public ClockSyncHost
{
public:
    explicit PageHost(QString page) : m_page(std::move(page)) {}
    QString ReadTimePage() override
    {
        ++requests;
        return m_page;
    }
    float TimeDifferential() override { return kDifferential; }
    int requests = 0;

private:
    QString m_page;
};

// Drops the first 52 characters of each line, the part before the message, and skips shorter
// lines; a missing log gives an empty list.
QStringList LogMessages()
{
    QStringList messages;
    QFile f(ProgramFile(u"MorvaskLog.txt"_s));
    if (!f.open(QIODevice::ReadOnly))
        return messages;
    for (QByteArray line : f.readAll().split('\n')) {
        line = line.trimmed();
        if (line.size() >= 52)
            messages << QString::fromLatin1(line.mid(52));
    }
    return messages;
}

} // namespace

class TestClockSync : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void officialTimeText_data();
    void officialTimeText();
    void requestsAndCorrection_data();
    void requestsAndCorrection();
    void failuresLeaveTheClockAlone_data();
    void failuresLeaveTheClockAlone();
    void successClearsOnlyItsOwnFailureText();
    void programSynchronisationReadsTheTimeHost();

private:
    int TimeRequests() const;

    EbaySim m_sim;
    TestClock m_clock{kLocal};
    RecordingUi m_ui;
    QTemporaryDir m_home;
};

// Counts the simulator requests whose query names TimeShow, the time page.
int TestClockSync::TimeRequests() const
{
    int n = 0;
    for (const SimRequest& r : m_sim.Requests())
        n += r.query.contains(u"TimeShow"_s) ? 1 : 0;
    return n;
}

void TestClockSync::initTestCase()
{
    QVERIFY(m_home.isValid());
    QVERIFY(m_sim.Start());
    SetHostsOverride(m_sim.BaseUrl());
    SetCurrentClock(&m_clock);
    SetUi(&m_ui);
    // Set once so text that depends on the locale is the same on every machine.
    QLocale::setDefault(QLocale::c());
}

void TestClockSync::init()
{
    SetProgramFolder(m_home.path());
    // Each test reads only the log lines it wrote.
    QFile::remove(m_home.filePath(u"MorvaskLog.txt"_s));
    m_sim.ClearFaults();
    m_sim.ClearRequests();
    m_sim.SetTimePage(SimTimePage());
    m_clock.Set(kLocal);
    m_clock.SetOffsetMSecs(0);
    m_ui = RecordingUi();
    // An empty last sync time, so a success or failure can be told by whether it changes.
    SetLastSynchTime(DateTime());
}

void TestClockSync::cleanupTestCase()
{
    SetHostsOverride(QString());
    SetCurrentClock(nullptr);
    SetUi(nullptr);
    SetTimeDifferentialSource({});
    m_sim.Stop();
}

void TestClockSync::officialTimeText_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("text");

    QTest::newRow("tone marker, daylight time")
        << u"<p>At the tone, the time will be... <b>Monday, July 05, 2004 09:15:00 PDT</b></p>"_s
        << u"July 05, 2004 09:15:00 "_s;
    QTest::newRow("official marker, standard time")
        << u"<p>The official eBay Time is now:</p><p><b>Saturday, February 07, 2004 23:59:59 PST</b>"_s
        << u"February 07, 2004 23:59:59 "_s;
    QTest::newRow("tone marker is tried first")
        << u"The official eBay Time is now:</p><p><b>May 01, 2004 01:00:00 PDT "
           u"At the tone, the time will be... <b>May 02, 2004 02:00:00 PDT"_s
        << u"May 02, 2004 02:00:00 "_s;
    // The text is cut at PDT before PST is looked for, so PST stays in the result.
    QTest::newRow("PDT is cut before PST")
        << u"At the tone, the time will be... <b>March 01, 2004 10:00:00 PST PDT"_s
        << u"March 01, 2004 10:00:00 PST "_s;
    // The zone word must come within 50 characters of the time; further away the page gives no
    // time.
    QTest::newRow("zone word beyond 50 characters")
        << u"At the tone, the time will be... <b>March 01, 2004 10:00:00                                 PST"_s
        << QString();
    QTest::newRow("no marker") << u"<html>Service unavailable PST</html>"_s << QString();
}

void TestClockSync::officialTimeText()
{
    QFETCH(QString, page);
    QFETCH(QString, text);
    QString failure;
    QCOMPARE(OfficialTimeText(page, &failure), text);
    // A failure text is set exactly when no time text comes back.
    QCOMPARE(failure.isEmpty(), !text.isEmpty());
}

void TestClockSync::requestsAndCorrection_data()
{
    QTest::addColumn<QList<int>>("durationsMs");
    QTest::addColumn<qint64>("offsetSecs"); // the page's time against the simulator's eBay clock
    QTest::addColumn<int>("form");
    QTest::addColumn<int>("requests");
    QTest::addColumn<QString>("durationLine");
    QTest::addColumn<qint64>("expectedOffsetMs");
    QTest::addColumn<QString>("adjustmentLine");

    // The simulator's eBay clock starts 7 seconds behind the local clock (local + 3 hours - 7 s); the last
    // page shows it, in whole seconds, after the earlier requests' durations, plus offsetSecs; the whole
    // last duration is added when it is a second or more, and the clock is set one second on. The local
    // clock has moved on by every duration meanwhile.
    const int tone = int(SimTimePage::Form::AtTheTone);
    const int official = int(SimTimePage::Form::Official);
    QTest::newRow("fast answer: one request, no correction")
        << QList<int>{200} << qint64(0) << tone << 1
        << u"  Response from eBay took less than one second. Requests: 1"_s << qint64(-7000 + 1000 - 200)
        << u"  PC Clock was adjusted back 6 seconds."_s;
    QTest::newRow("one-second answer is corrected by one second")
        << QList<int>{1500} << qint64(0) << official << 1
        << u"  Response from eBay took one second. Requests: 1"_s << qint64(-7000 + 1000 + 1000 - 1500)
        << u"  PC Clock was adjusted back 6 seconds."_s;
    // A 3.2 s answer is asked again, while a 2 s answer in the forward row is taken at once.
    QTest::newRow("slow answer is asked again")
        << QList<int>{3200, 400} << qint64(0) << tone << 2
        << u"  Response from eBay took less than one second. Requests: 2"_s
        << qint64(-7000 + 3000 + 1000 - 3600) << u"  PC Clock was adjusted back 6 seconds."_s;
    // Three requests at most: the third answer is used even though it too is slow, and its
    // duration in whole seconds is added.
    QTest::newRow("three slow answers: the third with its duration")
        << QList<int>{3000, 4000, 3500} << qint64(0) << official << 3
        << u" Response from eBay took 3 seconds. Requests: 3"_s << qint64(-7000 + 7000 + 3000 + 1000 - 10500)
        << u"  PC Clock was adjusted back 6 seconds."_s;
    QTest::newRow("eBay well ahead: clock goes forward")
        << QList<int>{2000} << qint64(125) << tone << 1
        << u" Response from eBay took 2 seconds. Requests: 1"_s << qint64(-7000 + 125000 + 1000 + 2000 - 2000)
        << u"  PC Clock was adjusted forward 119 seconds."_s;
    // eBay's clock agrees with the local one: set one second on from a page in whole seconds, the clock in
    // force runs 0.9 s ahead, and the log says the second it moved, as the status bar's offset shows it.
    QTest::newRow("clocks agree: the second it moved is logged")
        << QList<int>{100} << qint64(7) << tone << 1
        << u"  Response from eBay took less than one second. Requests: 1"_s << qint64(-7000 + 7000 + 1000 - 100)
        << u"  PC Clock was adjusted forward 1 seconds."_s;
}

void TestClockSync::requestsAndCorrection()
{
    QFETCH(QList<int>, durationsMs);
    QFETCH(qint64, offsetSecs);
    QFETCH(int, form);
    QFETCH(int, requests);
    QFETCH(QString, durationLine);
    QFETCH(qint64, expectedOffsetMs);
    QFETCH(QString, adjustmentLine);

    // eBay's clock is local + 3 hours - 7 s, the start the row expectations count from.
    m_sim.SetNow(kLocal.AddHours(kDifferential).AddSecs(-7));
    SimTimePage page;
    page.form = SimTimePage::Form(form);
    page.offsetSecs = offsetSecs;
    m_sim.SetTimePage(page);
    SimTimeHost host(m_sim, m_clock, durationsMs);

    QVERIFY(SynchronizeTimeToEbay(host, m_clock));

    QCOMPARE(TimeRequests(), requests);
    QCOMPARE(m_clock.OffsetMSecs(), expectedOffsetMs);
    QCOMPARE(LastSynchTime(), m_clock.LocalNow());
    QCOMPARE(m_ui.beeps, 0);
    // A success sets no status text and does not beep.
    QVERIFY(m_ui.statusTexts.isEmpty());
    const QStringList log = LogMessages();
    // Exactly two log lines: how long eBay took, and the adjustment.
    QCOMPARE(log, (QStringList{durationLine, adjustmentLine}));
}

void TestClockSync::failuresLeaveTheClockAlone_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("description");

    QTest::newRow("empty answer") << u"empty"_s << QString()
                                  << u"Unable to synchronize clock with eBay: eBay returned no answer"_s;
    QTest::newRow("connection closed")
        << u"close"_s << QString() << u"Unable to synchronize clock with eBay: eBay returned no answer"_s;
    QTest::newRow("error page without the time")
        << u"notFound"_s << QString() << u"eBay's time page shows no official time"_s;
    QTest::newRow("no zone word") << QString()
                                  << u"At the tone, the time will be... <b>March 01, 2004 10:00:00 GMT</b>"_s
                                  << u"eBay's official time names no time zone"_s;
    QTest::newRow("unreadable date")
        << QString() << u"At the tone, the time will be... <b>Smarch 41, 2004 10:00:00 PST</b>"_s
        << u"eBay's official time could not be read: Smarch 41, 2004 10:00:00"_s;
}

void TestClockSync::failuresLeaveTheClockAlone()
{
    QFETCH(QString, fault);
    QFETCH(QString, page);
    QFETCH(QString, description);

    // An older sync time and a set offset, both of which a failure must leave as they were.
    const DateTime earlier = kLocal.AddSecs(-3600);
    SetLastSynchTime(earlier);
    m_clock.SetOffsetMSecs(1234);
    bool ok = false;
    if (!fault.isEmpty()) {
        // The fault stays on the time page for every request, and still only one request is made.
        QVERIFY(m_sim.AddFault(u"TimeShow"_s, fault, -1));
        SimTimeHost host(m_sim, m_clock, {100});
        ok = SynchronizeTimeToEbay(host, m_clock);
        QCOMPARE(host.requests, 1);
    } else {
        // Pages that arrive but cannot be read exercise the zone and date checks.
        PageHost host(page);
        ok = SynchronizeTimeToEbay(host, m_clock);
        QCOMPARE(host.requests, 1);
    }
    QVERIFY(!ok);
    QCOMPARE(m_clock.OffsetMSecs(), qint64(1234));
    QCOMPARE(LastSynchTime(), earlier);
    QCOMPARE(m_ui.beeps, 1);
    QCOMPARE(m_ui.status, kUnable);
    QVERIFY(LogMessages().contains(u"Unable to synchronize clock with eBay! "_s + description));
}

void TestClockSync::successClearsOnlyItsOwnFailureText()
{
    m_sim.SetNow(kLocal.AddHours(kDifferential));
    {
        // The failure text of an earlier sync is cleared by this success.
        m_ui.status = kUnable;
        SimTimeHost host(m_sim, m_clock, {100});
        QVERIFY(SynchronizeTimeToEbay(host, m_clock));
        QCOMPARE(m_ui.status, QString());
    }
    {
        // Another part's status text is left alone.
        m_ui.status = u"Refreshing Auction Data for eBay Auction 1234"_s;
        SimTimeHost host(m_sim, m_clock, {100});
        QVERIFY(SynchronizeTimeToEbay(host, m_clock));
        QCOMPARE(m_ui.status, u"Refreshing Auction Data for eBay Auction 1234"_s);
    }
}

void TestClockSync::programSynchronisationReadsTheTimeHost()
{
    // The program's own host: the time host's page through GetHTML, the program's differential, the
    // program's clock. The local clock stands still, so the request counts as instant.
    SetTimeDifferentialSource([] { return -1.5f; });
    // The simulator stands 40 s ahead of local - 1.5 hours.
    m_sim.SetNow(kLocal.AddHours(-1.5).AddSecs(40));
    m_clock.SetOffsetMSecs(-500);

    QVERIFY(SynchronizeTimeToEbay());
    QCOMPARE(TimeRequests(), 1);
    QCOMPARE(m_clock.LocalNow(), kLocal.AddSecs(41));
    // The new offset replaces the old -500 rather than adding to it: 40 s ahead plus the second on
    // gives 41000 ms.
    QCOMPARE(m_clock.OffsetMSecs(), qint64(41000));
    // Cleared here as well as in cleanupTestCase, so the later tests use no differential source.
    SetTimeDifferentialSource({});
}

QTEST_GUILESS_MAIN(TestClockSync)
#include "tst_clocksync.moc"
