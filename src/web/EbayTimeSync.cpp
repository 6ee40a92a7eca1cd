/*
 * Binds the clock synchronisation to the program: the time page comes through GetHTML and the
 * differential from RefreshTimeDifferential.
 */
#include "EbayTimeSync.h"

#include "HttpTransport.h"
#include "ItemRefresh.h"
#include "Sites.h"

QString EbayTimeSyncHost::ReadTimePage()
{
    return GetHTML(TimePageUrl());
}

float EbayTimeSyncHost::TimeDifferential()
{
    return RefreshTimeDifferential();
}

bool SynchronizeTimeToEbay()
{
    EbayTimeSyncHost host;
    return SynchronizeTimeToEbay(host, CurrentClock());
}
