/*
 * Checks site sign-in, sign-out, the mature-audience (adult) login and the sign-in test button
 * against the local simulator. init reloads a minimal one-user scenario and resets the clock,
 * settings, sign-in state, the installed adult sign-in and both the ordinary and the mature
 * session cookie, so every test starts signed out with an empty request log. Commands turns the
 * simulator's request log into command names, so tests can assert the exact sequence sent. Log
 * lines, recorded message boxes, the session state and the SignInError.htm and
 * MatureLoginErrors.htm files are the other results the tests inspect.
 */
#include "EbaySim.h"
#include "core/Auction.h"
#include "core/Clock.h"
#include "core/ProgramFolder.h"
#include "core/Settings.h"
#include "core/TextHelpers.h"
#include "core/UiHooks.h"
#include "web/HttpTransport.h"
#include "web/ItemRefresh.h"
#include "web/SignIn.h"
#include "web/Sites.h"
#include "support/SimWiring.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {

const DateTime kNow = DateTime::FromParts(2004, 2, 9, 12, 0, 0);
const QString kUser = u"joe_bidder"_s;
const QString kPassword = u"open sesame"_s;
// Characters that would cut a request short or add parameters to it, were they not encoded.
const QString kOddPassword = u"p&ss#w=rd+%"_s;

// Always answers OK, since no test in this file needs a No.
class RecordingUi : public UiHooks
{
public:
    Answer MessageBox(const QString& title, const QString& text, Icon icon, Buttons buttons) override
    {
        Q_UNUSED(buttons);
        boxes << Box{title, text, icon};
        return Answer::Ok;
    }
    struct Box
    {
        QString title, text;
        Icon icon;
    };
    QList<Box> boxes;
};

// Returns an empty string when the file cannot be opened, so a missing error file counts as having
// no entries.
QString ReadFile(const QString& name)
{
    QFile f(ProgramFile(name));
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
}

} // namespace

class TestSignIn : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void signInAnswers_data();
    void signInAnswers();
    void missingCredentialsSendNothing();
    void errorFileKeepsNewestFirst();
    void sessionsAreKeptApart();
    void adultLogin_data();
    void adultLogin();
    void adultLoginTakesTheUsersOwnCredentials();
    void itemRefreshUsesTheAdultLogin();
    void testButton();
    void passwordsAreEncodedAndNeverLogged();

private:
    QStringList Commands() const;
    int Count(const QString& command) const { return int(Commands().count(command)); }

    QTemporaryDir m_home;
    EbaySim m_sim;
    TestClock m_clock{kNow};
    RecordingUi m_ui;
    // Returned by WireToSim; used to inspect and clear the session cookies.
    HttpTransport* m_transport = nullptr;
};

// The eBay command of every request the simulator received, in order ("SignIn", "SignInWelcome", ...);
// a sign-out is "SignOut".
QStringList TestSignIn::Commands() const
{
    QStringList out;
    for (const SimRequest& r : m_sim.Requests()) {
        // A sign-out is recognised by its ssPageName parameter, not by a command name.
        if (r.query.contains(u"ssPageName"_s)) {
            out << u"SignOut"_s;
            continue;
        }
        // E.g. "MfcISAPICommand=SignInWelcome&…" gives "MfcISAPICommand=SignInWelcome"; mid(16)
        // strips the 16-character prefix and leaves "SignInWelcome". A query such as
        // "AdultLogin=1&…" is cut at the '=' below and gives "AdultLogin".
        QString first = r.query.section(u'&', 0, 0);
        if (first.startsWith(u"MfcISAPICommand="_s))
            first = first.mid(16);
        out << first.section(u'=', 0, 0);
    }
    return out;
}

void TestSignIn::initTestCase()
{
    QVERIFY(m_home.isValid());
    QVERIFY(m_sim.Start());
    m_transport = WireToSim(m_sim, m_clock, m_ui, this);
}

