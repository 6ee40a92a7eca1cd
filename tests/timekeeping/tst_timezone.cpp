/*
 * Tests the time-zone layer. DayLightSavingsTime answers, by a country code's rule, for a given
 * local time or for the installed clock's time. ZoneBiasOf turns a QTimeZone into standard and
 * daylight biases in minutes. TimeDifferential turns options, biases and a local time into the
 * hours of eBay's clock minus the user's. Most expectations are checked against Qt's time-zone
 * database. init installs the member TestClock and empties the log in a temporary program folder
 * for every row, and cleanup removes both, so overloads without a time argument read m_clock.
 */
#include "core/Clock.h"
#include "core/DateTime.h"
#include "core/Log.h"
#include "core/ProgramFolder.h"
#include "core/TextFile.h"
#include "timekeeping/TimeZone.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

namespace {

// Any part not given defaults to zero, so At(2024, 3, 10, 2) means 02:00:00.000.
DateTime At(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0)
{
    return DateTime::FromParts(y, mo, d, h, mi, s, ms);
}

QTimeZone Zone(const char* id)
{
    return QTimeZone(QByteArray(id));
}

// Only the country code and the adjust flag are set, so the offset comes from the country rule and
// the biases; the remaining fields keep TimeZoneOptions' defaults, with the user's own offset off.
TimeZoneOptions Automatic(int ctry, bool adjust = true)
{
    TimeZoneOptions o;
    o.Ctry = ctry;
    o.AdjustForDaylightSavingsTime = adjust;
    return o;
}

// The local time of a zone read as the moment it names there (tests only: the program never does this).
QDateTime InZone(const DateTime& local, const QTimeZone& zone)
{
    // The same calendar date and clock time, placed in the given zone.
    return QDateTime(local.Date(), local.Time(), zone);
}

} // namespace

// Lets DateTime and TimeZoneOptions be QTest data columns.
Q_DECLARE_METATYPE(DateTime)
Q_DECLARE_METATYPE(TimeZoneOptions)

class TestTimeZone : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void daylightBoundaries_data();
    void daylightBoundaries();
    void ruleDaysMatchZoneDatabase_data();
    void ruleDaysMatchZoneDatabase();
    void daylightFollowsClock();

    void zoneBias_data();
    void zoneBias();

    void timeDifferential_data();
    void timeDifferential();
    void timeDifferentialMatchesRealZones_data();
    void timeDifferentialMatchesRealZones();
    void timeDifferentialReadsSystemZone();

    void userCountryCode_data();
    void userCountryCode();
    void countryTable();

private:
    QString LogText() const;
    // Set by the tests to the moment that the clock-reading overloads use.
    TestClock m_clock;
    QTemporaryDir m_home;
};

void TestTimeZone::init()
{
    QVERIFY(m_home.isValid());
    SetProgramFolder(m_home.path());
    QFile::remove(m_home.filePath(QString::fromUtf16(LogFiles::kName)));
    // Installed before each row, so overloads without a time read m_clock rather than the real
    // time.
    SetCurrentClock(&m_clock);
}

void TestTimeZone::cleanup()
{
    // Removed before the folder is reset, leaving nothing of this test installed.
    SetCurrentClock(nullptr);
    SetProgramFolder(QString());
}

QString TestTimeZone::LogText() const
{
    QFile f(m_home.filePath(QString::fromUtf16(LogFiles::kName)));
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return TextFile::FromWindows1252(f.readAll());
}

