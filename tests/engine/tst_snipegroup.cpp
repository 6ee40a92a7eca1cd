/*
 * Tests for bid groups, in which a set of pending snipes shares a name and a wanted count so that
 * winning enough of them cancels the rest. The data-driven cases check how a stored group field
 * and user input are parsed, which pending bids are chosen for cancellation, how cancellation
 * clears a bid and reports it, how groups are listed and reassigned, which members end too close
 * together to see each other's outcome, and the status sentence. The last case runs a
 * SnipeScheduler against the simulator second by second. All cases share the fixed test clock and
 * the alert recorder, which initTestCase installs globally; init empties the list, alerts and
 * settings before each case and sets the eBay ID to "me".
 */
#include "EbaySim.h"
#include "bidding/SnipeGroup.h"
#include "core/Auction.h"
#include "core/Auctions.h"
#include "core/Clock.h"
#include "core/ProgramFolder.h"
#include "core/Settings.h"
#include "core/UiHooks.h"
#include "engine/SnipeScheduler.h"
#include "support/SimWiring.h"
#include "support/TestSupport.h"
#include "web/SignIn.h"

#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {

// Collects every alert raised by the code under test so cases can compare them; the main window
// always reports ready and the refresh timer flag is only stored, starting on.
class AlertRecorder : public UiHooks, public SnipeWindow
{
public:
    void RaiseAlert(const QString& message) override { alerts << message; }
    bool MainWindowReady() const override { return true; }
    bool RefreshTimerEnabled() const override { return timerOn; }
    void SetRefreshTimerEnabled(bool enabled) override { timerOn = enabled; }
    void EnableRefreshCommands() override {}
    void PopulateGrid() override {}
    QStringList alerts;
    bool timerOn = true;
};

// One member of a group on the simulator: when it ends after the start and the rival's hidden maximum.
struct SimMember
{
    // Seconds after the simulator's start time; the member's snipe is scheduled 5 s before this
    // end.
    int endsAfter;
    // Money text passed to M(); a rival maximum above the snipe's 30.00 makes that member lost at
    // the end.
    const char* rivalMax;
};

// A row of the list: number, group field, status, time remaining, high bidder, end time (eBay).
struct Row
{
    const char* number;
    const char* group;
    const char* status;
    // Remaining-time text: "Auction Ended" and "Item Ended" mark an ended listing, anything else
    // such as "5 mins" a running one.
    const char* remaining;
    const char* high;
    // Parsed by DateTime::FromText in closeMembers, so it must keep the "yyyy-mm-dd hh:mm:ss"
    // form.
    const char* end;
};

} // namespace

// QTest data columns can only hold types registered with the meta-type system.
Q_DECLARE_METATYPE(std::optional<BidGroup>)
Q_DECLARE_METATYPE(SimMember)

class TestSnipeGroup : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void parseStored_data();
    void parseStored();
    void parseInput_data();
    void parseInput();
    void cancellations_data();
    void cancellations();
    void cancelClearsBidAndReports();
    void cancelWritesNoteWhenAlertsAreOff();
    void groupsInUseAndAssign();
    void closeMembers();
    void statusSentence();
    void groupOnTheSimulator_data();
    void groupOnTheSimulator();

private:
    void Fill(const QList<Row>& rows);

    // Installed as the current clock in initTestCase; groupOnTheSimulator moves it forward, and
    // each case that depends on time sets its own start.
    TestClock m_clock{DateTime::FromParts(2004, 2, 9, 12, 0, 0)};
    AlertRecorder m_ui;
    Auctions m_list;
    QTemporaryDir m_home;
    // Holds the configuration directory that XDG_CONFIG_HOME is pointed at.
    QTemporaryDir m_config;
};

void TestSnipeGroup::initTestCase()
{
    QVERIFY(m_home.isValid());
    QVERIFY(m_config.isValid());
    // Set before any settings are touched, so configuration files resolved through XDG_CONFIG_HOME
    // land in the temporary directory.
    qputenv("XDG_CONFIG_HOME", m_config.path().toLocal8Bit());
    SetCurrentClock(&m_clock);
    SetUi(&m_ui);
    SetProgramFolder(m_home.path());
    // The list is not written out when init clears it between cases.
    m_list.SetSaveOnDiscard(false);
}