void TestSignIn::init()
{
    ResetProgramFolder(m_home.path());
    QVERIFY(m_sim.LoadScenario("{\"now\": \"2004-02-09 12:00:00\"}"));
    m_sim.SetUser(kUser, kPassword);
    m_sim.ClearRequests();
    m_clock.Set(kNow);
    m_ui.boxes.clear();
    ResetSettings();
    ResetSignInState();
    SetAdultSignIn(nullptr);
    // Clears both the ordinary session cookie (false) and the mature one (true), as
    // sessionsAreKeptApart shows them to be separate.
    m_transport->ClearCookie(false);
    m_transport->ClearCookie(true);
}

void TestSignIn::cleanupTestCase()
{
    UnwireFromSim();
    m_sim.Stop();
}

void TestSignIn::signInAnswers_data()
{
    QTest::addColumn<QStringList>("answers"); // forced answers of the sign-in command, in order
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("signedIn");
    QTest::addColumn<int>("attempts");         // sign-in commands sent
    QTest::addColumn<QString>("stateUser");    // SignedInUserID afterwards
    QTest::addColumn<QStringList>("logLines"); // in this order, among the log's lines
    QTest::addColumn<bool>("errorEntry");      // one entry in SignInError.htm

    const QString failed = u"eBay Sign In Failed"_s;
    QTest::newRow("welcome") << QStringList() << kPassword << true << 1 << kUser
                             << QStringList{u"Signing in to eBay..."_s} << false;
    // Each failed attempt logs the failure. The first four are followed by a numbered retry line,
    // and the fifth by the maximum-failure line, so there are at most five attempts.
    QStringList fiveFailures;
    for (int i = 1; i <= 4; ++i)
        fiveFailures << failed << u"eBay Sign In Failure #%1 Attempting to sign in again.."_s.arg(i);
    fiveFailures << failed << u"Maximum sign in attemp failures! Unable to sign in."_s;
    // No answers are queued, so the simulator judges the wrong password itself on every attempt.
    QTest::newRow("input error five times")
        << QStringList() << u"wrong"_s << false << 5 << QString() << fiveFailures << true;
    // Two forced input errors, then the simulator's own welcome: three attempts in all.
    QTest::newRow("input error twice, then welcome")
        << QStringList{u"inputError"_s, u"inputError"_s} << kPassword << true << 3 << kUser
        << QStringList{u"eBay Sign In Failure #1 Attempting to sign in again.."_s,
                       u"eBay Sign In Failure #2 Attempting to sign in again.."_s}
        << false;
    QTest::newRow("wrong password page is final") << QStringList{u"wrongPassword"_s} << kPassword << false
                                                  << 1 << QString() << QStringList{failed} << true;
    // A welcome that asks to try again fails, but the state the welcome set stays.
    QTest::newRow("please try again") << QStringList{u"tryAgain"_s} << kPassword << false << 1 << kUser
                                      << QStringList{u"Signing in to eBay..."_s} << true;
}

void TestSignIn::signInAnswers()
{
    QFETCH(QStringList, answers);
    QFETCH(QString, password);
    QFETCH(bool, signedIn);
    QFETCH(int, attempts);
    QFETCH(QString, stateUser);
    QFETCH(QStringList, logLines);
    QFETCH(bool, errorEntry);

    // Queued answers are used up one per sign-in command, in order.
    for (const QString& a : answers)
        m_sim.QueueSignInAnswer(a);
    // The password is passed already URL-encoded, and the stored SignedInPassword is compared
    // against that encoded form.
    QCOMPARE(eBaySignIn(kUser, UrlEncode(password), false), signedIn);

    // A sign-in always starts from a signed-out session, and fetches the sign-in page before each command.
    QStringList expected{u"SignOut"_s};
    for (int i = 0; i < attempts; ++i)
        expected << u"SignIn"_s << u"SignInWelcome"_s;
    QCOMPARE(Commands(), expected);

    // The user, password and time are either all set or all empty; NoSignInTime marks the empty
    // case.
    const SignInState& s = CurrentSignIn();
    QCOMPARE(s.SignedInUserID, stateUser);
    QCOMPARE(s.SignedInPassword, stateUser.isEmpty() ? QString() : UrlEncode(password));
    QCOMPARE(s.SignedInTime, stateUser.isEmpty() ? NoSignInTime() : kNow);
    if (signedIn)
        QVERIFY(!m_transport->SessionCookie().isEmpty());

    const QStringList log = LogMessages();
    qsizetype at = 0;
    // Each search starts after the previous match, so the lines must appear in this order but need
    // not be next to each other.
    for (const QString& line : logLines) {
        at = log.indexOf(line, at);
        QVERIFY2(at >= 0, qPrintable(line));
        ++at;
    }
    // The maximum-failure line appears only when all five attempts failed.
    QCOMPARE(log.count(u"Maximum sign in attemp failures! Unable to sign in."_s),
             attempts == 5 && !signedIn ? 1 : 0);

    const QString file = ReadFile(u"SignInError.htm"_s);
    // Entries in the error file are counted by their "<h3>" headings.
    QCOMPARE(file.count(u"<h3>"_s), errorEntry ? 1 : 0);
}

