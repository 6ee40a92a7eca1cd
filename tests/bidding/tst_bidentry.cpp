// The bid dialog's decisions without its widgets: the OK-button rule, the default snipe time, the moment of
// a snipe, the live "fires in" line, the texts of the load, the immediate-bid result table, and the pending
// bid's status sentence and cancellation.

#include "bidding/BidEntry.h"
#include "bidding/PendingBid.h"
#include "core/Auction.h"
#include "core/Clock.h"
#include "core/ProgramFolder.h"
#include "support/TestSupport.h"

#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;
using namespace BidEntry;

namespace {
// Every test measures against this listing end: Friday 13 February 2004, one second before
// midnight on the site's clock.
const DateTime kEnd = DateTime::FromParts(2004, 2, 13, 23, 59, 59);
} // namespace

class tst_BidEntry : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void okRule_data();
    void okRule();
    void readingBoxesFollowsTheLocale();
    void defaultSnipeTime_data();
    void defaultSnipeTime();
    void moment_data();
    void moment();
    void pickers();
    void firesIn_data();
    void firesIn();
    void loadTexts();
    void datesInOneForm_data();
    void datesInOneForm();
    void currencyWarning_data();
    void currencyWarning();
    void immediateOutcomes_data();
    void immediateOutcomes();
    void storingBids();
    void statusSpan_data();
    void statusSpan();
    void statusSentence();
    void clearBid();

private:
    QTemporaryDir m_dir;
    // A fixed clock at noon on 9 February 2004, about four and a half days before kEnd, so results
    // that depend on now can be repeated.
    TestClock m_clock{DateTime::FromParts(2004, 2, 9, 12, 0, 0)};
};

void tst_BidEntry::initTestCase()
{
    // Everything the code writes goes into a temporary directory that is removed after the run.
    QVERIFY(m_dir.isValid());
    SetProgramFolder(m_dir.path());
    // The fixed clock is installed once for the whole run.
    SetCurrentClock(&m_clock);
}