void TestTimeZone::daylightBoundaries_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<DateTime>("local");
    QTest::addColumn<bool>("inDaylight");

    // One second before, at and after every start and end; both ends belong to the period.
    struct Edge
    {
        const char* name;
        int code;
        DateTime moment;
        bool isStart;
    };
    // The moments are local times at which each rule changes.
    const Edge edges[] = {
        // US: second Sunday of March 02:00 to first Sunday of November 02:00.
        {"US 2024 start", 1, At(2024, 3, 10, 2), true},
        {"US 2024 end", 1, At(2024, 11, 3, 2), false},
        {"US 2025 start", 1, At(2025, 3, 9, 2), true},
        {"US 2025 end", 1, At(2025, 11, 2, 2), false},
        // A month whose first day is a Sunday: the second Sunday is the 8th.
        {"US 2026 start", 1, At(2026, 3, 8, 2), true},
        {"Canada follows US", 2, At(2024, 3, 10, 2), true},
        {"Norway follows US", 47, At(2024, 11, 3, 2), false},
        {"unlisted code follows US", 999, At(2024, 3, 10, 2), true},
        // Europe: last Sunday of March 01:00 to last Sunday of October 01:00.
        {"Germany 2024 start", 49, At(2024, 3, 31, 1), true},
        {"Germany 2024 end", 49, At(2024, 10, 27, 1), false},
        {"UK 2025 start", 44, At(2025, 3, 30, 1), true},
        {"UK 2025 end", 44, At(2025, 10, 26, 1), false},
        // Australia: first Sunday of October to first Sunday of April, across the new year.
        {"Australia 2023 start", 61, At(2023, 10, 1, 0), true},
        {"Australia 2024 end", 61, At(2024, 4, 7, 0), false},
        {"Australia 2024 start", 61, At(2024, 10, 6, 0), true},
        {"Australia 2025 end", 61, At(2025, 4, 6, 0), false},
        // New Zealand: last Sunday of September to first Sunday of April.
        {"New Zealand 2023 start", 64, At(2023, 9, 24, 0), true},
        {"New Zealand 2024 end", 64, At(2024, 4, 7, 0), false},
        {"New Zealand 2024 start", 64, At(2024, 9, 29, 0), true},
        {"New Zealand 2025 end", 64, At(2025, 4, 6, 0), false},
        // Israel: the Friday before the last Sunday of March to the last Sunday of October.
        {"Israel 2024 start", 972, At(2024, 3, 29, 0), true},
        {"Israel 2024 end", 972, At(2024, 10, 27, 0), false},
        {"Israel 2025 start", 972, At(2025, 3, 28, 0), true},
        {"Israel 2025 end", 972, At(2025, 10, 26, 0), false},
    };
    // Each edge gives three rows, and both ends count as daylight. For the US 2024 start (03-10
    // 02:00): 01:59:59 is false, 02:00:00 true, 02:00:01 true. For the end (11-03 02:00): 01:59:59
    // is true, 02:00:00 true, 02:00:01 false.
    for (const Edge& e : edges) {
        const QByteArray name(e.name);
        QTest::newRow(name + " -1s") << e.code << e.moment.AddSecs(-1) << !e.isStart;
        QTest::newRow(name + " at") << e.code << e.moment << true;
        QTest::newRow(name + " +1s") << e.code << e.moment.AddSecs(1) << e.isStart;
    }
    // Compared to the whole second the clock shows.
    QTest::newRow("US start -0.5s") << 1 << At(2024, 3, 10, 1, 59, 59, 500) << false;
    QTest::newRow("US end +0.5s") << 1 << At(2024, 11, 3, 2, 0, 0, 500) << true;

    // The months between the southern periods.
    QTest::newRow("Australia 15 Jan") << 61 << At(2024, 1, 15, 12) << true;
    QTest::newRow("Australia 15 May") << 61 << At(2024, 5, 15, 12) << false;
    QTest::newRow("Australia 30 Sep") << 61 << At(2024, 9, 30, 12) << false;
    QTest::newRow("Australia 31 Dec") << 61 << At(2024, 12, 31, 23, 59, 59) << true;
    QTest::newRow("New Zealand 15 Aug") << 64 << At(2024, 8, 15, 12) << false;
    QTest::newRow("New Zealand 1 Jan") << 64 << At(2025, 1, 1, 0) << true;
    QTest::newRow("US 4 Jul") << 1 << At(2024, 7, 4, 12) << true;
    QTest::newRow("US 25 Dec") << 1 << At(2024, 12, 25, 12) << false;
    QTest::newRow("Europe 15 Jan") << 49 << At(2024, 1, 15, 12) << false;

    // No daylight saving at all.
    for (int code : {55, 81, 976}) {
        for (const DateTime& t : {At(2024, 1, 15, 12), At(2024, 2, 18, 0), At(2024, 7, 4, 12),
                                  At(2024, 11, 3, 0), At(2024, 12, 31, 23, 59, 59)}) {
            QTest::addRow("code %d at %s", code, qPrintable(t.ToText())) << code << t << false;
        }
    }
}

