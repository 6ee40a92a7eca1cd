#pragma once

#include <QString>

// eBay's answers to the bid request, in the order they are told apart. A page holding several markers is
// the first kind whose markers it holds.
enum class BidRequestAnswer {
    RetrievalError, // empty, or one of the two server error pages
    AmountProblem,  // amount refused (also "because the listing has ended")
    Ended,          // the listing has ended
    EndedBuyItNow,  // ... and the page mentions Buy It Now
    InvalidItem,
    Review,       // the review-and-confirm page with the bid key
    Blocked,      // the seller does not permit this bidder
    UnknownError, // eBay's page of an unspecified error
    Unaccounted,  // anything else
};

BidRequestAnswer ClassifyBidRequestAnswer(const QString& page);

// eBay's answers to the confirmation, in the order they are told apart.
enum class ConfirmAnswer {
    AmountProblem,
    ReserveNotMet,
    BadUser,      // user ID or password refused, or not registered
    NotConfirmed, // registration not yet confirmed
    Outbid,
    HighBidder,
    Won,
    Empty,
    Closed, // the listing has ended (looked for in the page with its line breaks flattened)
    Blocked,
    Unrecognised,
};

// Whether eBay answered the confirmation with a sign-in or review page, i.e. did not take the sign-in.
bool IsSignInAnswer(const QString& page);
// eBay's page of an unspecified error (either wording, any letter case).
bool IsUnknownErrorPage(const QString& page);
ConfirmAnswer ClassifyConfirmAnswer(const QString& page);
