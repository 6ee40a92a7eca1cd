#pragma once

class Auction;

// The slow parts of a snipe, done a few minutes ahead: signs the bidder in on the session the bid will use
// and sends the bid request, keeping the review page's key in MyBidKey so that the snipe itself only has to
// confirm. Never places or confirms a bid and never changes MyBidStatus; the outcome goes to the log only.
// Never throws.
void PrepForSnipe(Auction& auction);

namespace PrepText {
inline constexpr char16_t kContext[] = u"Auction.PrepForSnipe";
inline constexpr char16_t kPrepping[] = u"Prepping for impending bid on item ";
inline constexpr char16_t kMatureAttempt[] = u"  Mature Audiences sign in attempt ";
inline constexpr char16_t kSignInAttempt[] = u"  eBay sign in attempt ";
inline constexpr char16_t kAttemptFailed[] = u" failed.";
inline constexpr char16_t kAttemptingAgain[] = u"  Attempting again...";
inline constexpr char16_t kMatureFailed[] = u"  Mature Audiences login failed for user ID ";
inline constexpr char16_t kLoginFailed[] = u"  Login failed for user ID ";
inline constexpr char16_t kRetrievalError[] = u"  Retrieval error #";
inline constexpr char16_t kMaxRetrieval[] = u"  Maximum retrieval errors exceeded!";
inline constexpr char16_t kReturnCode[] = u"  Prep return code ";
inline constexpr char16_t kInvalidItemRetry[] = u": Received 'Invalid Item' response. Retrying...";
inline constexpr char16_t kWritingResponse[] = u"  Writing out eBay response to ";
inline constexpr char16_t kDoneWritingPage[] = u"  Done writing out returned page";
inline constexpr char16_t kComplete[] = u"Prep complete";
inline constexpr char16_t kUnknownRetry[] = u"  eBay returned 'Unknown Error' reply to request: ";
inline constexpr char16_t kRetrying[] = u". Retrying...";
inline constexpr char16_t kWritingResposne[] = u"  Writing out resposne to ";
inline constexpr char16_t kDoneWritingResponse[] = u"  Done writing out response.";
inline constexpr char16_t kPrepProblemPrefix[] = u"PrepProblem";
} // namespace PrepText
