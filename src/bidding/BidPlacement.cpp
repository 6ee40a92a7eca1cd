#include "BidPlacement.h"

#include "BidAnswers.h"
#include "OutbidCheck.h"

#include "core/Auction.h"
#include "core/Clock.h"
#include "core/Formats.h"
#include "core/InFlightBids.h"
#include "core/Log.h"
#include "core/MorvaskError.h"
#include "core/PageDump.h"
#include "core/TextHelpers.h"
#include "core/UiHooks.h"
#include "core/Version.h"
#include "timekeeping/DateText.h"
#include "web/HttpTransport.h"
#include "web/ItemReaders.h"
#include "web/ItemRefresh.h"
#include "web/PageSearch.h"
#include "web/RequestDeadline.h"
#include "web/SignIn.h"
#include "web/Sites.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFile>
#include <QThread>
#include <QTimer>

#include <algorithm>

using namespace BidText;
using namespace Qt::StringLiterals;

namespace {

QString Str(const char16_t* s)
{
    return QString::fromUtf16(s);
}

// A pass of the bid loop may retry while fewer than this many passes were made.
constexpr int kMaxPasses = 6;
constexpr int kMaxRetrievalErrors = 3;
// Sign-ins that got no answer at all are tried this often in all.
constexpr int kMaxSignIns = 3;
// A sign-in made by the snipe preparation serves the bid for this long.
constexpr int kPreSnipeLoginMinutes = 6;
// A bid keeps trying until this long after the listing's end: an answer may come late, and nothing sent
// after that can change the outcome. A bid always has at least kMinimumWindowSecs, even when fired late.
constexpr int kDeadlineMarginSecs = 15;
constexpr int kMinimumWindowSecs = 30;
// Pauses between the passes of the bid loop, doubling from the first.
constexpr int kFirstPassPauseMs = 100;
constexpr int kMaxPassPauseMs = 1000;
// A bid on the history counts as this one when timed no earlier than this before the operation began.
constexpr int kHistorySlackSecs = 30;

DateTime EbayNowFor(const DateTime& local)
{
    return local.AddMinutes(std::lround(double(RefreshTimeDifferential()) * 60.0));
}

// The latest moment the bid may wait or try again.
QDeadlineTimer BidDeadline(const Auction& a)
{
    int64_t ms = int64_t(kMinimumWindowSecs) * 1000;
    if (const std::optional<DateTime> end = DateTime::FromText(a.EndTime().trimmed()))
        ms = std::max<int64_t>(ms, EbayNowFor(LocalNow()).MSecsTo(end->AddSecs(kDeadlineMarginSecs)));
    return QDeadlineTimer(ms);
}

// Reading eBay's records when a confirmation's answer was lost: a window of its own, after the bid's deadline.
constexpr int kSettleSecs = 30;
// A preparation is of use only before the snipe's moment; it always gets this long.
constexpr int kMinimumPreparationSecs = 5;

// A pause with the thread's events running; false when the thread was asked to stop.
bool Pause(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
    return !QThread::currentThread()->isInterruptionRequested();
}

bool IsMature(const Auction& a)
{
    return a.EBayAuctionCategory() == u"X";
}

bool IsMotors(const Auction& a)
{
    return a.EBayAuctionCategory() == u"M";
}

std::optional<DateTime> PreSnipeLoginTime(const Auction& a)
{
    const QString text = a.MyBidPreSnipeLoginTime().trimmed();
    if (text.isEmpty())
        return std::nullopt;
    if (auto t = DateTime::FromText(text))
        return t;
    return ReadDateText(text);
}

// The sign-in made ahead (by the snipe preparation or an earlier bid) still holds for this bid.
bool AlreadySignedIn(const Auction& a, bool mature)
{
    const SignInState s = SignInSnapshot();
    const QString& id = mature ? s.MatureUserID : s.SignedInUserID;
    const QString& password = mature ? s.MaturePassword : s.SignedInPassword;
    if (id.isEmpty() || password.isEmpty() || id != a.MyBidUserID() || password != a.MyBidPassword())
        return false;
    const std::optional<DateTime> loginTime = PreSnipeLoginTime(a);
    return loginTime && *loginTime >= LocalNow().AddMinutes(-kPreSnipeLoginMinutes);
}

SignInOutcome SignInAgain(const Auction& a, bool mature)
{
    SignInOutcome outcome = SignInOutcome::Refused;
    eBaySignIn(UrlEncode(a.MyBidUserID()), UrlEncode(a.MyBidPassword()), mature, &outcome);
    return outcome;
}

QString ConfirmationUrl(const Auction& a, const QString& key)
{
    // The credentials are form-encoded: a password holding "&", "#" or "=" would otherwise cut the request
    // short or add parameters to it.
    return ConfirmBidUrlPrefix() + u"MfcISAPICommand=MakeBid&item="_s + a.Number() + u"&key="_s + key +
           u"&maxbid="_s + BidAmountText(a) + u"&quant="_s + QString::number(a.MyBidQuantity()) +
           u"&user="_s + UrlEncode(a.MyBidUserID()) + u"&pass="_s + UrlEncode(a.MyBidPassword()) +
           u"&mode=1"_s + u"&userid=default"_s;
}

// The outcome of a confirmation that ends the call.
struct Outcome
{
    int code;
    const char16_t* status; // nullptr: MyBidStatus unchanged
    const char16_t* text;
};

class BidRun
{
public:
    explicit BidRun(Auction& a) : m_a(a), m_ctx(Str(kPlaceEbayBidContext)), m_deadline(BidDeadline(a)) {}
    int Run();
    // The answer to the confirmation was lost after it was sent: what eBay's records say decides.
    int Settle(const QString& reason);

private:
    void Log(const QString& message) const { LogIt(m_ctx, message); }
    void WriteProblem(const QString& page, const char16_t* doneLine) const
    {
        const QString path = ProblemPagePath(Str(kBidProblemPrefix), m_a.Number());
        Log(Str(kWritingOut) + path);
        WriteProblemPage(path, page);
        Log(Str(doneLine));
    }
    int Finish(const Outcome& o);
    // Another pass is allowed: fewer than six were made and the deadline has not passed. Pauses first.
    bool MayRetry();
    // Signs the bidder in; no confirmation leaves without a session that signed in. nullopt once signed
    // in; otherwise the code that ends the bid: eBay refused the user ID or password, or never answered.
    std::optional<int> SignIn();
    std::optional<int> SignInFailed(SignInOutcome outcome);