void TestSnipeGroup::init()
{
    m_list.Clear();
    m_ui.alerts.clear();
    ResetSettings();
    // Win checks compare high bidders with this ID without regard to case: a row whose high bidder
    // is "ME" counts as won by "me".
    CurrentSettings().EbayID = u"me"_s;
}

void TestSnipeGroup::Fill(const QList<Row>& rows)
{
    for (const Row& r : rows) {
        Auction a;
        a.SetNumber(QString::fromLatin1(r.number));
        a.SetMyBidGroup(QString::fromLatin1(r.group));
        a.SetMyBidStatus(QString::fromLatin1(r.status));
        a.SetTimeRemaining(QString::fromLatin1(r.remaining));
        a.SetHighBidder(QString::fromLatin1(r.high));
        a.SetEndTime(QString::fromLatin1(r.end));
        // Only PENDING rows get a full bid (10.00, user "me", quantity 1), so they look like real
        // scheduled snipes; PLACED rows carry just their status.
        if (a.MyBidStatus() == u"PENDING") {
            a.SetMyBidAmount(M("10.00"));
            a.SetMyBidUserID(u"me"_s);
            a.SetMyBidQuantity(1);
        }
        m_list.AddLoaded(std::move(a));
    }
}

void TestSnipeGroup::parseStored_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<std::optional<BidGroup>>("group");
    const auto g = [](const char* name, int n) {
        return std::optional<BidGroup>(BidGroup{QString::fromUtf8(name), n});
    };
    // A field of only blanks is no group at all, not a group with an empty name.
    QTest::newRow("blank field") << QString(20, u' ') << std::optional<BidGroup>();
    QTest::newRow("name, trailing blanks") << u"camera              "_s << g("camera", 1);
    QTest::newRow("name with count") << u"lens:2"_s << g("lens", 2);
    QTest::newRow("blanks around the colon") << u"lens : 3 "_s << g("lens", 3);
    QTest::newRow("twenty-character name") << u"abcdefghijklmnopqrst"_s << g("abcdefghijklmnopqrst", 1);
    QTest::newRow("count zero clamps to one") << u"lens:0"_s << g("lens", 1);
    QTest::newRow("huge count clamps") << u"lens:99999999999"_s << g("lens", SnipeGroup::kMaxWanted);
    // When the text after the last colon is not an unsigned number, the whole field, colon
    // included, becomes the name with count 1.
    QTest::newRow("suffix not a number is the name") << u"a:b"_s << g("a:b", 1);
    QTest::newRow("negative is part of the name") << u"lens:-2"_s << g("lens:-2", 1);
    QTest::newRow("colon without a name") << u":2"_s << g(":2", 1);
    // Only the last colon separates the count: "a:1:2" gives name "a:1" and count 2.
    QTest::newRow("last colon counts") << u"a:1:2"_s << g("a:1", 2);
}

void TestSnipeGroup::parseStored()
{
    QFETCH(QString, field);
    QFETCH(std::optional<BidGroup>, group);
    QCOMPARE(SnipeGroup::Parse(field), group);
    // Round trip: formatting a parsed group and parsing it again must yield the same group,
    // including clamped counts.
    if (group)
        QCOMPARE(SnipeGroup::Parse(SnipeGroup::Format(*group)), group);
}

void TestSnipeGroup::parseInput_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("error");
    QTest::newRow("empty is no group") << u"  "_s << QString() << false;
    QTest::newRow("name") << u" camera "_s << u"camera"_s << false;
    // A count of 1 is written without its suffix, so "camera:1" is stored as "camera".
    QTest::newRow("count one is stored bare") << u"camera:1"_s << u"camera"_s << false;
    QTest::newRow("count") << u"lens:2"_s << u"lens:2"_s << false;
    QTest::newRow("twenty characters") << u"abcdefghijklmnopqrst"_s << u"abcdefghijklmnopqrst"_s << false;
    // The 20-character limit covers the whole stored text: 17 letters plus ":12" is exactly 20 and
    // passes, while 18 letters plus ":12" is 21 and fails.
    QTest::newRow("twenty with suffix") << u"abcdefghijklmnopq:12"_s << u"abcdefghijklmnopq:12"_s << false;
    QTest::newRow("name too long") << u"abcdefghijklmnopqrstu"_s << QString() << true;
    QTest::newRow("suffix pushes past twenty") << u"abcdefghijklmnopqr:12"_s << QString() << true;
    // Unlike stored fields, which clamp, user input outside 1..999 is rejected with a message.
    QTest::newRow("count zero") << u"lens:0"_s << QString() << true;
    QTest::newRow("count too big") << u"lens:1000"_s << QString() << true;
    QTest::newRow("negative count") << u"x:-1"_s << QString() << true;
    QTest::newRow("signed count") << u"lens:+2"_s << QString() << true;
}

