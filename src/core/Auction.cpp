/*
 * Holds the Auction members that do more than store a field: the trimming and checking setters,
 * the status setter that drops a finished snipe's password, and the recomputing profit getter. A
 * single calculator, kept in a function-local static, serves every Auction. A thread-local flag
 * keeps CurrentProfit from re-entering that calculator when it reads the profit itself.
 */
#include "Auction.h"

#include "BidStatus.h"
#include "MorvaskError.h"

namespace {

Auction::ProfitCalculator& Calculator()
{
    static Auction::ProfitCalculator calculator;
    return calculator;
}

// The calculation must not recurse into itself if it happens to read CurrentProfit().
thread_local bool t_calculating = false;

// Cuts only the space character, not tabs or line breaks as QString::trimmed would: "  123 " gives
// "123", while "\t123" stays as it is. The input is returned unchanged when there is nothing to
// cut.
QString TrimBlanks(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text[begin] == u' ')
        ++begin;
    while (end > begin && text[end - 1] == u' ')
        --end;
    return begin == 0 && end == text.size() ? text : text.mid(begin, end - begin);
}

} // namespace

void Auction::SetProfitCalculator(ProfitCalculator calculator)
{
    Calculator() = std::move(calculator);
}

void Auction::SetNumber(const QString& value)
{
    m_Number = TrimBlanks(value);
}

void Auction::SetMyBidStatus(const QString& value)
{
    // The password is cleared only on the step from pending to not pending; setting a status on a
    // bid that was never pending keeps it.
    const bool wasPending = BidPending();
    m_MyBidStatus = value;
    if (wasPending && !BidPending())
        m_MyBidPassword.clear();
}

bool Auction::BidPending() const
{
    return BidStatus::IsPending(*this);
}

void Auction::SetMyBidUserID(const QString& value)
{
    m_MyBidUserID = TrimBlanks(value);
}

void Auction::SetEBayAuctionCategory(const QString& value)
{
    // The match is case-sensitive, so only S is taken in lower case; an all-blank value is
    // accepted but stored as given, blanks included.
    const bool accepted =
        value == u"S" || value == u"s" || value == u"M" || value == u"X" || TrimBlanks(value).isEmpty();
    if (!accepted)
        throw MorvaskError(4096, QStringLiteral("Auction.EbayAuctionCategory"),
                           QStringLiteral("Invalid Category Code. Must be S or M"));
    m_EBayAuctionCategory = value;
}

Money Auction::CurrentProfit()
{
    // The flag is reset on the normal and the throwing path alike, so one failing calculation does
    // not turn recomputing off for later reads on this thread.
    if (Calculator() && !t_calculating) {
        t_calculating = true;
        try {
            Calculator()(*this);
        } catch (...) {
            t_calculating = false;
            throw;
        }
        t_calculating = false;
    }
    return m_CurrentProfit;
}