void TestTimeZone::daylightBoundaries()
{
    QFETCH(int, code);
    QFETCH(DateTime, local);
    QFETCH(bool, inDaylight);
    // The row's int code is narrowed to the qint16 the function takes.
    QCOMPARE(DayLightSavingsTime(static_cast<qint16>(code), local), inDaylight);
}

void TestTimeZone::ruleDaysMatchZoneDatabase_data()
{
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<int>("code");
    QTest::newRow("US") << QByteArray("America/New_York") << 1;
    QTest::newRow("Europe") << QByteArray("Europe/Berlin") << 49;
    QTest::newRow("Australia") << QByteArray("Australia/Sydney") << 61;
    QTest::newRow("New Zealand") << QByteArray("Pacific/Auckland") << 64;
    QTest::newRow("Israel") << QByteArray("Asia/Jerusalem") << 972;
    // Brazil's rule has no daylight period, so no transitions are expected in its zone.
    QTest::newRow("Brazil") << QByteArray("America/Sao_Paulo") << 55;
}

// The rules change on the same days as the time-zone database in every year of today's rules.
void TestTimeZone::ruleDaysMatchZoneDatabase()
{
    QFETCH(QByteArray, zone);
    QFETCH(int, code);
    const QTimeZone tz(zone);
    QVERIFY2(tz.isValid(), zone.constData());
    // 2020 through 2037 in UTC; each transition is judged on its local date in the zone.
    const auto transitions = tz.transitions(QDateTime(QDate(2020, 1, 1), QTime(0, 0), Qt::UTC),
                                            QDateTime(QDate(2037, 12, 31), QTime(0, 0), Qt::UTC));
    int starts = 0;
    int ends = 0;
    for (const auto& t : transitions) {
        const QDate day = t.atUtc.toTimeZone(tz).date();
        // A transition into a nonzero daylight offset is a start; one back to zero is an end.
        const bool isStart = t.daylightTimeOffset != 0;
        (isStart ? starts : ends) += 1;
        // Noon on the day before and the day after compares only the day of the change, not its
        // hour. For example, the US start on 2024-03-10 checks 03-09 12:00 as false and 03-11
        // 12:00 as true.
        const DateTime before = DateTime::FromParts(day.addDays(-1), QTime(12, 0));
        const DateTime after = DateTime::FromParts(day.addDays(1), QTime(12, 0));
        const QByteArray what = zone + ' ' + day.toString(Qt::ISODate).toLatin1();
        QVERIFY2(DayLightSavingsTime(static_cast<qint16>(code), before) == !isStart, what.constData());
        QVERIFY2(DayLightSavingsTime(static_cast<qint16>(code), after) == isStart, what.constData());
    }
    // For Brazil the loop checks nothing, so the empty list is asserted instead. The others need
    // at least 17 starts and 17 ends in the 18 years.
    if (code == 55) {
        QCOMPARE(transitions.size(), 0);
    } else {
        QVERIFY(starts >= 17);
        QVERIFY(ends >= 17);
    }
}

void TestTimeZone::daylightFollowsClock()
{
    // One second before the US 2024 start it is standard time; advancing the clock to 02:00:00
    // makes it daylight.
    m_clock.Set(At(2024, 3, 10, 1, 59, 59));
    QVERIFY(!DayLightSavingsTime(1));
    m_clock.AdvanceSecs(1);
    QVERIFY(DayLightSavingsTime(1));
}

// Bias is the minutes of UTC minus local standard time, positive west of Greenwich. The rows fit
// Bias plus DaylightBias being the daylight bias: New York 300 − 60 = 240 minutes behind UTC in
// summer, and Lord Howe −630 − 30 = −660, eleven hours ahead.
void TestTimeZone::zoneBias_data()
{
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<int>("bias");
    QTest::addColumn<int>("daylightBias");
    QTest::newRow("New York") << QByteArray("America/New_York") << 300 << -60;
    QTest::newRow("Los Angeles") << QByteArray("America/Los_Angeles") << 480 << -60;
    QTest::newRow("Berlin") << QByteArray("Europe/Berlin") << -60 << -60;
    QTest::newRow("Sydney") << QByteArray("Australia/Sydney") << -600 << -60;
    QTest::newRow("Lord Howe half hour") << QByteArray("Australia/Lord_Howe") << -630 << -30;
    // Its database names winter the daylight time; the figures still say standard is the lower offset.
    QTest::newRow("Dublin") << QByteArray("Europe/Dublin") << 0 << -60;
    // Zones without a daylight period give a DaylightBias of 0.
    QTest::newRow("Sao Paulo since 2019") << QByteArray("America/Sao_Paulo") << 180 << 0;
    QTest::newRow("Tokyo") << QByteArray("Asia/Tokyo") << -540 << 0;
    QTest::newRow("Kolkata") << QByteArray("Asia/Kolkata") << -330 << 0;
    QTest::newRow("UTC") << QByteArray("UTC") << 0 << 0;
}