void TestSnipeGroup::parseInput()
{
    QFETCH(QString, text);
    QFETCH(QString, stored);
    QFETCH(bool, error);
    QString message;
    const auto group = SnipeGroup::ParseInput(text, &message);
    QCOMPARE(group ? SnipeGroup::Format(*group) : QString(), stored);
    // An error is signalled only by a non-empty message; every error row also expects no group.
    QCOMPARE(!message.isEmpty(), error);
}

void TestSnipeGroup::cancellations_data()
{
    QTest::addColumn<QList<Row>>("rows");
    QTest::addColumn<QStringList>("cancelled");
    QTest::addColumn<QString>("wonWith");
    const char* e = "Auction Ended";
    // Member names match after trimming and without regard to case, so "CAM " joins "cam"; items
    // with a blank or other group are never cancelled.
    QTest::newRow("first of three won")
        << QList<Row>{{"1", "cam", "PLACED", e, "ME", "2004-02-09 15:00:00"},
                      {"2", "cam", "PENDING", "5 mins", "x", "2004-02-09 15:00:20"},
                      {"3", "CAM ", "PENDING", "5 mins", "x", "2004-02-09 15:00:40"},
                      {"4", "", "PENDING", "5 mins", "x", "2004-02-09 15:00:40"},
                      {"5", "other", "PENDING", "5 mins", "x", "2004-02-09 15:00:40"}}
        << QStringList{u"2"_s, u"3"_s} << u"1"_s;
    QTest::newRow("first lost to another bidder")
        << QList<Row>{{"1", "cam", "PLACED", e, "someone", "2004-02-09 15:00:00"},
                      {"2", "cam", "PENDING", "5 mins", "x", "2004-02-09 15:00:20"}}
        << QStringList{} << QString();
    // A row is picked out by its data tag in cancellations(), since Row has no reserve column.
    QTest::newRow("high bidder but reserve not met")
        << QList<Row>{{"1", "cam", "PLACED", e, "me", "2004-02-09 15:00:00"},
                      {"2", "cam", "PENDING", "5 mins", "x", "2004-02-09 15:00:20"}}
        << QStringList{} << QString();
    QTest::newRow("leading but not yet ended")
        << QList<Row>{{"1", "cam", "PLACED", "0 mins 3 secs", "me", "2004-02-09 15:00:00"},
                      {"2", "cam", "PENDING", "5 mins", "x", "2004-02-09 15:00:20"}}
        << QStringList{} << QString();
    QTest::newRow("count two, one won")
        << QList<Row>{{"1", "lens:2", "PLACED", e, "me", "2004-02-09 15:00:00"},
                      {"2", "lens:2", "PENDING", "5 mins", "x", "2004-02-09 15:00:20"}}
        << QStringList{} << QString();
    // With count 2, "Item Ended" also counts as ended; wonWith names item 2, the win that
    // completed the count.
    QTest::newRow("count two, two won")
        << QList<Row>{{"1", "lens:2", "PLACED", e, "me", "2004-02-09 15:00:00"},
                      {"2", "lens:2", "PLACED", "Item Ended", "me", "2004-02-09 15:00:20"},
                      {"3", "lens:2", "PENDING", "5 mins", "x", "2004-02-09 15:00:40"}}
        << QStringList{u"3"_s} << u"2"_s;
    // Member 1 says one is wanted, member 2 says three: the smaller count applies, so one win
    // cancels item 2.
    QTest::newRow("members disagree: the smaller count holds")
        << QList<Row>{{"1", "lens:1", "PLACED", e, "me", "2004-02-09 15:00:00"},
                      {"2", "lens:3", "PENDING", "5 mins", "x", "2004-02-09 15:00:20"}}
        << QStringList{u"2"_s} << u"1"_s;
    QTest::newRow("empty high bidder is not the user")
        << QList<Row>{{"1", "cam", "", e, "", "2004-02-09 15:00:00"},
                      {"2", "cam", "PENDING", "5 mins", "x", "2004-02-09 15:00:20"}}
        << QStringList{} << QString();
}

