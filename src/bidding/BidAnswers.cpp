/*
 * Sorts eBay's answer pages into kinds by looking for fixed marker texts from BidText in a set
 * order, and the first test that matches decides the kind. One classifier handles the answer to
 * the bid request and another the answer to the confirmation. Both run on the page's raw text,
 * except the "closed" test, which looks at the CleanHTML form of the page.
 */
#include "BidAnswers.h"

#include "BidPlacement.h"

#include "core/TextHelpers.h"

using namespace BidText;

namespace {

// The array reference keeps the marker count N deduced, so each marker table can be passed as it
// stands. The search stops at the first marker found.
template <size_t N>
bool ContainsAny(const QString& page, const char16_t* const (&markers)[N],
                 Qt::CaseSensitivity cs = Qt::CaseSensitive)
{
    for (const char16_t* m : markers)
        if (page.contains(QStringView(m), cs))
            return true;
    return false;
}

} // namespace

BidRequestAnswer ClassifyBidRequestAnswer(const QString& page)
{
    // Checked first, so that a server error page is never read as any other kind because of marker
    // text it happens to contain.
    if (page.isEmpty() || page.contains(QStringView(kVirtualHost)) ||
        page.contains(QStringView(kUnableToProcess)))
        return BidRequestAnswer::RetrievalError;
    // Comes before the ended test because an amount refusal can give "the listing has ended" as
    // its reason. Swapping the two would turn that refusal into Ended.
    if (ContainsAny(page, kAmountProblem))
        return BidRequestAnswer::AmountProblem;
    if (ContainsAny(page, kListingEnded))
        return page.contains(QStringView(kBuyItNow)) ? BidRequestAnswer::EndedBuyItNow
                                                     : BidRequestAnswer::Ended;
    if (page.contains(QStringView(kInvalidItem)))
        return BidRequestAnswer::InvalidItem;
    // Only the middle test upper-cases the page. It matches any letter case of the page, but only
    // if kSubmitYourBid is itself written in capitals.
    if (page.contains(QStringView(kReviewAndConfirm)) ||
        page.toUpper().contains(QStringView(kSubmitYourBid)) ||
        page.contains(QStringView(kConfirmThatCorrect)))
        return BidRequestAnswer::Review;
    if (ContainsAny(page, kNotPermitted))
        return BidRequestAnswer::Blocked;
    if (IsUnknownErrorPage(page))
        return BidRequestAnswer::UnknownError;
    return BidRequestAnswer::Unaccounted;
}

// The sign-in title alone is enough, while the other two markers count only when both are present.
// All three are matched in any letter case.
bool IsSignInAnswer(const QString& page)
{
    return page.contains(QStringView(kSignInTitle), Qt::CaseInsensitive) ||
           (page.contains(QStringView(kNewToEbay), Qt::CaseInsensitive) &&
            page.contains(QStringView(kAlreadyUser), Qt::CaseInsensitive));
}

// Refusals and problems are tested before Outbid, HighBidder and Won, so a page that mentions both
// a problem and a bid state is read as the problem.
ConfirmAnswer ClassifyConfirmAnswer(const QString& page)
{
    if (ContainsAny(page, kConfirmAmountProblem))
        return ConfirmAnswer::AmountProblem;
    if (ContainsAny(page, kReserveNotMet))
        return ConfirmAnswer::ReserveNotMet;
    if (ContainsAny(page, kBadUser))
        return ConfirmAnswer::BadUser;
    if (page.contains(QStringView(kNotConfirmed)))
        return ConfirmAnswer::NotConfirmed;
    if (ContainsAny(page, kOutbid))
        return ConfirmAnswer::Outbid;
    if (ContainsAny(page, kHighBidder))
        return ConfirmAnswer::HighBidder;
    if (page.contains(QStringView(kWon), Qt::CaseInsensitive))
        return ConfirmAnswer::Won;
    // An empty page holds none of the markers above, so it always reaches this test.
    if (page.isEmpty())
        return ConfirmAnswer::Empty;
    if (ContainsAny(CleanHTML(page), kClosed))
        return ConfirmAnswer::Closed;
    if (page.contains(QStringView(kBlockedConfirm)))
        return ConfirmAnswer::Blocked;
    return ConfirmAnswer::Unrecognised;
}

bool IsUnknownErrorPage(const QString& page)
{
    return ContainsAny(page, kUnknownError, Qt::CaseInsensitive);
}
