/*
 * Picks the source for every refresh and runs a refresh through it. An installed source wins, then
 * the override, then the settings' ListingSource text compared with the API name, ignoring case
 * and surrounding blanks. RefreshThrough skips the read for a listing whose time remaining
 * contains END in any case. Otherwise it reads, writes the held log lines, applies and finishes,
 * in that order.
 */
#include "ListingSource.h"

#include "ItemRefresh.h"
#include "core/Auction.h"
#include "core/Auctions.h"
#include "core/Log.h"
#include "core/Settings.h"
#include "core/Text.h"

#include <atomic>

namespace {
ListingSource* g_source = nullptr;
// -1: the settings decide; 0 pages; 1 the API.
std::atomic<int> g_override{-1};
} // namespace

QList<bool> ListingSource::Plan(const Auctions& list)
{
    return QList<bool>(list.Count(), true);
}

void SetSourceOverride(std::optional<bool> throughApi)
{
    // The three choices fit in one atomic int: nullopt gives -1, false 0 and true 1.
    g_override = throughApi ? int(*throughApi) : -1;
}

bool ReadingThroughApi()
{
    if (const int choice = g_override; choice >= 0)
        return choice == 1;
    return CurrentSettings().ListingSource.trimmed().compare(QString::fromUtf16(SettingsText::kSourceApi),
                                                             Qt::CaseInsensitive) == 0;
}

ListingSource& TheListingSource()
{
    if (g_source)
        return *g_source;
    return ReadingThroughApi() ? ApiListingSource() : PageListingSource();
}

void SetListingSource(ListingSource* source)
{
    g_source = source;
}

bool NeedsRead(const Auction& listing)
{
    return !listing.TimeRemaining().toUpper().contains(u"END");
}

bool RefreshThrough(ListingSource& source, Auction& listing)
{
    if (!NeedsRead(listing)) {
        // Refreshed without a read: the end of a refresh is logged, with no address.
        LogIt(Str(RefreshText::kContext), Str(RefreshText::kRetrieved) + Str(RefreshText::kEllipsis));
        return true;
    }
    const std::unique_ptr<ListingRead> read = source.Read(listing);
    WriteHeldLog(read->heldLog);
    const bool ok = source.Apply(listing, *read);
    source.Finish();
    return ok;
}
