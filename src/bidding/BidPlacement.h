#pragma once

#include <QDeadlineTimer>
#include <QString>

class Auction;

// Placing one bid on eBay: the bid request (answered with a review page carrying a one-time key) and the
// confirmation request, each answer classified by eBay's marker texts in a fixed order.

// What a bid came to. PlaceBid returns these; PlaceEbayBid never returns Failed.
namespace BidResult {
enum Code : int {
    Failed = 0,         // PlaceBid itself failed (missing input, unexpected error); nothing was sent
    HighBid = 1,        // placed and the high bid, or the listing was won
    Outbid = 2,         // placed, but another bidder's existing proxy bid beat it at once
    ReserveNotMet = 3,  // placed, below the reserve
    BadPassword = 4,    // user ID or password refused, or not a registered user
    InvalidAmount = 5,  // below the current bid or the next increment
    NotRegistered = 6,  // registration not yet confirmed
    Ended = 7,          // the listing had ended when the bid arrived
    EndedBuyItNow = 8,  // ended early through a Buy It Now purchase
    ConnectionDown = 9, // no answer to the confirmation
    Unknown = 10,       // unusable or unrecognised answers
    Blocked = 11,       // the seller has blocked this bidder
};
}

// The passes of the bid loop, the confirmation's wait and every retry end at a deadline shortly after the
// listing's end. The confirmation is sent again only when it is known not to have left (the connection was
// refused or broke before the request was written); when its answer is lost after sending (time-out, closed
// connection, empty answer) the outcome is settled from the listing's bid history and item page.

// Places the bid stored on the listing (MyBidAmount, MyBidQuantity, MyBidUserID, MyBidPassword): checks
// them, shows progress in the status bar, returns the result code and leaves the result message in the
// status bar. 0 when an input is missing (nothing is sent). Never throws.
int PlaceBid(Auction& auction);

// The sign-in, the two requests with their retries and the classification; 1 to 11. Never throws.
int PlaceEbayBid(Auction& auction);

// The latest moment the bid of the listing waits or tries again, reckoned from now.
QDeadlineTimer BidDeadlineFor(const Auction& auction);
// The latest moment a snipe's preparation may take: its moment (a few seconds at least).
QDeadlineTimer PreparationDeadlineFor(const Auction& auction);

// A confirmation that left in an earlier run (the program ended before eBay's answer was stored): the
// outcome is read from the bid history and the item page, as for an answer lost on the way. 1 to 10; the
// bid is never sent again. Never throws.
int SettleLostConfirmation(Auction& auction);

// What a placement wrote on the copy of a listing it worked on (status, high bidder, reserve, key and the
// operation's start and end), taken over by the listing itself.
void TakeBidOutcome(const Auction& placed, Auction& listing);

// The bid key of a review page, or "XXX" (the page then goes to a PK_Error file). Never throws.
QString PK(const Auction& auction, const QString& page);

// The user's message for a result code of the listing.
QString BidResultMessage(int code, const QString& number);

// Shared by the bid and the snipe preparation.
// The amount as sent: plain decimal text with a decimal point whatever the locale.
QString BidAmountText(const Auction& auction);
// The bid request: the eBay Motors path for category "M", else the ordinary one.
QString BidRequestUrl(const Auction& auction);
// Where a page eBay answered is kept for inspection: the program folder + prefix + item number + "_" + local
// time + ".htm". Characters of the item number that could leave the folder are replaced by "_".
QString ProblemPagePath(const QString& prefix, const QString& number);
// Creates or overwrites the file with the page and one line break.
void WriteProblemPage(const QString& path, const QString& page);