    Auction& m_a;
    const QString m_ctx;
    const QDeadlineTimer m_deadline;
    int m_attempts = 0;
    int m_retrievalErrors = 0;
    int m_signIns = 0;
    int m_pauses = 0;
    bool m_mature = false;
};

bool BidRun::MayRetry()
{
    if (m_attempts >= kMaxPasses || m_deadline.hasExpired())
        return false;
    const int pauseMs = std::min(kMaxPassPauseMs, kFirstPassPauseMs << std::min(m_pauses++, 4));
    if (m_deadline.remainingTime() < pauseMs)
        return false;
    return Pause(pauseMs);
}

int BidRun::Settle(const QString& reason)
{
    Log(Str(kAnswerLost) + reason + Str(kAnswerLostTail));
    // The answer may have been lost at the deadline itself: eBay's records get a short while of their own.
    const RequestDeadline settling(QDeadlineTimer(kSettleSecs * 1000), RequestDeadline::Nesting::Replace);
    // A bid found marked in the file left in an earlier run, at or after its moment (eBay time).
    const DateTime started = m_a.MyBidOperationStart().IsZero() ? m_a.MyBidWhenToPlace()
                                                                : EbayNowFor(m_a.MyBidOperationStart());
    const DateTime since = started.AddSecs(-kHistorySlackSecs);
    switch (FindOwnBidOnHistory(m_a, since)) {
    case HistoryFinding::Unreadable:
        Log(Str(kHistoryUnreadable));
        return Finish({BidResult::Unknown, nullptr, kResultUninterpretable});
    case HistoryFinding::NotFound:
        Log(Str(kHistoryNoBid));
        return Finish({BidResult::ConnectionDown, kStatusConnectionDown, kResultConnectionDown});
    case HistoryFinding::Found:
        break;
    }
    Log(Str(kHistoryBidFound));
    const QString user = m_a.MyBidUserID();
    if (!UpdateAuctionData(m_a)) {
        Log(Str(kItemPageUnreadable));
        return Finish({BidResult::Unknown, nullptr, kResultUninterpretable});
    }
    m_a.SetMyBidOperationEnd(LocalNow());
    if (m_a.HighBidder().trimmed().compare(user, Qt::CaseInsensitive) != 0)
        return Finish({BidResult::Outbid, kStatusOutbid, kResultOutbid});
    if (m_a.ReserveStatus().trimmed() == QStringView(kReserveStatusNotMet))
        return Finish({BidResult::ReserveNotMet, kStatusPlaced, kReserveStatusNotMet});
    return Finish({BidResult::HighBid, kStatusPlaced, kResultHigh});
}

std::optional<int> BidRun::SignIn()
{
    for (;;) {
        SignInOutcome outcome = SignInOutcome::Refused;
        if (m_mature) {
            QString id = UrlEncode(m_a.MyBidUserID());
            QString password = UrlEncode(m_a.MyBidPassword());
            AdultLogin(id, password, &outcome);
        } else {
            eBaySignIn(UrlEncode(m_a.MyBidUserID()), UrlEncode(m_a.MyBidPassword()), false, &outcome);
        }
        if (outcome == SignInOutcome::SignedIn)
            return std::nullopt;
        // No answer may be a passing fault of the line: tried again while the bid has time.
        if (outcome == SignInOutcome::NoAnswer && ++m_signIns < kMaxSignIns && !m_deadline.hasExpired()) {
            if (m_signIns == 1)
                Log(Str(kSignInRetrying));
            if (MayRetry())
                continue;
        }
        return SignInFailed(outcome);
    }
}

std::optional<int> BidRun::SignInFailed(SignInOutcome outcome)
{
    // Without a session that signed in, a confirmation only draws eBay's sign-in page again: none is sent.
    if (outcome == SignInOutcome::Refused) {
        Log(Str(kSignInRefused));
        return Finish({BidResult::BadPassword, kStatusWrongPassword, kResultWrongPassword});
    }
    Log(Str(kSignInNoAnswer));
    return Finish({BidResult::ConnectionDown, kStatusConnectionDown, kResultConnectionDown});
}

int BidRun::Finish(const Outcome& o)
{
    if (o.status)
        m_a.SetMyBidStatus(Str(o.status));
    if (o.code == BidResult::HighBid)
        m_a.SetHighBidder(m_a.MyBidUserID());
    Log(Str(kFinished) + Str(o.text));
    return o.code;
}

int BidRun::Run()
{
    // The sign-ins, the requests and their retries all end by the bid's deadline.
    const RequestDeadline scope(m_deadline);
    const QString number = m_a.Number();
    m_a.SetMyBidOperationStart(LocalNow());
    Log(Str(kPlacingBid) + number + u" for "_s + m_a.MyBidAmount().ToPlainText() + u" at a quantity of "_s +
        QString::number(m_a.MyBidQuantity()) + u" for eBay user "_s + m_a.MyBidUserID() +
        u" using version ("_s + ProgramVersion() + u")..."_s);

    m_mature = IsMature(m_a);
    if (AlreadySignedIn(m_a, m_mature))
        Log(Str(kUserSignedIn));
    else if (const std::optional<int> failed = SignIn())
        return *failed;

    for (;;) {
        ++m_attempts;
        QString key = m_a.MyBidKey().trimmed();
        if (!key.isEmpty() && key.toUpper() != QStringView(kNoKey)) {
            Log(Str(kProceeding));
        } else {
            bool session = IsMotors(m_a) ? false : m_mature;
            const QString page = OpenURL(BidRequestUrl(m_a), session);
            m_a.SetMyBidOperationEnd(LocalNow());
            switch (ClassifyBidRequestAnswer(page)) {
            case BidRequestAnswer::RetrievalError:
                if (++m_retrievalErrors < kMaxRetrievalErrors && !m_deadline.hasExpired()) {
                    Log(Str(kRetrievalError) + QString::number(m_retrievalErrors));
                    Log(Str(kAttemptingAgain));
                    if (MayRetry())
                        continue;
                }
                Log(Str(kMaxRetrieval));
                return BidResult::Unknown;
            case BidRequestAnswer::AmountProblem:
                return BidResult::InvalidAmount;
            case BidRequestAnswer::Ended:
                return BidResult::Ended;
            case BidRequestAnswer::EndedBuyItNow:
                return BidResult::EndedBuyItNow;
            case BidRequestAnswer::InvalidItem:
                if (m_attempts < kMaxPasses && !m_deadline.hasExpired()) {
                    Log(u"  Attempt #"_s + QString::number(m_attempts) + Str(kInvalidItemRetry));
                    if (MayRetry())
                        continue;
                }
                Log(Str(kUnableToPlace) + number + Str(kInvalidItemGiven));
                WriteProblem(page, kDoneWriting);
                return BidResult::Unknown;
            case BidRequestAnswer::Review:
                Log(Str(kBidAccepted));
                key = PK(m_a, page);
                m_a.SetMyBidKey(key);
                break;
            case BidRequestAnswer::Blocked:
                Log(Str(kSellerBlocked));
                return BidResult::Blocked;
            case BidRequestAnswer::UnknownError:
                if (m_attempts < kMaxPasses && !m_deadline.hasExpired()) {
                    Log(Str(kUnknownRequestRetry) + QString::number(m_attempts) + Str(kAttemptingBidAgain));
                    if (const SignInOutcome again = SignInAgain(m_a, m_mature); again != SignInOutcome::SignedIn)
                        return *SignInFailed(again);
                    if (MayRetry())
                        continue;
                }
                [[fallthrough]];
            case BidRequestAnswer::Unaccounted:
                Log(Str(kUnableToPlace) + number + Str(kUnaccounted));
                WriteProblem(page, kDoneWriting);
                return BidResult::Unknown;
            }
        }

        // The confirmation: sent again only when it is known not to have left, and never after the deadline.
        Log(Str(kExecutingConfirmation));
        // Written down before it leaves: a program that dies before the answer is stored does not send it again.
        InFlightBids::MarkLeaving(number);
        OpenRequest confirmation;
        confirmation.url = ConfirmationUrl(m_a, key);
        confirmation.mature = m_mature;
        confirmation.resendAfterSending = false;
        confirmation.deadline = m_deadline;
        const OpenResult answer = OpenURL(confirmation);
        m_a.SetMyBidOperationEnd(LocalNow());
        if (answer.kind == OpenResult::Kind::Failed) {
            if (answer.sent)
                return Settle(answer.reason);
            Log(Str(kConfirmationNotSent) + answer.reason);
            return Finish({BidResult::ConnectionDown, kStatusConnectionDown, kResultConnectionDown});
        }
        const QString page = answer.page;

        if (IsSignInAnswer(page)) {
            // eBay did not take the bid: sending it again after a fresh sign-in places it once.
            if (m_attempts < kMaxPasses && !m_deadline.hasExpired()) {
                Log(Str(kLoginFailed) + QString::number(m_attempts) + Str(kLoginFailedTail));
                if (const SignInOutcome again = SignInAgain(m_a, m_mature); again != SignInOutcome::SignedIn)
                    return *SignInFailed(again);
                if (MayRetry())
                    continue;
            }
            Log(Str(kSignInProblems));
        }

        switch (ClassifyConfirmAnswer(page)) {
        case ConfirmAnswer::AmountProblem:
            return Finish({BidResult::InvalidAmount, kStatusInvalidAmount, kStatusInvalidAmount});
        case ConfirmAnswer::ReserveNotMet:
            m_a.SetReserveStatus(Str(kReserveStatusNotMet));
            return Finish({BidResult::ReserveNotMet, kStatusPlaced, kReserveStatusNotMet});
        case ConfirmAnswer::BadUser:
            return Finish({BidResult::BadPassword, kStatusWrongPassword, kResultWrongPassword});
        case ConfirmAnswer::NotConfirmed:
            return Finish({BidResult::NotRegistered, kStatusNotRegistered, kStatusNotRegistered});
        case ConfirmAnswer::Outbid:
            return Finish({BidResult::Outbid, kStatusOutbid, kResultOutbid});
        case ConfirmAnswer::HighBidder:
            return Finish({BidResult::HighBid, kStatusPlaced, kResultHigh});
        case ConfirmAnswer::Won:
            return Finish({BidResult::HighBid, kStatusPlaced, kResultWon});
        case ConfirmAnswer::Empty:
            // An empty answer says nothing of the bid, which eBay may have taken: sending it again could
            // place it twice.
            return Settle(Str(kEmptyAnswerReason));
        case ConfirmAnswer::Closed:
            return Finish({BidResult::Ended, kStatusEnded, kResultEnded});
        case ConfirmAnswer::Blocked:
            return Finish({BidResult::Blocked, kStatusBlocked, kResultBlocked});
        case ConfirmAnswer::Unrecognised:
            break;
        }

        // No known wording: the page may still name the user as high bidder, or the bid history may show
        // the bid out-bid at once.
        if (GetEbayHighBidder(number, PageSearch::PageText(page), m_a.Seller()) == m_a.MyBidUserID())
            return Finish({BidResult::HighBid, kStatusPlaced, kResultHigh});
        Log(Str(kUnexpectedResponse));
        if (CheckBidHistoryForOutBid(m_a))
            return Finish({BidResult::Outbid, kStatusOutbid, kResultOutbid});
        if (IsUnknownErrorPage(page) && m_attempts < kMaxPasses && !m_deadline.hasExpired()) {
            Log(Str(kUnknownReplyRetry) + QString::number(m_attempts) + Str(kAttemptingBidAgain));
            if (const SignInOutcome again = SignInAgain(m_a, m_mature); again != SignInOutcome::SignedIn)
                return *SignInFailed(again);
            if (MayRetry())
                continue;
        }
        Log(Str(kUnableToConfirm) + number);
        WriteProblem(page, kDoneWritingIndented);
        return Finish({BidResult::Unknown, nullptr, kResultUninterpretable});
    }
}

} // namespace

