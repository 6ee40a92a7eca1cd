/*
 * Holds the program-wide observer in an atomic pointer that any refreshing thread can read.
 */
#include "ListingObserver.h"

#include <atomic>

namespace {
std::atomic<ListingObserver*> g_observer{nullptr};
}

void SetListingObserver(ListingObserver* observer)
{
    g_observer.store(observer);
}

ListingObserver* TheListingObserver()
{
    return g_observer.load();
}
