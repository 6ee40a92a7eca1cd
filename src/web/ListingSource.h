#pragma once

#include "core/DateTime.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

class Auction;
class Auctions;

// Where the refresh of a listing reads it: eBay's item pages, or eBay's Browse API. One setting chooses
// (Settings::ListingSource, "pages" by default); every refresh goes through the chosen source: the refresh
// cycle, the scheduler, the bid dialog, the list operations and morvask-cli.
//
// A refresh is two steps. Read does the network part on a copy of the listing and may run on any thread, so
// several listings can be read at once; Apply turns what was read into the listing's fields, with the rules
// that follow a reading (ended checks already done by Read, change flags, alerts, the stored fields), on the
// list's own thread and in list order. The lines Read logs are kept in the read and written when it is
// applied, so the log reads as if the listings had been read one by one.

// What Read brought back; each source keeps its own reading in a subclass.
class ListingRead
{
public:
    virtual ~ListingRead() = default;
    DateTime started;   // local time the refresh began
    QStringList heldLog; // lines logged by a Read on another thread, written when applied
};

class ListingSource
{
public:
    virtual ~ListingSource() = default;

    // The network part of a refresh. Never throws.
    virtual std::unique_ptr<ListingRead> Read(const Auction& listing) = 0;
    // Stores what was read; true when the refresh succeeded. Never throws.
    virtual bool Apply(Auction& listing, ListingRead& read) = 0;

    // Which listings a full refresh reads now, by position in the list (all, unless the source schedules
    // its reads). Called once before each full refresh.
    virtual QList<bool> Plan(const Auctions& list);
    // After a refresh of one or more listings: what the source keeps between runs is written.
    virtual void Finish() {}
};

// The source the settings choose, unless one is installed.
ListingSource& TheListingSource();
// Installs a source for every refresh (tests); nullptr goes back to the settings' choice.
void SetListingSource(ListingSource* source);
// The two sources.
ListingSource& PageListingSource();
ListingSource& ApiListingSource();
// Whether the API is chosen: by the override, else by the settings.
bool ReadingThroughApi();
// A choice that wins over the settings for the rest of the run (morvask-cli --source); nullopt undoes it.
void SetSourceOverride(std::optional<bool> throughApi);

// Whether a refresh reads the listing: one whose time remaining says it has ended is not read again.
bool NeedsRead(const Auction& listing);
// Read and Apply in one, on the calling thread (an ended listing counts as refreshed, unread); what
// GetEbayAuctionData does.
bool RefreshThrough(ListingSource& source, Auction& listing);