QString BidAmountText(const Auction& auction)
{
    return auction.MyBidAmount().ToPlainText().replace(u',', u'.');
}

QString BidRequestUrl(const Auction& auction)
{
    return MakeBidUrlPrefix(IsMotors(auction)) + auction.Number() + u"&quant="_s +
           QString::number(auction.MyBidQuantity()) + u"&maxbid="_s + BidAmountText(auction);
}

QString ProblemPagePath(const QString& prefix, const QString& number)
{
    return PageDump::PathFor(prefix, number, Str(kProblemStamp));
}

void WriteProblemPage(const QString& path, const QString& page)
{
    PageDump::Write(path, page);
}

QString BidResultMessage(int code, const QString& number)
{
    const QString placed = u"Bid successfully placed on eBay Auction "_s + number;
    const QString notPlaced = u"Bid not placed on eBay Auction "_s + number;
    switch (code) {
    case BidResult::HighBid:
        return placed + u" : You are the high bidder!"_s;
    case BidResult::Outbid:
        return placed + u" : But you were immediately out-bid by another bidder's existing proxy bid!"_s;
    case BidResult::ReserveNotMet:
        return placed + u" : But the auction's reserve was not met."_s;
    case BidResult::BadPassword:
        return notPlaced + u" : Unknown user ID or incorrect password entered."_s;
    case BidResult::InvalidAmount:
        return notPlaced + u" : Invalid bid amount."_s;
    case BidResult::NotRegistered:
        return notPlaced + u" : User ID is not a registered eBay user."_s;
    case BidResult::Ended:
        return notPlaced + u" : Auction Ended before bid could be placed"_s;
    case BidResult::EndedBuyItNow:
        return notPlaced + u" : Auction Ended early with Buy It Now purchase."_s;
    case BidResult::ConnectionDown:
        return notPlaced + u" : Unable to connect"_s;
    case BidResult::Unknown:
        return u"Bid result could not be confirmed do to an unexpected response by eBay. Please check the Bid History page for Auction "_s +
               number + u" : Unknown Error"_s;
    case BidResult::Blocked:
        return notPlaced + u" : The seller has blocked you from bidding on this auction."_s;
    default:
        return QString();
    }
}