void TestTimeZone::zoneBias()
{
    QFETCH(QByteArray, zone);
    QFETCH(int, bias);
    QFETCH(int, daylightBias);
    const QTimeZone tz(zone);
    QVERIFY2(tz.isValid(), zone.constData());
    // Winter and summer of both hemispheres give the same figures.
    for (const DateTime& near : {At(2024, 1, 15, 12), At(2024, 7, 15, 12)}) {
        // The figures come from the zone's rules around the given local time.
        const ZoneBias b = ZoneBiasOf(tz, near);
        QCOMPARE(b.Bias, bias);
        QCOMPARE(b.DaylightBias, daylightBias);
    }
}

// Hours are eBay's clock minus the user's. The rows show eBay's clock following the US rule, and
// the user's moving only when adjusting, with the country's rule in daylight and daylightBias
// nonzero. Germany on 20 March 2024: Berlin is still UTC+1 while the Pacific is UTC−7, giving −7 −
// 1 = −8.
void TestTimeZone::timeDifferential_data()
{
    QTest::addColumn<TimeZoneOptions>("options");
    QTest::addColumn<int>("bias");
    QTest::addColumn<int>("daylightBias");
    QTest::addColumn<DateTime>("local");
    QTest::addColumn<float>("hours");

    const DateTime summer = At(2024, 7, 15, 12);
    const DateTime winter = At(2024, 1, 15, 12);
    // US Eastern, both in daylight time with the clock adjusted.
    QTest::newRow("Eastern summer") << Automatic(1) << 300 << -60 << summer << -3.0f;
    QTest::newRow("Eastern winter") << Automatic(1) << 300 << -60 << winter << -3.0f;
    // Without the adjustment the local clock stays on standard time while eBay's moves.
    QTest::newRow("Eastern summer not adjusted") << Automatic(1, false) << 300 << -60 << summer << -2.0f;
    QTest::newRow("Pacific summer") << Automatic(1) << 480 << -60 << summer << 0.0f;
    // Germany between the US start (10 March) and the European one (31 March): eBay has moved, Germany not.
    QTest::newRow("Germany after US start") << Automatic(49) << -60 << -60 << At(2024, 3, 20, 12) << -8.0f;
    QTest::newRow("Germany both moved") << Automatic(49) << -60 << -60 << At(2024, 4, 3, 12) << -9.0f;
    QTest::newRow("Germany before US end") << Automatic(49) << -60 << -60 << At(2024, 10, 30, 12) << -8.0f;
    QTest::newRow("Germany winter") << Automatic(49) << -60 << -60 << winter << -9.0f;
    // Sydney in its summer: the user has moved and eBay has not.
    QTest::newRow("Sydney January") << Automatic(61) << -600 << -60 << winter << -19.0f;
    QTest::newRow("Sydney January not adjusted") << Automatic(61, false) << -600 << -60 << winter << -18.0f;
    QTest::newRow("Sydney July") << Automatic(61) << -600 << -60 << summer << -17.0f;
    QTest::newRow("Sydney both moved") << Automatic(61) << -600 << -60 << At(2024, 10, 20, 12) << -18.0f;
    // A zone without daylight time under a rule that has it: nothing moved locally.
    QTest::newRow("Brisbane January") << Automatic(61) << -600 << 0 << winter << -18.0f;
    QTest::newRow("Brisbane November") << Automatic(61) << -600 << 0 << At(2024, 10, 20, 12) << -17.0f;
    QTest::newRow("Tokyo summer") << Automatic(81) << -540 << 0 << summer << -16.0f;
    QTest::newRow("Tokyo winter") << Automatic(81) << -540 << 0 << winter << -17.0f;
    // A bias of −330 gives UTC+5:30; with the Pacific at UTC−8 the result is −13.5, so half hours
    // come through.
    QTest::newRow("India half hour") << Automatic(81) << -330 << 0 << winter << -13.5f;
    // Code 0 is treated as the US, as userCountryCode also expects.
    QTest::newRow("country 0 is US") << Automatic(0) << 300 << -60 << summer << -3.0f;

    // The user's own offset decides alone.
    TimeZoneOptions own;
    // With this flag set, the country and the biases have no effect: 3 hours ahead gives −3 and
    // behind gives +3, in either season.
    own.UseUserTimeZoneOffset = true;
    own.UserTimeZoneOffset = 3;
    own.Ctry = 61;
    QTest::newRow("own offset ahead") << own << -600 << -60 << winter << -3.0f;
    QTest::newRow("own offset ahead summer") << own << 300 << -60 << summer << -3.0f;
    own.UserTimeZoneOffsetBehind = true;
    QTest::newRow("own offset behind") << own << -600 << -60 << winter << 3.0f;
    own.UserTimeZoneOffset = 5.5f;
    QTest::newRow("own offset fractional behind") << own << 0 << 0 << summer << 5.5f;
    own.UserTimeZoneOffsetBehind = false;
    QTest::newRow("own offset fractional ahead") << own << 0 << 0 << summer << -5.5f;
}