namespace BidText {
inline constexpr char16_t kPlaceBidContext[] = u"Auction.PlaceBid";
inline constexpr char16_t kPlaceEbayBidContext[] = u"Auction.PlaceEbayBid";
inline constexpr char16_t kPKContext[] = u"Auction.PK";

inline constexpr char16_t kPreparing[] = u"Preparing to place bid on item ";
inline constexpr char16_t kNoAmount[] = u"Bid amount not supplied";
inline constexpr char16_t kNoUserId[] = u"User ID not supplied";
inline constexpr char16_t kNoPassword[] = u"Password not supplied";
inline constexpr long kNoAmountNumber = -2147220502;
inline constexpr long kNoUserIdNumber = -2147220501;
inline constexpr long kNoPasswordNumber = -2147220500;
inline constexpr char16_t kPlacingStatus[] = u"Placing Bid on eBay Auction ";
inline constexpr char16_t kDonePlacing[] = u"Done placing bid for auction ";

inline constexpr char16_t kPlacingBid[] = u"Placing bid on item ";
inline constexpr char16_t kUserSignedIn[] = u"  User already signed in.";
inline constexpr char16_t kSignInRetrying[] = u"  Sign in attempt #1 failed. Retrying...";
// No confirmation leaves without a session that signed in.
inline constexpr char16_t kSignInRefused[] =
    u"  eBay refused the sign-in of this user ID and password: the bid is not sent";
inline constexpr char16_t kSignInNoAnswer[] = u"  eBay did not answer the sign-in: the bid is not sent";
inline constexpr char16_t kProceeding[] = u"  Proceeding to send bid request";
inline constexpr char16_t kRetrievalError[] = u"  Retrieval error #";
inline constexpr char16_t kAttemptingAgain[] = u"  Attempting again...";
inline constexpr char16_t kMaxRetrieval[] = u"  Maximum retrieval errors exceeded!";
inline constexpr char16_t kInvalidItemRetry[] =
    u": Received 'Invalid Item' response. Attempting bid again...";
inline constexpr char16_t kUnableToPlace[] = u"  Unable to place bid on eBay auction #";
inline constexpr char16_t kInvalidItemGiven[] = u". 'Invalid Item' error given";
inline constexpr char16_t kUnaccounted[] = u". Unaccounted for error...";
inline constexpr char16_t kWritingOut[] = u"  Writing out returned page to ";
inline constexpr char16_t kDoneWriting[] = u"Done writing out returned page";
inline constexpr char16_t kDoneWritingIndented[] = u"  Done writing out returned page";
inline constexpr char16_t kBidAccepted[] = u"  Bid accepted. Confirming amount...";
inline constexpr char16_t kSellerBlocked[] =
    u"Unable to place eBay bid : The seller has blocked this user from bidding on their auctions";
inline constexpr char16_t kUnknownRequestRetry[] = u"  eBay returned 'Unknown Error' reply to bid request: ";
inline constexpr char16_t kAttemptingBidAgain[] = u". Attempting bid again...";
inline constexpr char16_t kExecutingConfirmation[] = u"  Executing confirmation request...";
inline constexpr char16_t kLoginFailed[] = u"  Login Failed. Problem #";
inline constexpr char16_t kLoginFailedTail[] = u": Attempting bid again...";
inline constexpr char16_t kSignInProblems[] = u"Sign in problems. Persisting with bid attempt...";
// A confirmation whose answer was lost is settled from eBay's own records, never sent again.
inline constexpr char16_t kConfirmationNotSent[] = u"  The confirmation could not be sent: ";
inline constexpr char16_t kEmptyAnswerReason[] = u"empty answer";
inline constexpr char16_t kAnswerLost[] = u"  eBay's answer to the confirmation was lost (";
inline constexpr char16_t kAnswerLostTail[] = u"). Looking for the bid on the Bid History page...";
inline constexpr char16_t kLeftInEarlierRun[] = u"its confirmation left before the program ended";
inline constexpr char16_t kHistoryUnreadable[] =
    u"  The Bid History page could not be read: the outcome is unknown";
inline constexpr char16_t kHistoryNoBid[] =
    u"  No bid of this user on the Bid History page: the bid was not placed";
inline constexpr char16_t kHistoryBidFound[] =
    u"  Bid found on the Bid History page. Reading the item page...";
inline constexpr char16_t kItemPageUnreadable[] =
    u"  The item page could not be read: the outcome is unknown";
inline constexpr char16_t kUnexpectedResponse[] = u"  Unexpected response from eBay.  Checking Bid History "
                                                  u"page to see if bid was placed but another out bid us.";
inline constexpr char16_t kUnknownReplyRetry[] = u"  eBay returned 'Unknown Error' reply: ";
inline constexpr char16_t kUnableToConfirm[] = u"  Unable to confirm bid for item ";
inline constexpr char16_t kFinished[] = u"Finished Placing Bid. Result: ";

inline constexpr char16_t kKeyError1[] = u"  Key error #1";
inline constexpr char16_t kKeyError2[] = u"  Key error #2";
inline constexpr char16_t kWritingPK[] = u"Writing out PK Error file to ";
inline constexpr char16_t kCompleted[] = u"  Completed";
inline constexpr char16_t kNoKey[] = u"XXX";

inline constexpr char16_t kBidProblemPrefix[] = u"BidProblem";
inline constexpr char16_t kPKErrorPrefix[] = u"PK_Error";
inline constexpr char16_t kProblemStamp[] = u"yyyy-mm-dd_hh.mm.ss";

// Bid request answers
inline constexpr char16_t kVirtualHost[] = u"Virtual Host or Web Application Not Found";
inline constexpr char16_t kUnableToProcess[] = u"We were unable to process your request.";
inline constexpr const char16_t* kAmountProblem[] = {u"Problem with bid amount", u"Your bid must be at least",
                                                     u"because the listing has ended"};
inline constexpr const char16_t* kListingEnded[] = {u"This auction ended", u"This item ended",
                                                    u"<b>Auction ended</b>"};
inline constexpr char16_t kBuyItNow[] = u"Buy It Now";
inline constexpr char16_t kInvalidItem[] = u"Invalid Item";
inline constexpr char16_t kReviewAndConfirm[] = u"Review and confirm your bid:";
inline constexpr char16_t kSubmitYourBid[] = u"<B>SUBMIT YOUR BID</B>";
inline constexpr char16_t kConfirmThatCorrect[] = u"Confirm that your bid is correct and then place your bid";
inline constexpr const char16_t* kNotPermitted[] = {u"you are not permitted to bid on their listings",
                                                    u"not permitted"};
inline constexpr const char16_t* kUnknownError[] = {u"An unknown or unspecified error has occured",
                                                    u"Unknown Error"};

// Confirmation answers
inline constexpr char16_t kSignInTitle[] = u"<title>eBay.com Review and Confirm Bid";
inline constexpr char16_t kNewToEbay[] = u"New to eBay?";
inline constexpr char16_t kAlreadyUser[] = u"Already an eBay user?";
inline constexpr const char16_t* kConfirmAmountProblem[] = {u"Problem with bid amount",
                                                            u"Your bid must be at least"};
inline constexpr const char16_t* kReserveNotMet[] = {u"But the reserve price has not yet been met",
                                                     u"reserve price has not been met ",
                                                     u"Please go back and bid a higher price"};
inline constexpr const char16_t* kBadUser[] = {
    u"User ID</a> or Password invalid", u"Your User ID is not valid", u"Your password is not valid.",
    u"is not a registered eBay user", u"is not a registered eBayMotors user"};
inline constexpr char16_t kNotConfirmed[] = u"Your registration is not yet confirmed";
inline constexpr const char16_t* kOutbid[] = {u"You have been outbid by another bidder", u"You were outbid"};
inline constexpr const char16_t* kHighBidder[] = {u"You are the current high bidder",
                                                  u"You are currently bidding on", u"Your bid is confirmed!"};
inline constexpr char16_t kWon[] = u"Congratulations! You won";
inline constexpr const char16_t* kClosed[] = {u"bidding is closed for this item",
                                              u"because the auction has ended"};
inline constexpr char16_t kBlockedConfirm[] =
    u"seller has decided that you are not permitted to bid on their listings";

// Statuses and result texts
inline constexpr char16_t kStatusInvalidAmount[] = u"INVALID BID AMOUNT";
inline constexpr char16_t kStatusPlaced[] = u"PLACED";
inline constexpr char16_t kReserveStatusNotMet[] = u"RESERVE NOT MET";
inline constexpr char16_t kStatusWrongPassword[] = u"WRONG PASSWORD OR ID";
inline constexpr char16_t kResultWrongPassword[] = u"INVALID PASSWORD OR USER ID";
inline constexpr char16_t kStatusNotRegistered[] = u"USER NOT REGISTERED";
inline constexpr char16_t kStatusOutbid[] = u"OUTBID";
inline constexpr char16_t kResultOutbid[] = u"BID WAS PLACED BUT WAS IMMEDIATELY OUTBID";
inline constexpr char16_t kResultHigh[] = u"BID WAS PLACED AND IS CURRENTLY HIGH BID";
inline constexpr char16_t kResultWon[] = u"BID WAS PLACED AND USER HAS WON THE AUCTION";
inline constexpr char16_t kStatusConnectionDown[] = u"CONNECTION DOWN";
inline constexpr char16_t kResultConnectionDown[] = u"UNABLE TO PLACE BID BECAUSE CONNECTION DOWN";
inline constexpr char16_t kStatusEnded[] = u"AUCTION ENDED";
inline constexpr char16_t kResultEnded[] = u"UNABLE TO PLACE BID BECAUSE AUCTION ALREADY OVER";
inline constexpr char16_t kStatusBlocked[] = u"BIDDER BLOCKED";
inline constexpr char16_t kResultBlocked[] =
    u"UNABLE TO PLACE BID BECAUSE SELLER HAS BLOCKED THIS BIDDER FROM BIDDING ON THEIR AUCTIONS.";
inline constexpr char16_t kResultUninterpretable[] = u"UNABLE TO INTERPRET RESPONSE FROM EBAY";
} // namespace BidText