void TestSnipeGroup::cancellations()
{
    QFETCH(QList<Row>, rows);
    QFETCH(QStringList, cancelled);
    QFETCH(QString, wonWith);
    Fill(rows);
    // The data tag containing "reserve" marks the only row that needs RESERVE NOT MET on item 1.
    if (QByteArray(QTest::currentDataTag()).contains("reserve"))
        m_list.Item(u"1"_s)->SetReserveStatus(u"RESERVE NOT MET"_s);
    QStringList numbers;
    for (const GroupCancellation& c : SnipeGroup::PendingToCancel(m_list, u"me"_s)) {
        numbers << c.Number;
        // Every cancellation in a case reports the same winning item.
        QCOMPARE(c.WonWith, wonWith);
    }
    QCOMPARE(numbers, cancelled);
}

void TestSnipeGroup::cancelClearsBidAndReports()
{
    Fill({{"1", "cam", "PLACED", "Auction Ended", "me", "2004-02-09 15:00:00"},
          {"2", "cam", "PENDING", "5 mins", "x", "2004-02-09 15:00:20"}});
    Auction& pending = *m_list.Item(u"2"_s);
    pending.SetMyBidPassword(u"secret"_s);
    // A bid already fired is left to its own result.
    QVERIFY(SnipeGroup::CancelWonGroups(m_list, CurrentSettings().EbayID, {u"2"_s}).isEmpty());
    QCOMPARE(pending.MyBidStatus(), u"PENDING"_s);
    QVERIFY(m_ui.alerts.isEmpty());
    const auto done = SnipeGroup::CancelWonGroups(m_list, CurrentSettings().EbayID);
    QCOMPARE(done.size(), 1);
    QCOMPARE(pending.MyBidStatus(), QString());
    QCOMPARE(pending.MyBidAmount(), Money());
    QCOMPARE(pending.MyBidPassword(), QString());
    QCOMPARE(pending.MyBidUserID(), QString());
    QCOMPARE(pending.MyBidQuantity(), 0);
    // A cancelled bid's placing time goes to the far date 3000-01-01, so it can never be due.
    QCOMPARE(pending.MyBidWhenToPlace(), DateTime::FromParts(3000, 1, 1));
    QCOMPARE(pending.MyBidGroup(), u"cam"_s); // still a member, shown as such
    QCOMPARE(m_ui.alerts, QStringList{u"Pending bid on 2 cancelled: group cam already won with item 1"_s});
    // The same message goes to the program log as well as to the alert.
    VERIFY_LOG(QStringList{u"Pending bid on 2 cancelled: group cam already won with item 1"_s});
    // Nothing is left to cancel a second time.
    QVERIFY(SnipeGroup::CancelWonGroups(m_list, CurrentSettings().EbayID).isEmpty());
    QCOMPARE(m_ui.alerts.size(), 1);
}

void TestSnipeGroup::cancelWritesNoteWhenAlertsAreOff()
{
    // With alerts off, nothing is raised; the message is appended to the item's notes instead.
    CurrentSettings().AlertNone = true;
    Fill({{"1", "cam", "PLACED", "Auction Ended", "me", "2004-02-09 15:00:00"},
          {"2", "cam", "PENDING", "5 mins", "x", "2004-02-09 15:00:20"}});
    m_list.Item(u"2"_s)->SetNotes(u"keep this"_s);
    SnipeGroup::CancelWonGroups(m_list, u"me"_s);
    QVERIFY(m_ui.alerts.isEmpty());
    const QString notes = m_list.Item(u"2"_s)->Notes();
    // Existing notes are kept, followed by "&!" and then some prefix before ": " and the message.
    QVERIFY2(notes.startsWith(u"keep this&!"_s), qPrintable(notes));
    QVERIFY2(notes.endsWith(u": Pending bid on 2 cancelled: group cam already won with item 1"_s),
             qPrintable(notes));
}