void TestTimeZone::timeDifferential()
{
    QFETCH(TimeZoneOptions, options);
    QFETCH(int, bias);
    QFETCH(int, daylightBias);
    QFETCH(DateTime, local);
    QFETCH(float, hours);
    // The ZoneBias is built from the row's two figures, so no real zone is consulted here.
    QCOMPARE(TimeDifferential(options, ZoneBias{bias, daylightBias}, local), hours);
}

void TestTimeZone::timeDifferentialMatchesRealZones_data()
{
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<int>("code");
    QTest::newRow("New York") << QByteArray("America/New_York") << 1;
    QTest::newRow("Chicago") << QByteArray("America/Chicago") << 1;
    QTest::newRow("Los Angeles") << QByteArray("America/Los_Angeles") << 1;
    QTest::newRow("Toronto") << QByteArray("America/Toronto") << 2;
    QTest::newRow("Berlin") << QByteArray("Europe/Berlin") << 49;
    QTest::newRow("London") << QByteArray("Europe/London") << 44;
    QTest::newRow("Dublin") << QByteArray("Europe/Dublin") << 353;
    QTest::newRow("Helsinki") << QByteArray("Europe/Helsinki") << 358;
    QTest::newRow("Sydney") << QByteArray("Australia/Sydney") << 61;
    QTest::newRow("Brisbane") << QByteArray("Australia/Brisbane") << 61;
    QTest::newRow("Auckland") << QByteArray("Pacific/Auckland") << 64;
    QTest::newRow("Jerusalem") << QByteArray("Asia/Jerusalem") << 972;
    QTest::newRow("Sao Paulo") << QByteArray("America/Sao_Paulo") << 55;
    QTest::newRow("Tokyo") << QByteArray("Asia/Tokyo") << 81;
}

// Away from the changeover days the offset is the true one: eBay's clock minus the user's.
void TestTimeZone::timeDifferentialMatchesRealZones()
{
    QFETCH(QByteArray, zone);
    QFETCH(int, code);
    const QTimeZone tz(zone);
    // The expected difference is taken against Los Angeles time.
    const QTimeZone pacific = Zone("America/Los_Angeles");
    QVERIFY2(tz.isValid() && pacific.isValid(), zone.constData());
    const TimeZoneOptions options = Automatic(code);
    int checked = 0;
    for (int year : {2024, 2025, 2026}) {
        for (int month = 1; month <= 12; ++month) {
            for (int day : {3, 12, 21, 28}) {
                const DateTime local = At(year, month, day, 12);
                const QDateTime moment = InZone(local, tz);
                const QDateTime from = moment.addDays(-2);
                const QDateTime to = moment.addDays(2);
                // A change within two days either side, in the user's zone or in Los Angeles,
                // skips the day, so only days with both offsets settled are compared.
                if (!tz.transitions(from, to).isEmpty() || !pacific.transitions(from, to).isEmpty())
                    continue;
                // Offsets are in seconds east of UTC. Berlin in July: (−25200 − 7200) / 3600 = −9.
                const float expected =
                    static_cast<float>(pacific.offsetFromUtc(moment) - tz.offsetFromUtc(moment)) / 3600.0f;
                // This overload takes the local time from the installed clock.
                m_clock.Set(local);
                QVERIFY2(TimeDifferential(options, tz) == expected,
                         qPrintable(local.ToText() + QStringLiteral(" gives %1, expected %2")
                                                         .arg(TimeDifferential(options, tz))
                                                         .arg(expected)));
                ++checked;
            }
        }
    }
    // 3 years × 12 months × 4 days gives 144 candidates; over 100 must survive the skips, so a run
    // that skipped nearly everything fails.
    QVERIFY(checked > 100);
}