void tst_BidEntry::init()
{
    // Reset before each test because some tests set their own locales; rows with no locale then
    // read "1,234.00" with US separators.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

// A complete snipe by delay, changed by one field per row.
void tst_BidEntry::okRule_data()
{
    // field names the part of okRule's base entry that value replaces. enabled is the OK button's
    // state, and timeValid says whether the chosen moment is accepted.
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("timeValid");

    // An empty field changes nothing, so this row checks the base entry itself: 30 seconds before
    // the end, 20.00 against a 12.50 minimum.
    QTest::newRow("complete") << QString() << QString() << true << true;
    // The minimum itself is accepted; one cent less is not.
    QTest::newRow("amount at the minimum") << "amount"
                                           << "12.50" << true << true;
    QTest::newRow("amount below the minimum") << "amount"
                                              << "12.49" << false << true;
    // Grouping separators in the amount are accepted under the US locale set in init.
    QTest::newRow("amount with grouping") << "amount"
                                          << "1,234.00" << true << true;
    QTest::newRow("amount not a number") << "amount"
                                         << "12.5x" << false << true;
    QTest::newRow("amount empty") << "amount"
                                  << "" << false << true;
    QTest::newRow("quantity 0") << "quantity"
                                << "0" << false << true;
    // A quantity of blanks only disables OK, just as 0 does.
    QTest::newRow("quantity empty") << "quantity"
                                    << " " << false << true;
    QTest::newRow("user empty") << "user"
                                << "  " << false << true;
    // The two passwords must match exactly: neither trailing blanks nor case differences are
    // ignored.
    QTest::newRow("passwords differ by a trailing blank") << "password2"
                                                          << "secret " << false << true;
    QTest::newRow("passwords differ by case") << "password2"
                                              << "Secret" << false << true;
    QTest::newRow("password blank") << "password1"
                                    << " " << false << true;
    // A zero delay disables OK while the time still counts as valid, which shows the two flags are
    // decided separately.
    QTest::newRow("delay 0 0 0") << "delay"
                                 << "0,0,0" << false << true;
    QTest::newRow("delay 0 0 1") << "delay"
                                 << "0,0,1" << true << true;
    QTest::newRow("delay 0 1 0") << "delay"
                                 << "0,1,0" << true << true;
    // Empty delay boxes read as zero, so they fail the same way.
    QTest::newRow("delay empty boxes count 0") << "delay"
                                               << ",," << false << true;
    // Half a minute is a nonzero delay and passes.
    QTest::newRow("delay fraction") << "delay"
                                    << "0,0.5,0" << true << true;
    // With BidNow the delay boxes do not matter, so 0,0,0 passes.
    QTest::newRow("bid now needs no delay") << "now"
                                            << "0,0,0" << true << true;
    // An exact time must lie strictly before the end. At the end itself, or later, both flags turn
    // false.
    QTest::newRow("exact time before the end") << "exact"
                                               << "2004-02-13 23:59:58" << true << true;
    QTest::newRow("exact time at the end") << "exact"
                                           << "2004-02-13 23:59:59" << false << false;
    QTest::newRow("exact time after the end") << "exact"
                                              << "2004-02-14 00:00:00" << false << false;
    // BidNow overrides an exact time that would otherwise be rejected.
    QTest::newRow("exact time ignored for bid now") << "exact now"
                                                    << "2004-02-14 00:00:00" << true << true;
}

void tst_BidEntry::okRule()
{
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(bool, enabled);
    QFETCH(bool, timeValid);

    // The base entry is a snipe 30 seconds before the end, bidding 20.00 for one item with
    // matching passwords; each row changes one field.
    Entry e;
    e.Hours = u"0"_s;
    e.Minutes = u"0"_s;
    e.Seconds = u"30"_s;
    e.Amount = u"20.00"_s;
    e.Quantity = u"1"_s;
    e.UserId = u"me_buyer"_s;
    e.Password1 = u"secret"_s;
    e.Password2 = u"secret"_s;
    if (field == u"amount")
        e.Amount = value;
    else if (field == u"quantity")
        e.Quantity = value;
    else if (field == u"user")
        e.UserId = value;
    else if (field == u"password1")
        e.Password1 = value;
    else if (field == u"password2")
        e.Password2 = value;
    else if (field == u"delay" || field == u"now") {
        // Delay rows give hours, minutes and seconds as three comma-separated boxes, so ",,"
        // yields three empty strings.
        const QStringList parts = value.split(u',');
        e.Hours = parts[0];
        e.Minutes = parts[1];
        e.Seconds = parts[2];
        e.BidNow = field == u"now";
    } else if (field.startsWith(u"exact")) {
        // The exact rows split their date and time into the day and time pickers.
        const DateTime t = *DateTime::FromText(value);
        e.ExactTime = true;
        e.BidNow = field.endsWith(u"now");
        e.Day = t.Date();
        e.Time = t.Time();
    }
    // 12.50 is the minimum bid every row is measured against, with kEnd as the listing end.
    const OkDecision d = EvaluateOk(e, M("12.50"), kEnd);
    QCOMPARE(d.Enabled, enabled);
    QCOMPARE(d.TimeValid, timeValid);
}

void tst_BidEntry::readingBoxesFollowsTheLocale()
{
    const QLocale german(QLocale::German, QLocale::Germany);
    // German uses "." for grouping and "," as the decimal mark, so "1.234,50" is 1234.50. Blanks
    // around an amount are trimmed.
    QCOMPARE(ReadAmount(u"1.234,50"_s, german), M("1234.50"));
    QCOMPARE(ReadAmount(u" 12,5 "_s, german), M("12.50"));
    QCOMPARE(ReadNumber(u"0,5"_s, german), 0.5);
    // Nothing but a plain number: no exponent, no words, no second separator.
    QVERIFY(!ReadNumber(u"1e3"_s));
    QVERIFY(!ReadNumber(u"inf"_s));
    QVERIFY(!ReadNumber(u"1.2.3"_s));
    // An empty delay box reads as 0.0, not as a failure, while text that is not a number fails.
    QCOMPARE(ReadDelay(QString()), 0.0);
    QVERIFY(!ReadDelay(u"x"_s));
    // Whole numbers round a half to the even neighbour, as the boxes' values are stored.
    QCOMPARE(ReadWhole(u"2.5"_s), 2);
    QCOMPARE(ReadWhole(u"3.5"_s), 4);
}

void tst_BidEntry::defaultSnipeTime_data()
{
    // saved says whether NewDefaultSnipeTime offers a new default. newMinutes and newSeconds give
    // that default and are compared only when one is offered.
    QTest::addColumn<QString>("minutes");
    QTest::addColumn<QString>("seconds");
    QTest::addColumn<bool>("saved");
    QTest::addColumn<int>("newMinutes");
    QTest::addColumn<int>("newSeconds");

    // The stored default is 0 minutes 30 seconds; the hours box is never read.
    QTest::newRow("same as stored") << "0"
                                    << "30" << false << 0 << 0;
    // An empty minutes box reads as 0, the same as the stored 0, so nothing changes.
    QTest::newRow("empty minutes count 0") << ""
                                           << "30" << false << 0 << 0;
    QTest::newRow("new seconds") << "0"
                                 << "45" << true << 0 << 45;
    QTest::newRow("new minutes") << "1"
                                 << "30" << true << 1 << 30;
    // 1.5 minutes rounds to 2, giving a new default of 2 min 30 s.
    QTest::newRow("fractions are rounded") << "1.5"
                                           << "30" << true << 2 << 30;
    // 99999 minutes is refused outright, so the stored default is left alone.
    QTest::newRow("too large to keep") << "99999"
                                       << "30" << false << 0 << 0;
    QTest::newRow("not a number") << "x"
                                  << "30" << false << 0 << 0;
}

void tst_BidEntry::defaultSnipeTime()
{
    QFETCH(QString, minutes);
    QFETCH(QString, seconds);
    QFETCH(bool, saved);
    QFETCH(int, newMinutes);
    QFETCH(int, newSeconds);
    // The stored default passed in is 0 minutes 30 seconds; a returned value is the one to save.
    const std::optional<SnipeDefault> d = NewDefaultSnipeTime(minutes, seconds, 0, 30);
    QCOMPARE(d.has_value(), saved);
    if (d) {
        QCOMPARE(int(d->Minutes), newMinutes);
        QCOMPARE(int(d->Seconds), newSeconds);
    }
}

void tst_BidEntry::moment_data()
{
    QTest::addColumn<QString>("hours");
    QTest::addColumn<QString>("minutes");
    QTest::addColumn<QString>("seconds");
    QTest::addColumn<QString>("moment");

    // 23:59:59 minus 30 s is 23:59:29.
    QTest::newRow("30 seconds") << "0"
                                << "0"
                                << "30"
                                << "2004-02-13 23:59:29";
    QTest::newRow("2 h 0 min 30 s") << "2"
                                    << "0"
                                    << "30"
                                    << "2004-02-13 21:59:29";
    // Half an hour plus half a minute is 1830 s, and 23:59:59 minus that is 23:29:29.
    QTest::newRow("fractions of hours and minutes") << "0.5"
                                                    << "0.5"
                                                    << "0"
                                                    << "2004-02-13 23:29:29";
    // 1.6 seconds rounds to 2, so the moment is 23:59:57.
    QTest::newRow("fractions of a second round") << "0"
                                                 << "0"
                                                 << "1.6"
                                                 << "2004-02-13 23:59:57";
    QTest::newRow("empty boxes") << ""
                                 << ""
                                 << "10"
                                 << "2004-02-13 23:59:49";
    // 30 hours reaches back across midnight: 23:59:59 on the 13th minus 30 h is 17:59:59 on the
    // 12th.
    QTest::newRow("a day ahead") << "30"
                                 << "0"
                                 << "0"
                                 << "2004-02-12 17:59:59";
}

void tst_BidEntry::moment()
{
    QFETCH(QString, hours);
    QFETCH(QString, minutes);
    QFETCH(QString, seconds);
    QFETCH(QString, moment);
    Entry e;
    e.Hours = hours;
    e.Minutes = minutes;
    e.Seconds = seconds;
    QCOMPARE(MomentOf(e, kEnd)->ToText(), moment);

    // The exact date and time stand for themselves, to the second.
    e.ExactTime = true;
    e.Day = QDate(2004, 2, 12);
    // The 900 ms are dropped, not rounded up: 08:05:07.900 stays 08:05:07.
    e.Time = QTime(8, 5, 7, 900);
    QCOMPARE(MomentOf(e, kEnd)->ToText(), u"2004-02-12 08:05:07"_s);
    e.BidNow = true;
    // A bid placed now has no scheduled moment, whatever the pickers hold.
    QVERIFY(!MomentOf(e, kEnd));
}

void tst_BidEntry::pickers()
{
    const DateTime now = DateTime::FromParts(2004, 2, 9, 12, 0, 0);
    PickerRange r = PickersFor(now, kEnd);
    QCOMPARE(r.Earliest, now);
    QCOMPARE(r.Latest, kEnd);
    // The pickers run from now to the end and start 30 seconds before the end, at 23:59:29.
    QCOMPARE(r.Value.ToText(), u"2004-02-13 23:59:29"_s);
    // A listing ending within 30 seconds starts at eBay now.
    r = PickersFor(now, now.AddSecs(10));
    QCOMPARE(r.Value, now);
    // Only eBay's today limits the time of day.
    QCOMPARE(EarliestTimeOn(QDate(2004, 2, 9), now), QTime(12, 0, 0));
    // On the 9th the earliest time is noon, the clock's now; from the 10th on, any time from
    // midnight is allowed.
    QCOMPARE(EarliestTimeOn(QDate(2004, 2, 10), now), QTime(0, 0));
}

void tst_BidEntry::firesIn_data()
{
    QTest::addColumn<qint64>("seconds");
    QTest::addColumn<QString>("text");
    // Zero and negative spans both read "fires at once", so a moment already passed is never shown
    // as negative.
    QTest::newRow("passed") << qint64(-5) << "fires at once";
    QTest::newRow("now") << qint64(0) << "fires at once";
    QTest::newRow("seconds") << qint64(45) << "fires in 45 s";
    // 65 s is 1 min 05 s: the seconds pad to two digits once a larger unit appears, while 45 s
    // alone stays unpadded.
    QTest::newRow("minutes") << qint64(65) << "fires in 1 min 05 s";
    QTest::newRow("hours") << qint64(2 * 3600 + 13 * 60 + 5) << "fires in 2 h 13 min 05 s";
    // Once days appear, every lower unit is shown, even 0 h, and the minutes are padded: 86405 s
    // is 1 d 0 h 00 min 05 s.
    QTest::newRow("days") << qint64(86400 + 5) << "fires in 1 d 0 h 00 min 05 s";
}

void tst_BidEntry::firesIn()
{
    QFETCH(qint64, seconds);
    QFETCH(QString, text);
    QCOMPARE(FiresInText(seconds), text);
}

void tst_BidEntry::loadTexts()
{
    // The end sentence uses a short US date and 12-hour time, with the weekday spelled out.
    QCOMPARE(EndTimeSentence(kEnd),
             u"This Listing Ends on Friday, 2/13/04 at 11:59:59 PM US Pacific Coast Time"_s);
    QCOMPARE(MinimumBidText(M("13"), u"USD"_s), u"(Minimum Bid: $13.00)"_s);
    // "USD" becomes a dollar sign, and "C $" goes right before the number; other codes get a
    // blank. The German locale changes only the decimal mark.
    QCOMPARE(MinimumBidText(M("13"), u"C $"_s), u"(Minimum Bid: C $13.00)"_s);
    QCOMPARE(MinimumBidText(M("13"), u"GBP"_s), u"(Minimum Bid: GBP 13.00)"_s);
    QCOMPARE(MinimumBidText(M("13"), u"EUR"_s, QLocale(QLocale::German)), u"(Minimum Bid: EUR 13,00)"_s);
    // An earlier maximum below today's minimum gives way to the minimum; one above it stays.
    QCOMPARE(AmountProposal(M("10"), M("13"), QLocale()), u"13.00"_s);
    QCOMPARE(AmountProposal(M("1500"), M("13"), QLocale()), u"1,500.00"_s);
    // With no earlier quantity, 1 is proposed. The quantity box is editable for 2 but not for 1.
    QCOMPARE(QuantityProposal(0), u"1"_s);
    QCOMPARE(QuantityProposal(3), u"3"_s);
    QVERIFY(!QuantityEditable(1));
    QVERIFY(QuantityEditable(2));

    Auction a;
    a.SetNumber(u"3011111111"_s);
    a.SetDescription(u"  Brass telescope  "_s);
    // The description is trimmed before it is joined to the item number.
    QCOMPARE(AuctionText(a), u"Item 3011111111 - Brass telescope"_s);

    // The live line: eBay time, local time (three hours ahead of eBay here) and the time left.
    QCOMPARE(
        FiresLine(kEnd.AddSecs(-30), kEnd.AddSecs(-95), -3.0f),
        u"Bid goes out Friday, 2/13/04 11:59:29 PM eBay time (2/14/04 2:59:29 AM local time): fires in 1 min 05 s"_s);
}

void tst_BidEntry::datesInOneForm_data()
{
    // Only the weekday name follows the locale given. The numeric date and 12-hour time keep US
    // order in every row, German included.
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("weekday");
    QTest::newRow("United States") << QLocale(QLocale::English, QLocale::UnitedStates) << u"Friday"_s;
    QTest::newRow("Germany") << QLocale(QLocale::German, QLocale::Germany) << u"Freitag"_s;
    QTest::newRow("C") << QLocale::c() << u"Friday"_s;
}

// The end sentence, the live line's eBay and local times and the pickers write a date and time one way,
// whatever the user's own date format.
void tst_BidEntry::datesInOneForm()
{
    QFETCH(QLocale, locale);
    QFETCH(QString, weekday);
    QCOMPARE(EndTimeSentence(kEnd, locale),
             u"This Listing Ends on "_s + weekday + u", 2/13/04 at 11:59:59 PM US Pacific Coast Time"_s);
    // The bid goes at 23:59:29 and now is 95 s before the end, so 65 s remain. The -3 offset puts
    // local time three hours later, on the 14th.
    QCOMPARE(FiresLine(kEnd.AddSecs(-30), kEnd.AddSecs(-95), -3.0f, locale),
             u"Bid goes out "_s + weekday +
                 u", 2/13/04 11:59:29 PM eBay time (2/14/04 2:59:29 AM local time): fires in 1 min 05 s"_s);
    const QDateTime picked(QDate(2004, 2, 13), QTime(23, 59, 29));
    // The picker formats are fixed patterns, so every locale here formats the picked moment the
    // same way.
    QCOMPARE(locale.toString(picked, PickerDateFormat() + u' ' + PickerTimeFormat()), u"2/13/2004 11:59:29 PM"_s);
}

void tst_BidEntry::currencyWarning_data()
{
    QTest::addColumn<QString>("currency");
    QTest::addColumn<QString>("warning");
    // US dollars need no warning, so the text is empty.
    QTest::newRow("USD") << "USD"
                         << "";
    QTest::newRow("CHF") << "CHF"
                         << "You are bidding in Swiss Francs";
    QTest::newRow("C $") << "C $"
                         << "You are bidding in Canadian Dollars";
    // "C $" and "CAD" both give the Canadian warning.
    QTest::newRow("CAD") << "CAD"
                         << "You are bidding in Canadian Dollars";
    QTest::newRow("AU $") << "AU $"
                          << "You are bidding in Australian Dollars";
    QTest::newRow("NLG") << "NLG"
                         << "You are bidding in Dutch Guilders";
    QTest::newRow("ERO") << "ERO"
                         << "You are bidding in European Euros";
    QTest::newRow("IEP") << "IEP"
                         << "You are bidding in Irish Punts";
    // A code the table does not know is named as it stands.
    QTest::newRow("anything else") << "NZ $"
                                   << "You are bidding in NZ $";
}

void tst_BidEntry::currencyWarning()
{
    QFETCH(QString, currency);
    QFETCH(QString, warning);
    QCOMPARE(CurrencyWarning(currency), warning);
}

void tst_BidEntry::immediateOutcomes_data()
{
    // For each result code of an immediate bid, the columns give the start of the message and
    // whether the dialog closes. They also give the status stored, whether to bid again, whether
    // to refresh for a new minimum, whether to save and close, and which box gets focus.
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("start");
    QTest::addColumn<bool>("closes");
    QTest::addColumn<QString>("status");
    QTest::addColumn<bool>("reBid");
    QTest::addColumn<bool>("newMinimum");
    QTest::addColumn<bool>("saveAndClose");
    QTest::addColumn<int>("focus");

    const int none = int(Focus::None), amount = int(Focus::Amount), user = int(Focus::UserId);
    QTest::newRow("1") << 1 << "Bid successfully placed - You are" << true << "PLACED" << false << false
                       << false << none;
    QTest::newRow("2") << 2 << "Bid successfully placed but you were" << false << "" << true << true << false
                       << amount;
    QTest::newRow("3") << 3 << "Bid successfully place but the reserve" << false << "" << true << true
                       << false << amount;
    QTest::newRow("4") << 4 << "Bid placement failed due to unknown user" << false << "" << true << false
                       << false << user;
    QTest::newRow("5") << 5 << "Bid placement failed due to invalid bid amount." << false << "" << true
                       << true << false << amount;
    QTest::newRow("6") << 6 << "Bid placement failed due to passed userid" << false << "" << false << false
                       << true << user;
    QTest::newRow("7") << 7 << "Bid placement failed because the auction has already" << true << "OUTBID"
                       << false << false << false << none;
    QTest::newRow("8") << 8
                       << "Bid placement failed because the auction has ended early with a \"Buy It Now\""
                       << true << "OUTBID" << false << false << false << none;
    // Code 9 has no message; it is the only code that opens the connection box, as
    // immediateOutcomes checks.
    QTest::newRow("9") << 9 << "" << false << "" << false << false << true << none;
    QTest::newRow("10") << 10 << "Bid placement could not be confirmed" << false << "" << false << false
                        << true << none;
    // A blocked bidder closes the dialog with status BIDDER BLOCKED, yet the focus still moves to
    // the user ID.
    QTest::newRow("11") << 11 << "Bid placement failed because the seller has blocked" << true
                        << "BIDDER BLOCKED" << false << false << false << user;
}

void tst_BidEntry::immediateOutcomes()
{
    QFETCH(int, code);
    QFETCH(QString, start);
    QFETCH(bool, closes);
    QFETCH(QString, status);
    QFETCH(bool, reBid);
    QFETCH(bool, newMinimum);
    QFETCH(bool, saveAndClose);
    QFETCH(int, focus);
    const ImmediateOutcome o = ImmediateOutcomeFor(code);
    QVERIFY(o.Known);
    QVERIFY2(o.Message.startsWith(start), qPrintable(o.Message));
    // Every message starts with an empty prefix, so the empty start row needs this extra check
    // that the message itself is empty.
    QCOMPARE(o.Message.isEmpty(), start.isEmpty());
    QCOMPARE(o.ClosesDialog, closes);
    QCOMPARE(o.Status, status);
    QCOMPARE(o.ReBid, reBid);
    QCOMPARE(o.RefreshForNewMinimum, newMinimum);
    QCOMPARE(o.SaveAndClose, saveAndClose);
    QCOMPARE(int(o.FocusOn), focus);
    // The connection box and the first row refresh each belong to a single code, so they are
    // checked against the code rather than given their own columns.
    QCOMPARE(o.ConnectionBox, code == 9);
    QCOMPARE(o.RefreshRowFirst, code == 1);
    // A code outside the table is no outcome the dialog knows.
    QVERIFY(!ImmediateOutcomeFor(0).Known);
    QVERIFY(!ImmediateOutcomeFor(12).Known);
}

void tst_BidEntry::storingBids()
{
    const DateTime start = DateTime::FromParts(2004, 2, 9, 12, 0, 0);
    // Any span under one second reads "less than one second", and 3400 ms is reported as 3
    // seconds.
    QCOMPARE(DurationLine(start, start), u"The bid operation took less than one second."_s);
    QCOMPARE(DurationLine(start, start.AddMSecs(999)), u"The bid operation took less than one second."_s);
    QCOMPARE(DurationLine(start, start.AddMSecs(3400)), u"The bid operation took 3 seconds."_s);

    // A key and sign-in stamp from an earlier bid's preparation do not carry over to a new bid.
    Auction a;
    a.SetNumber(u"3011111111"_s);
    a.SetEndTime(kEnd.ToText());
    a.SetMyBidKey(u"OLDKEY"_s);
    a.SetMyBidPreSnipeLoginTime(u"2004-2-9 11:58:00"_s);
    a.SetPreSnipeSynchPerformed(true);
    // Blanks around the user ID are stripped, unlike those around the password checked below.
    StoreBid(a, M("1234.5"), u" me_buyer "_s, u" secret "_s, 2);
    QCOMPARE(a.MyBidAmount(), M("1234.5"));
    QCOMPARE(a.MyBidUserID(), u"me_buyer"_s);
    // The password as typed: blanks around it are part of it.
    QCOMPARE(a.MyBidPassword(), u" secret "_s);
    QCOMPARE(a.MyBidQuantity(), qint16(2));
    QVERIFY(a.MyBidKey().isEmpty());
    QVERIFY(a.MyBidPreSnipeLoginTime().isEmpty());
    QVERIFY(!a.PreSnipeSynchPerformed());

    // The pending bid goes 30 s before the end with a -3 offset. The log shows the site and local
    // times, the amount with grouping and the end as stored.
    StorePendingBid(a, kEnd.AddSecs(-30), -3.0f, u"frmBidEntry.cmdOK_Click"_s);
    QCOMPARE(a.MyBidStatus(), u"PENDING"_s);
    QCOMPARE(a.MyBidWhenToPlace(), kEnd.AddSecs(-30));
    VERIFY_LOG((QStringList{
        u" This will be a PENDING bid to be placed at 2/13/04 11:59:29 PM eBay time on item 3011111111"_s,
        u" (2/14/04 2:59:29 AM local time) in the amount of 1,234.50 for a quantity of 2"_s,
        u" Auction is scheduled to end at 2004-02-13 23:59:59 eBay time."_s}));
}

void tst_BidEntry::statusSpan_data()
{
    QTest::addColumn<qint64>("seconds");
    QTest::addColumn<QString>("text");
    // The rows show the span rules. Minutes appear only when nonzero and are then joined to the
    // seconds by "and". Seconds always appear, even 0. Days and hours are left out when zero and
    // otherwise joined by commas, with Day capitalised.
    QTest::newRow("1 minute 30 seconds") << qint64(90) << "1 minute and 30 seconds";
    QTest::newRow("2 hours 0 minutes 30 seconds") << qint64(7230) << "2 hours, 30 seconds";
    QTest::newRow("1 day 3 hours 5 minutes")
        << qint64(86400 + 3 * 3600 + 300) << "1 Day, 3 hours, 5 minutes and 0 seconds";
    QTest::newRow("2 days 1 hour") << qint64(2 * 86400 + 3600 + 7) << "2 Days, 1 hour, 7 seconds";
    QTest::newRow("seconds only") << qint64(30) << "30 seconds";
}

void tst_BidEntry::statusSpan()
{
    QFETCH(qint64, seconds);
    QFETCH(QString, text);
    QCOMPARE(PendingBid::SpanText(seconds), text);
}

void tst_BidEntry::statusSentence()
{
    Auction a;
    a.SetNumber(u"3011111111"_s);
    a.SetDescription(u"Brass telescope"_s);
    a.SetAuctionCurrency(u"USD"_s);
    a.SetEndTime(kEnd.ToText());
    a.SetQuantity(1);
    a.SetMyBidQuantity(1);
    a.SetMyBidAmount(M("1234.5"));
    a.SetMyBidUserID(u"me_buyer"_s);
    a.SetMyBidWhenToPlace(kEnd.AddSecs(-90));
    // The bid goes 90 s before kEnd, at 23:58:29, and offset 0 gives the same local time. USD
    // shows as "$", and a quantity of 1 out of 1 adds no quantity clause.
    QCOMPARE(
        PendingBid::StatusText(a, 0.0f),
        u"A maximum bid of $1,234.50 will be placed on this auction on Friday, February 13 at 11:58:29 PM "
        u"US West Coast Time (2/13/04 11:58:29 PM local time) exactly 1 minute and 30 seconds before the "
        u"auction ends using eBay user ID me_buyer."_s);
    QCOMPARE(PendingBid::StatusTitle(a), u"Pending Bid Status: \"Brass telescope\""_s);

    // Several items and another currency: the quantity sentence, and the currency before the amount.
    a.SetQuantity(5);
    a.SetMyBidQuantity(2);
    a.SetAuctionCurrency(u"GBP"_s);
    // An offset of -8 puts local time eight hours later: 11:58:29 PM on the 13th becomes 7:58:29
    // AM on the 14th.
    const QString text = PendingBid::StatusText(a, -8.0f);
    QVERIFY2(text.startsWith(u"A maximum bid of GBP 1,234.50 will be placed"_s), qPrintable(text));
    QVERIFY2(text.contains(u"(2/14/04 7:58:29 AM local time)"_s), qPrintable(text));
    // With several items listed, the sentence names the quantity bid on before the user ID.
    QVERIFY2(text.endsWith(u"before the auction ends for a quantity of 2 using eBay user ID me_buyer."_s),
             qPrintable(text));
    a.SetAuctionCurrency(u"AU $"_s);
    // A dollar code such as "AU $" goes right before the number, as in MinimumBidText.
    QVERIFY(PendingBid::StatusText(a, 0.0f).startsWith(u"A maximum bid of AU $1,234.50 will"_s));
}

void tst_BidEntry::clearBid()
{
    Auction a;
    a.SetMyBidStatus(u"OUTBID"_s);
    a.SetMyBidAmount(M("20"));
    a.SetMyBidPassword(u"secret"_s);
    a.SetMyBidUserID(u"me_buyer"_s);
    a.SetMyBidQuantity(2);
    a.SetMyBidWhenToPlace(kEnd);
    PendingBid::ClearBid(a);
    QVERIFY(a.MyBidStatus().isEmpty());
    QCOMPARE(a.MyBidAmount(), Money());
    QVERIFY(a.MyBidPassword().isEmpty());
    QVERIFY(a.MyBidUserID().isEmpty());
    // The cleared time is a fixed far-future moment rather than an empty one.
    QCOMPARE(a.MyBidWhenToPlace().ToText(), u"3000-01-01 00:00:00"_s);
    QCOMPARE(a.MyBidQuantity(), qint16(0));
}

// A main without a GUI: the code under test needs a QCoreApplication but no widgets.
QTEST_GUILESS_MAIN(tst_BidEntry)
#include "tst_bidentry.moc"