void TestSnipeGroup::groupsInUseAndAssign()
{
    Fill({{"1", "cam", "PLACED", "Auction Ended", "me", "2004-02-09 15:00:00"},
          {"2", "lens:2", "PENDING", "5 mins", "x", "2004-02-09 15:00:20"},
          {"3", "Cam", "PENDING", "5 mins", "x", "2004-02-09 15:00:40"},
          {"4", "", "", "5 mins", "x", "2004-02-09 15:00:40"}});
    // Item 4 has a blank group and is left out; "cam" and "Cam" form one group named by its first
    // member, with two members of which item 1 is won.
    auto groups = SnipeGroup::GroupsInUse(m_list, u"me"_s);
    QCOMPARE(groups.size(), 2);
    QCOMPARE(groups[0].Group, (BidGroup{u"cam"_s, 1}));
    QCOMPARE(groups[0].Members, 2);
    QCOMPARE(groups[0].Won, 1);
    QCOMPARE(groups[1].Group, (BidGroup{u"lens"_s, 2}));

    // Joining with a new count gives every member that count; leaving clears the field.
    SnipeGroup::Assign(m_list, *m_list.Item(u"4"_s), BidGroup{u"CAM"_s, 3});
    QCOMPARE(m_list.Item(u"4"_s)->MyBidGroup(), u"CAM:3"_s);
    QCOMPARE(m_list.Item(u"1"_s)->MyBidGroup(), u"cam:3"_s);
    QCOMPARE(m_list.Item(u"3"_s)->MyBidGroup(), u"Cam:3"_s);
    QCOMPARE(m_list.Item(u"2"_s)->MyBidGroup(), u"lens:2"_s);
    SnipeGroup::Assign(m_list, *m_list.Item(u"2"_s), std::nullopt);
    QCOMPARE(m_list.Item(u"2"_s)->MyBidGroup(), QString());
}

void TestSnipeGroup::closeMembers()
{
    // Snipes 10 s before their ends; the outcome is known 8 s after an end.
    Fill({{"1", "cam", "PENDING", "5 mins", "x", "2004-02-09 15:00:00"},
          {"2", "cam", "PENDING", "5 mins", "x", "2004-02-09 15:00:02"},
          {"3", "cam", "PENDING", "5 mins", "x", "2004-02-09 15:00:20"},
          {"4", "cam", "PLACED", "Auction Ended", "x", "2004-02-09 15:00:01"},
          {"5", "lens", "PENDING", "5 mins", "x", "2004-02-09 15:00:01"}});
    // Places each snipe 10 s before its end, so item 3, ending 15:00:20, fires at 15:00:10.
    for (qsizetype i = 0; i < m_list.Count(); ++i) {
        Auction& a = m_list.Item(i);
        a.SetMyBidWhenToPlace(DateTime::FromText(a.EndTime()).value().AddSecs(-10));
    }
    const auto at = [](const char* t) { return DateTime::FromText(QString::fromLatin1(t)).value(); };
    const auto close = [&](const char* number, const char* moment, const char* end, const QString& group) {
        // The listing being checked need not be in the list, so number "9" stands for a listing
        // being added to the group.
        return SnipeGroup::CloseMembers(m_list, QString::fromLatin1(number), at(moment), at(end), group);
    };
    // Ends 2 s apart: neither outcome is known before the other fires.
    QCOMPARE(close("1", "2004-02-09 14:59:50", "2004-02-09 15:00:00", u"cam"_s), QStringList{u"2"_s});
    // 20 s later, 10 s before its end, the first outcome has been known for 12 s.
    QCOMPARE(close("3", "2004-02-09 15:00:10", "2004-02-09 15:00:20", u"cam"_s), QStringList{});
    // A snipe set 3 s before its end, 5 s after member 3 ended: blind to it.
    QCOMPARE(close("9", "2004-02-09 15:00:25", "2004-02-09 15:00:28", u"CAM"_s), QStringList{u"3"_s});
    // An earlier-ending listing whose end comes 7 s before member 3's moment.
    QCOMPARE(close("9", "2004-02-09 14:59:00", "2004-02-09 15:00:03", u"cam"_s),
             (QStringList{u"1"_s, u"2"_s, u"3"_s}));
    // Ending at 15:00:01, its outcome is known at 15:00:09, one second before member 3 fires at
    // 15:00:10, so member 3 is no longer close.
    QCOMPARE(close("9", "2004-02-09 14:59:00", "2004-02-09 15:00:01", u"cam"_s),
             (QStringList{u"1"_s, u"2"_s}));
    // Without a group name no member is ever close.
    QCOMPARE(close("9", "2004-02-09 15:00:25", "2004-02-09 15:00:28", QString()), QStringList{});
}