void TestSignIn::missingCredentialsSendNothing()
{
    // Set beforehand to show that a call with an empty ID clears it.
    CurrentSignIn().SignedInUserID = kUser;
    // With an empty ID not even the sign-out is sent.
    QVERIFY(!eBaySignIn(QString(), u"x"_s, false));
    QVERIFY(Commands().isEmpty());
    QVERIFY(LogMessages().contains(u"User ID not passed!"_s));
    QCOMPARE(CurrentSignIn().SignedInUserID, QString());

    // Only the sign-out goes out; no error page either.
    QVERIFY(!eBaySignIn(kUser, QString(), false));
    QCOMPARE(Commands(), QStringList{u"SignOut"_s});
    QVERIFY(!QFile::exists(ProgramFile(u"SignInError.htm"_s)));
}

void TestSignIn::errorFileKeepsNewestFirst()
{
    // What an older run left, on several lines: kept behind the new entries, its lines joined.
    {
        QFile f(ProgramFile(u"SignInError.htm"_s));
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Older content split over CRLF lines; it is expected later with its line break removed.
        f.write("<h3>old entry</h3>\r\nsecond line\r\n");
    }
    m_sim.QueueSignInAnswer(u"wrongPassword"_s);
    QVERIFY(!eBaySignIn(u"first_user"_s, u"a"_s, false));
    // The clock moves on so the two new entries get different heading times.
    m_clock.AdvanceSecs(60);
    m_sim.QueueSignInAnswer(u"wrongPassword"_s);
    QVERIFY(!eBaySignIn(u"second_user"_s, u"b"_s, false));

    const QString file = ReadFile(u"SignInError.htm"_s);
    const QString head =
        u"<h3>"_s + GeneralDateText(kNow.AddSecs(60)) + u" - second_user eBay Sign-in</h3><br><br>"_s;
    QVERIFY2(file.startsWith(head), qPrintable(file.left(200)));
    const qsizetype first = file.indexOf(u" - first_user eBay Sign-in</h3><br><br>"_s);
    const qsizetype old = file.indexOf(u"<h3>old entry</h3>second line"_s);
    QVERIFY(first > 0);
    // Order in the file: second_user, then first_user, then the old content.
    QVERIFY(old > first);
    // Each entry holds eBay's answer and ends with two breaks.
    QVERIFY(file.mid(head.size()).startsWith(u"<html>"_s));
    QVERIFY(file.contains(u"</html>\n<br><br>"_s));
}

void TestSignIn::sessionsAreKeptApart()
{
    // Signing in with true fills only the mature session cookie.
    QVERIFY(eBaySignIn(kUser, UrlEncode(kPassword), true));
    QVERIFY(!m_transport->MatureSessionCookie().isEmpty());
    QVERIFY(m_transport->SessionCookie().isEmpty());
    // The simulator maps the mature cookie back to the signed-in user.
    QCOMPARE(m_sim.SessionUser(m_transport->MatureSessionCookie().toLatin1()), kUser);

    eBaySignOut(true);
    QVERIFY(m_transport->MatureSessionCookie().isEmpty());
    QCOMPARE(Commands().last(), u"SignOut"_s);
}

