/*
 * Does a snipe's slow work ahead of its moment: signs the bidder in, then sends the bid request
 * and sorts eBay's answer with ClassifyBidRequestAnswer. SignIn only logs a failed sign-in, so the
 * request loop runs either way. RequestLoop turns every outcome into a single log line, which
 * PrepForSnipe writes. A review page's key is stored in MyBidKey through PK; two other outcomes
 * write the answer page to a problem file. Any thrown error stops in PrepForSnipe with a log
 * entry.
 */
#include "SnipePreparation.h"

#include "BidAnswers.h"
#include "BidPlacement.h"

#include "core/Auction.h"
#include "core/Log.h"
#include "core/MorvaskError.h"
#include "core/TextHelpers.h"
#include "web/HttpTransport.h"
#include "web/RequestDeadline.h"
#include "web/SignIn.h"

using namespace PrepText;
using namespace Qt::StringLiterals;

namespace {

QString Str(const char16_t* s)
{
    return QString::fromUtf16(s);
}

// Fewer tries than the bid itself: a failed preparation only means the bid does the work at its moment.
constexpr int kSignInAttempts = 3;
constexpr int kRequestAttempts = 3;
constexpr int kMaxRetrievalErrors = 3;

// Each of the three attempts uses the Mature Audiences login for a mature listing and the plain
// eBay sign-in otherwise. After the last failure it logs the user ID and returns without throwing.
void SignIn(const Auction& a, bool mature, const QString& context)
{
    for (int attempt = 1; attempt <= kSignInAttempts; ++attempt) {
        QString id = UrlEncode(a.MyBidUserID());
        QString password = UrlEncode(a.MyBidPassword());
        if (mature ? AdultLogin(id, password) : eBaySignIn(id, password, false))
            return;
        if (attempt < kSignInAttempts) {
            LogIt(context, Str(mature ? kMatureAttempt : kSignInAttempt) + QString::number(attempt) +
                               Str(kAttemptFailed));
            LogIt(context, Str(kAttemptingAgain));
        } else {
            LogIt(context, Str(mature ? kMatureFailed : kLoginFailed) + a.MyBidUserID());
        }
    }
}

QString RequestLoop(Auction& a, bool mature, const QString& context)
{
    const bool session = a.EBayAuctionCategory() == u"M" ? false : mature;
    int attempts = 0;
    int retrievalErrors = 0;
    for (;;) {
        // A fresh copy of the session flag for each request, so nothing OpenURL does with its
        // argument carries into the next pass.
        bool m = session;
        const QString page = OpenURL(BidRequestUrl(a), m);
        ++attempts;
        // Retrieval errors have their own count. Invalid-item and unknown-error answers retry only
        // while fewer than three requests have been sent, and retrieval errors count as requests
        // too. Example: invalid, invalid, then three retrieval errors makes five requests before
        // kMaxRetrieval is returned, the most the loop can send.
        const bool mayRetry = attempts < kRequestAttempts;
        switch (ClassifyBidRequestAnswer(page)) {
        case BidRequestAnswer::RetrievalError:
            if (++retrievalErrors < kMaxRetrievalErrors) {
                LogIt(context, Str(kRetrievalError) + QString::number(retrievalErrors));
                LogIt(context, Str(kAttemptingAgain));
                continue;
            }
            return Str(kMaxRetrieval);
        case BidRequestAnswer::AmountProblem:
            return Str(kReturnCode) + u'1';
        case BidRequestAnswer::Ended:
        case BidRequestAnswer::EndedBuyItNow:
            return Str(kReturnCode) + u'2';
        case BidRequestAnswer::InvalidItem: {
            if (mayRetry) {
                LogIt(context, u"  Attempt #"_s + QString::number(attempts) + Str(kInvalidItemRetry));
                continue;
            }
            LogIt(context, Str(kReturnCode) + u'3');
            const QString path = ProblemPagePath(Str(kPrepProblemPrefix), a.Number());
            LogIt(context, Str(kWritingResponse) + path);
            WriteProblemPage(path, page);
            return Str(kDoneWritingPage);
        }
        case BidRequestAnswer::Review:
            // With the key stored, the snipe itself only has to confirm at its moment.
            a.SetMyBidKey(PK(a, page));
            return Str(kComplete);
        case BidRequestAnswer::Blocked:
            return Str(kReturnCode) + u'5';
        case BidRequestAnswer::UnknownError:
            if (mayRetry) {
                LogIt(context, Str(kUnknownRetry) + QString::number(attempts) + Str(kRetrying));
                continue;
            }
            return Str(kReturnCode) + u'6';
        case BidRequestAnswer::Unaccounted: {
            LogIt(context, Str(kReturnCode) + u'7');
            // This page goes under the bid's own problem prefix; the invalid-item page above goes
            // under kPrepProblemPrefix.
            const QString path = ProblemPagePath(QString::fromUtf16(BidText::kBidProblemPrefix), a.Number());
            LogIt(context, Str(kWritingResposne) + path);
            WriteProblemPage(path, page);
            return Str(kDoneWritingResponse);
        }
        }
    }
}

} // namespace

void PrepForSnipe(Auction& auction)
{
    const QString context = Str(kContext);
    try {
        LogIt(context, Str(kPrepping) + auction.Number());
        // A sign-in or request still hanging at the moment would only stand in the bid's way.
        const RequestDeadline scope(PreparationDeadlineFor(auction));
        // Only category "X" uses the mature sign-in and session.
        const bool mature = auction.EBayAuctionCategory() == u"X";
        SignIn(auction, mature, context);
        LogIt(context, RequestLoop(auction, mature, context));
    } catch (const MorvaskError& e) {
        LogError(context, e);
    } catch (const std::exception& e) {
        LogError(context, e);
    }
}