void TestSnipeGroup::statusSentence()
{
    Fill({{"1", "lens:2", "PLACED", "Auction Ended", "me", "2004-02-09 15:00:00"},
          {"2", "lens:2", "PENDING", "5 mins", "x", "2004-02-09 15:00:20"},
          {"3", "cam", "PENDING", "5 mins", "x", "2004-02-09 15:00:20"},
          {"4", "", "PENDING", "5 mins", "x", "2004-02-09 15:00:20"}});
    // The sentence starts with a blank so it can be appended to other status text; item 1 counts
    // as won because it ended with "me" as high bidder.
    QCOMPARE(SnipeGroup::StatusSentence(*m_list.Item(u"2"_s), m_list, u"me"_s),
             u" It belongs to group \"lens\" (2 listings): once 2 of them are won, the group's remaining "
             u"pending bids are cancelled. Won so far: 1."_s);
    QCOMPARE(SnipeGroup::StatusSentence(*m_list.Item(u"3"_s), m_list, u"me"_s),
             u" It belongs to group \"cam\" (1 listings): once 1 of them are won, the group's remaining "
             u"pending bids are cancelled. Won so far: 0."_s);
    // An item with no group gets an empty sentence.
    QCOMPARE(SnipeGroup::StatusSentence(*m_list.Item(u"4"_s), m_list, u"me"_s), QString());
}

QTEST_GUILESS_MAIN(TestSnipeGroup)
#include "tst_snipegroup.moc"

void TestSnipeGroup::groupOnTheSimulator_data()
{
    QTest::addColumn<QString>("group");
    QTest::addColumn<QList<SimMember>>("members");
    QTest::addColumn<QStringList>("confirmed");
    QTest::addColumn<QStringList>("won");
    QTest::addColumn<QStringList>("cancelAlerts");
    // Snipes of 30.00 five seconds before each end; the rival holds 21.00 unless said otherwise.
    QTest::newRow("count 1: the first won cancels the other two")
        << u"cam"_s << QList<SimMember>{{60, "21.00"}, {80, "21.00"}, {100, "21.00"}}
        << QStringList{u"8100"_s} << QStringList{u"8100"_s}
        << QStringList{u"Pending bid on 8101 cancelled: group cam already won with item 8100"_s,
                       u"Pending bid on 8102 cancelled: group cam already won with item 8100"_s};
    // The rival's 50.00 beats the 30.00 snipe on 8100, so 8101 still fires, wins, and is the win
    // that cancels 8102.
    QTest::newRow("the first out-bid at the end: the second fires")
        << u"cam"_s << QList<SimMember>{{60, "50.00"}, {80, "21.00"}, {100, "21.00"}}
        << QStringList{u"8100"_s, u"8101"_s} << QStringList{u"8101"_s}
        << QStringList{u"Pending bid on 8102 cancelled: group cam already won with item 8101"_s};
    QTest::newRow("count 2: two fire and win, the third is cancelled")
        << u"cam:2"_s << QList<SimMember>{{60, "21.00"}, {80, "21.00"}, {100, "21.00"}}
        << QStringList{u"8100"_s, u"8101"_s} << QStringList{u"8100"_s, u"8101"_s}
        << QStringList{u"Pending bid on 8102 cancelled: group cam already won with item 8101"_s};
    // 8101 fires at 57 s, before 8100's outcome can be known, so both snipes are sent and both win
    // even though only one is wanted.
    QTest::newRow("two ending 2 s apart both fire")
        << u"cam"_s << QList<SimMember>{{60, "21.00"}, {62, "21.00"}} << QStringList{u"8100"_s, u"8101"_s}
        << QStringList{u"8100"_s, u"8101"_s} << QStringList{};
}