void TestTimeZone::timeDifferentialReadsSystemZone()
{
    // Both the value and whether TZ was set at all are kept, so it can be restored to either
    // state.
    const QByteArray oldTz = qgetenv("TZ");
    const bool hadTz = qEnvironmentVariableIsSet("TZ");
    qputenv("TZ", "Europe/Berlin");
    // Checked before TZ is restored; it decides at the end whether the two results mean anything.
    const bool followsTz = QTimeZone::systemTimeZoneId() == "Europe/Berlin";
    m_clock.Set(At(2024, 1, 15, 12));
    // The one-argument form reads the system zone, which is set here through TZ.
    const float winter = TimeDifferential(Automatic(49));
    m_clock.Set(At(2024, 3, 20, 12));
    const float spring = TimeDifferential(Automatic(49));
    // TZ is restored before any QCOMPARE or QSKIP can leave the function, so a failure cannot
    // leave Berlin as the zone of later tests.
    if (hadTz)
        qputenv("TZ", oldTz);
    else
        qunsetenv("TZ");
    if (!followsTz)
        QSKIP("the system zone does not follow TZ here");
    // These match the Germany rows of timeDifferential: −9 in winter, and −8 between the US and
    // European starts.
    QCOMPARE(winter, -9.0f);
    QCOMPARE(spring, -8.0f);
}

void TestTimeZone::userCountryCode_data()
{
    // Positive values within qint16 range pass through unchanged, and 0 or negatives become 1
    // silently. Values outside qint16's range become 1 with a logged message.
    QTest::addColumn<int>("ctry");
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("logged");
    QTest::newRow("Germany") << 49 << 49 << false;
    QTest::newRow("Greenland") << 9999 << 9999 << false;
    QTest::newRow("zero") << 0 << 1 << false;
    QTest::newRow("negative") << -44 << 1 << false;
    QTest::newRow("too large") << 70000 << 1 << true;
    QTest::newRow("too small") << -70000 << 1 << true;
}

void TestTimeZone::userCountryCode()
{
    QFETCH(int, ctry);
    QFETCH(int, code);
    QFETCH(bool, logged);
    QCOMPARE(int(GetUserCountryCode(ctry)), code);
    const QString log = LogText();
    // The message and the routine name are both present when a message is expected, and both
    // absent when it is not.
    QCOMPARE(log.contains(QStringLiteral("Defaulting to US")), logged);
    QCOMPARE(log.contains(QStringLiteral("(modMain.GetUserCountryCode)")), logged);
}

void TestTimeZone::countryTable()
{
    // The table starts with code 61 and ends with "United States"; every pair is checked for a
    // repeated code.
    const auto table = CountryTable();
    QCOMPARE(table.front().Code, qint16(61));
    QCOMPARE(QString::fromUtf16(table.back().Name), QStringLiteral("United States"));
    for (size_t i = 0; i < table.size(); ++i) {
        for (size_t j = i + 1; j < table.size(); ++j)
            QVERIFY(table[i].Code != table[j].Code);
    }
    // Codes 2 and 47 follow the US rule, 9999 the European one and 55 Brazil's; a code not in the
    // table falls back to the US rule, as daylightBoundaries expects for 999.
    QCOMPARE(DaylightRuleOf(2), DaylightRule::US);
    QCOMPARE(DaylightRuleOf(47), DaylightRule::US);
    QCOMPARE(DaylightRuleOf(9999), DaylightRule::Europe);
    QCOMPARE(DaylightRuleOf(55), DaylightRule::Brazil);
    QCOMPARE(DaylightRuleOf(12345), DaylightRule::US);
}

// Runs the slots under a QCoreApplication with Qt Test's stock main.
QTEST_GUILESS_MAIN(TestTimeZone)
#include "tst_timezone.moc"