void TestSignIn::adultLogin_data()
{
    QTest::addColumn<QStringList>("answers"); // forced adult-area answers
    QTest::addColumn<bool>("loggedIn");
    QTest::addColumn<int>("attempts");
    QTest::addColumn<bool>("errorEntry");

    QTest::newRow("authorized") << QStringList() << true << 1 << false;
    QTest::newRow("asked again, then authorized") << QStringList{u"askAgain"_s} << true << 2 << false;
    // Five "ask again" answers end in failure with an error-file entry.
    QTest::newRow("asked again five times") << QStringList(5, u"askAgain"_s) << false << 5 << true;
    // A refusal stops after one attempt and writes no error entry.
    QTest::newRow("refused at once") << QStringList{u"refused"_s} << false << 1 << false;
}

void TestSignIn::adultLogin()
{
    QFETCH(QStringList, answers);
    QFETCH(bool, loggedIn);
    QFETCH(int, attempts);
    QFETCH(bool, errorEntry);

    for (const QString& a : answers)
        m_sim.QueueAdultLoginAnswer(a);
    // Passed as variables, since AdultLogin can fill in the ID and password; see
    // adultLoginTakesTheUsersOwnCredentials.
    QString id = kUser;
    QString password = UrlEncode(kPassword);
    QCOMPARE(AdultLogin(id, password), loggedIn);
    QCOMPARE(Count(u"AdultLogin"_s), attempts);
    QCOMPARE(Count(u"SignInWelcome"_s), 2 * attempts); // the sign-in and the adult sign-in step
    QVERIFY(m_transport->SessionCookie().isEmpty());   // the ordinary session is left alone

    QCOMPARE(CurrentSignIn().MatureUserID, loggedIn ? kUser : QString());
    QCOMPARE(CurrentSignIn().MaturePassword, loggedIn ? password : QString());
    QCOMPARE(LogMessages().count(u"Validating access to eBay adult areas..."_s), attempts);
    QCOMPARE(LogMessages().contains(u"Unable to log in to Mature Audiences Area"_s), errorEntry);
    const QString file = ReadFile(u"MatureLoginErrors.htm"_s);
    // The error entry's heading holds the clock's time and the user ID.
    QCOMPARE(file.startsWith(u"<h3>"_s + GeneralDateText(kNow) + u" - joe_bidder Adult Login</h3><br><br>"_s),
             errorEntry);

    if (loggedIn) {
        QVERIFY(m_sim.SessionMature(m_transport->MatureSessionCookie().toLatin1()));
        // The same credentials again: no request at all.
        m_sim.ClearRequests();
        QVERIFY(AdultLogin(id, password));
        QVERIFY(m_sim.Requests().isEmpty());
        QCOMPARE(LogMessages().last(), u"User ID joe_bidder already logged in."_s);
    }
}

void TestSignIn::adultLoginTakesTheUsersOwnCredentials()
{
    QString id, password;
    // With an empty ID and password and no stored settings, nothing is sent.
    QVERIFY(!AdultLogin(id, password));
    QVERIFY(m_sim.Requests().isEmpty());
    QCOMPARE(LogMessages().last(),
             u"Unable to perform Mature Audiences login since no ID and password provided"_s);

    m_sim.SetUser(kUser, kOddPassword);
    CurrentSettings().EbayID = kUser;
    CurrentSettings().EbayPW = kOddPassword;
    // Now the ID and password are taken from the settings and written back into the variables, the
    // password URL-encoded.
    QVERIFY(AdultLogin(id, password));
    QCOMPARE(id, kUser);
    QCOMPARE(password, UrlEncode(kOddPassword));
}

