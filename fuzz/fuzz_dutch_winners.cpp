// Fuzzes the reader of the multi-winner bidder page: any page and any user IDs must leave the result as
// the refresh expects it (the bid count and quantity replaced only when they were unset, the high bidder
// only one of the user's own IDs as the page spells it, never the seller), and raise nothing but the
// overflow of the units sold.
// Run: build with -DMORVASK_FUZZ=ON -DCMAKE_CXX_COMPILER=clang++, then
//   fuzz_dutch_winners -dict=fuzz/dutch_winners.dict -max_len=4096 CORPUS_DIR

#include "core/MorvaskError.h"
#include "core/ProgramFolder.h"
#include "web/DutchWinners.h"

#include <QStringList>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void Fail(const char* what, const QString& detail)
{
    std::fprintf(stderr, "%s\n%s\n", what, detail.toUtf8().constData());
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool once = [] {
        SetProgramFolder(QStringLiteral("/nonexistent-morvask-fuzz"));
        return true;
    }();
    Q_UNUSED(once);
    if (size < 1)
        return 0;

    // The first byte sets what the refresh already knows; NUL-separated fields before the page give the
    // seller, the user's IDs and the feedback link (fixed ones when the input has none).
    const uint8_t flags = data[0];
    const QString input =
        QString::fromUtf8(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));
    QStringList parts = input.split(QChar(u'\0'));
    DutchWinnersQuery query;
    query.Number = QStringLiteral("4100000001");
    query.SellerID = parts.size() > 1 ? parts.takeFirst() : QStringLiteral("seller");
    query.EbayID = parts.size() > 1 ? parts.takeFirst() : QStringLiteral("me");
    query.MyBidUserID = parts.size() > 1 ? parts.takeFirst() : QString();
    query.FeedbackLink =
        parts.size() > 1 ? parts.takeFirst()
                         : QStringLiteral("http://feedback/aw-cgi/eBayISAPI.dll?ViewFeedback&amp;userid=");
    query.CountUnitsSold = (flags & 1) != 0;
    const QString page = parts.join(QChar(u'\0'));

    DutchWinners result;
    result.BidCount = (flags & 2) ? QStringLiteral("3") : (flags & 4) ? QStringLiteral("0") : QString();
    result.Quantity = (flags & 8) ? 5 : 0;
    const DutchWinners before = result;
    try {
        ReadDutchWinnersPage(page, query, result);
    } catch (const MorvaskError& e) {
        if (e.Number() != 6)
            Fail("unexpected error", e.Description());
        return 0;
    }
    if (!before.BidCount.isEmpty() && before.BidCount != u"0" && result.BidCount != before.BidCount)
        Fail("a known bid count was replaced", result.BidCount);
    if (result.BidCount.size() >= 10)
        Fail("bid count longer than the page's cell", result.BidCount);
    if (before.Quantity >= 1 && result.Quantity != before.Quantity)
        Fail("a known quantity was replaced", QString::number(result.Quantity));
    if (!result.HighBidder.isEmpty()) {
        const QString upper = result.HighBidder.toUpper();
        if (result.HighBidder == query.SellerID)
            Fail("the seller taken as a winner", result.HighBidder);
        if (upper != query.EbayID.trimmed().toUpper() && upper != query.MyBidUserID.trimmed().toUpper())
            Fail("a winner that is not the user", result.HighBidder);
        if (!page.contains(result.HighBidder))
            Fail("a winner not spelled as on the page", result.HighBidder);
    }
    if (!query.CountUnitsSold && result.UnitsSold != 0)
        Fail("units counted when not asked", QString::number(result.UnitsSold));
    return 0;
}