QDeadlineTimer BidDeadlineFor(const Auction& auction)
{
    return BidDeadline(auction);
}

QDeadlineTimer PreparationDeadlineFor(const Auction& auction)
{
    return QDeadlineTimer(std::max<int64_t>(int64_t(kMinimumPreparationSecs) * 1000,
                                            EbayNowFor(LocalNow()).MSecsTo(auction.MyBidWhenToPlace())));
}

int SettleLostConfirmation(Auction& auction)
{
    try {
        return BidRun(auction).Settle(Str(kLeftInEarlierRun));
    } catch (const std::exception& e) {
        LogError(Str(kPlaceEbayBidContext), e);
    }
    return BidResult::Unknown;
}

int PlaceEbayBid(Auction& auction)
{
    try {
        return BidRun(auction).Run();
    } catch (const MorvaskError& e) {
        LogError(Str(kPlaceEbayBidContext), e);
    } catch (const std::exception& e) {
        LogError(Str(kPlaceEbayBidContext), e);
    }
    return BidResult::Unknown;
}

void TakeBidOutcome(const Auction& placed, Auction& listing)
{
    listing.SetMyBidStatus(placed.MyBidStatus());
    listing.SetHighBidder(placed.HighBidder());
    listing.SetReserveStatus(placed.ReserveStatus());
    listing.SetMyBidKey(placed.MyBidKey());
    listing.SetMyBidOperationStart(placed.MyBidOperationStart());
    listing.SetMyBidOperationEnd(placed.MyBidOperationEnd());
}