void TestSignIn::itemRefreshUsesTheAdultLogin()
{
    SimListing l;
    l.item = u"4400112233"_s;
    l.title = u"Vintage poster"_s;
    l.seller = u"sam_seller"_s;
    l.kind = u"adult"_s;
    // The price text is parsed with "." as the decimal separator.
    l.price = *Money::Parse(u"12.50"_s, u"."_s);
    l.bids = 2;
    l.highBidder = u"other_one"_s;
    l.ends = kNow.AddDays(2);
    m_sim.SetListing(l);
    CurrentSettings().EbayID = kUser;
    CurrentSettings().EbayPW = kPassword;

    // Installs the adult sign-in that the item refresh uses for adult listings.
    InstallAdultSignIn();
    Auction a;
    a.SetNumber(l.item);
    a.SetEBayAuctionCategory(u"X"_s);
    // Refreshing an adult listing triggers exactly one adult login before the title can be read.
    QVERIFY(UpdateAuctionData(a));
    QCOMPARE(a.Description(), l.title);
    QCOMPARE(Count(u"AdultLogin"_s), 1);
    QCOMPARE(CurrentSignIn().MatureUserID, kUser);
    QVERIFY(TheAdultSignIn().HasMatureCredentials());

    // A second refresh needs no login; eBay's login page makes the refresh forget it and log in again.
    m_sim.ClearRequests();
    QVERIFY(UpdateAuctionData(a));
    QCOMPARE(Count(u"AdultLogin"_s), 0);
    // Clearing the credentials also empties the stored mature user ID.
    TheAdultSignIn().ClearMatureCredentials();
    QVERIFY(CurrentSignIn().MatureUserID.isEmpty());
}

void TestSignIn::testButton()
{
    // Success is reported in a single information box.
    QVERIFY(TestEbaySignIn(kUser, kPassword));
    QCOMPARE(m_ui.boxes.size(), 1);
    QCOMPARE(m_ui.boxes[0].title, u"Test Sign In Result"_s);
    QCOMPARE(m_ui.boxes[0].text, u"eBay sign in succeeded using the supplied user ID and password."_s);
    QCOMPARE(m_ui.boxes[0].icon, UiHooks::Icon::Information);

    m_sim.ClearRequests();
    // An empty ID fails before any request and shows a critical box listing possible reasons.
    QVERIFY(!TestEbaySignIn(QString(), kPassword));
    QVERIFY(m_sim.Requests().isEmpty());
    QCOMPARE(m_ui.boxes.size(), 2);
    QCOMPARE(m_ui.boxes[1].icon, UiHooks::Icon::Critical);
    QCOMPARE(m_ui.boxes[1].text,
             u"Morvask was unable to sign in to eBay using the supplied user ID and password.\r\n"
             "Possible reasons may be:\r\n- incorrect ID or password entered\r\n"
             "- incorrect proxy server settings on the Proxy Server tab of the Options screen\r\n"
             "- a problem with the computer's Internet connection\r\n- a problem on eBay's site"_s);
}

void TestSignIn::passwordsAreEncodedAndNeverLogged()
{
    // The simulator's user has the password with characters that must be encoded.
    m_sim.SetUser(kUser, kOddPassword);
    // Typed as is: the test button encodes, and the simulator reads back exactly what was typed.
    QVERIFY(TestEbaySignIn(kUser, kOddPassword));
    QString id = kUser;
    QString password = UrlEncode(kOddPassword);
    QVERIFY(AdultLogin(id, password));
    // Five forced input errors make the final sign-in fail after its full number of attempts.
    m_sim.QueueSignInAnswer(u"inputError"_s, 5);
    QVERIFY(!eBaySignIn(kUser, UrlEncode(kOddPassword), false));

    // Every file in the program folder is checked: the log must have been written, and no file may
    // hold the password either raw or URL-encoded.
    for (const QString& name : QDir(m_home.path()).entryList(QDir::Files)) {
        const QString text = ReadFile(name);
        QVERIFY2(!text.isEmpty() || name != u"MorvaskLog.txt"_s, "the log was written");
        QVERIFY2(!text.contains(kOddPassword), qPrintable(name));
        QVERIFY2(!text.contains(UrlEncode(kOddPassword)), qPrintable(name));
    }
}

QTEST_GUILESS_MAIN(TestSignIn)
#include "tst_signin.moc"
