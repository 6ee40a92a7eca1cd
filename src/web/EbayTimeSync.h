#pragma once

#include "timekeeping/ClockSync.h"

// The program's own synchronisation: the official-time page of the time host read with the blocking
// GetHTML, the time differential the program reckons with, and the program's clock.
class EbayTimeSyncHost : public ClockSyncHost
{
public:
    QString ReadTimePage() override;
    float TimeDifferential() override;
};

// SynchronizeTimeToEbay with the program's own host on CurrentClock(). True on success.
bool SynchronizeTimeToEbay();