int PlaceBid(Auction& auction)
{
    const QString context = Str(kPlaceBidContext);
    try {
        const QString number = auction.Number();
        LogIt(context, Str(kPreparing) + number + u"..."_s);
        if (auction.MyBidAmount().IsZero())
            throw MorvaskError(kNoAmountNumber, context, Str(kNoAmount));
        if (auction.MyBidUserID().isEmpty())
            throw MorvaskError(kNoUserIdNumber, context, Str(kNoUserId));
        if (auction.MyBidPassword().isEmpty())
            throw MorvaskError(kNoPasswordNumber, context, Str(kNoPassword));

        Ui().SetStatusText(Str(kPlacingStatus) + number + u" : "_s + auction.Description());
        const int code = PlaceEbayBid(auction);
        const QString message = BidResultMessage(code, number);
        Ui().SetStatusText(message);
        LogIt(context, Str(kDonePlacing) + number);
        LogIt(context, message + u' ');
        return code;
    } catch (const MorvaskError& e) {
        LogError(context, e);
    } catch (const std::exception& e) {
        LogError(context, e);
    }
    return BidResult::Failed;
}

QString PK(const Auction& auction, const QString& page)
{
    const QString context = Str(kPKContext);
    try {
        static constexpr char16_t kForm1[] = u"name=key value=";
        static constexpr char16_t kForm2[] = u"name=\"key\" value=";
        static constexpr char16_t kForm3[] = u"<KEY>";
        static constexpr char16_t kQuoteEnd[] = u"\">";
        static constexpr char16_t kForm3End[] = u"</KEY>";

        qsizetype start = -1;
        QStringView end;
        if (const qsizetype p = page.indexOf(QStringView(kForm1)); p >= 0) {
            start = p + 16; // one character after the marker: its opening quotation mark
            end = kQuoteEnd;
        } else if (const qsizetype p2 = page.indexOf(QStringView(kForm2)); p2 >= 0) {
            start = p2 + 18;
            end = kQuoteEnd;
        } else if (const qsizetype p3 = page.indexOf(QStringView(kForm3)); p3 >= 0) {
            start = p3 + 5;
            end = kForm3End;
        }

        std::optional<QString> key;
        if (start < 0)
            LogIt(context, Str(kKeyError1));
        else if (!(key = PageSearch::UpTo(page, start, end)))
            LogIt(context, Str(kKeyError2));
        if (!key) {
            const QString path = ProblemPagePath(Str(kPKErrorPrefix), auction.Number());
            LogIt(context, Str(kWritingPK) + path + u"..."_s);
            WriteProblemPage(path, page);
            return Str(kNoKey);
        }
        LogIt(context, Str(kCompleted));
        return *key;
    } catch (const MorvaskError& e) {
        LogError(context, e);
    } catch (const std::exception& e) {
        LogError(context, e);
    }
    return Str(kNoKey);
}