void TestSnipeGroup::groupOnTheSimulator()
{
    QFETCH(QString, group);
    QFETCH(QList<SimMember>, members);
    QFETCH(QStringList, confirmed);
    QFETCH(QStringList, won);
    QFETCH(QStringList, cancelAlerts);

    EbaySim sim;
    QVERIFY(sim.Start());
    QObject owner;
    // Routes the program's web traffic and time to the simulator; the end of the case undoes this.
    WireToSim(sim, m_clock, m_ui, &owner);
    ResetSignInState();
    const DateTime start = DateTime::FromParts(2004, 2, 9, 12, 0, 0);
    m_clock.Set(start);
    sim.SetNow(start);
    sim.SetUser(u"me"_s, u"sesame"_s);
    for (qsizetype i = 0; i < members.size(); ++i) {
        SimListing l;
        // Items are numbered "810" plus their index, so three members become 8100, 8101 and 8102.
        l.item = u"810"_s + QString::number(i);
        l.title = u"Camera "_s + QString::number(i);
        l.seller = u"sam_seller"_s;
        l.price = M("20.00");
        l.startPrice = M("1.00");
        l.bids = 2;
        l.highBidder = u"rival"_s;
        // The rival leads at 20.00 with this hidden maximum; a snipe of 30.00 wins only when the
        // maximum is lower.
        l.highBidderMax = M(members[i].rivalMax);
        l.starts = start.AddDays(-3);
        l.ends = start.AddSecs(members[i].endsAfter);
        sim.SetListing(l);
        Auction a;
        a.SetNumber(l.item);
        m_list.AddLoaded(std::move(a));
    }
    for (Auction& a : m_list) {
        // Reads each listing from the simulator first, so the end time is filled in before the
        // snipe time is derived from it.
        QVERIFY(UpdateAuctionData(a));
        a.SetMyBidStatus(u"PENDING"_s);
        a.SetMyBidAmount(M("30.00"));
        a.SetMyBidQuantity(1);
        a.SetMyBidUserID(u"me"_s);
        a.SetMyBidPassword(u"sesame"_s);
        a.SetMyBidWhenToPlace(DateTime::FromText(a.EndTime()).value().AddSecs(-5));
        a.SetMyBidGroup(group);
    }
    // Drops the refresh requests above, so only requests made while the scheduler runs are
    // examined.
    sim.ClearRequests();

    SnipeActions real;
    SnipeScheduler scheduler(m_ui, &real, nullptr, EngineThreading::Inline);
    scheduler.SetAuctions(&m_list);
    // One tick per simulated second until 20 s after the last end: with a last end at 100 s that
    // is 121 ticks, and the simulator's time is kept in step with the clock.
    for (int t = 0; t <= members.last().endsAfter + 20; ++t) {
        scheduler.Tick();
        m_clock.AdvanceSecs(1);
        sim.SetNow(m_clock.LocalNow());
    }

    QStringList confirmations;
    for (const SimRequest& r : sim.Requests()) {
        if (r.query.contains(u"MakeBid"_s) &&
            (r.query.contains(u"key="_s) || r.query.contains(u"mode=1"_s))) {
            for (const Auction& a : m_list)
                if (r.query.contains(a.Number()) && !confirmations.contains(a.Number()))
                    confirmations << a.Number();
        }
    }
    QCOMPARE(confirmations, confirmed);
    QStringList wonItems;
    for (const Auction& a : m_list) {
        // A member counts as won when the simulator ends with "me" as its high bidder.
        if (sim.Listing(a.Number())->highBidder == u"me"_s)
            wonItems << a.Number();
    }
    QCOMPARE(wonItems, won);
    QStringList cancels;
    for (const QString& alert : std::as_const(m_ui.alerts))
        if (alert.startsWith(u"Pending bid on"_s))
            cancels << alert;
    QCOMPARE(cancels, cancelAlerts);
    for (const QString& text : cancelAlerts) {
        // Word 3 of "Pending bid on 8102 cancelled: ..." is the item number, here 8102.
        const QString number = text.section(u' ', 3, 3);
        QCOMPARE(m_list.Item(number)->MyBidStatus(), QString());
    }

    m_list.Clear();
    // Unwiring is followed by reinstalling the test's own clock and UI and clearing the sign-in
    // state and cookie, so later cases start signed out.
    UnwireFromSim();
    SetCurrentClock(&m_clock);
    SetUi(&m_ui);
    ResetSignInState();
    Transport().ClearCookie(false);
}
