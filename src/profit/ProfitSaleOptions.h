#pragma once

#include "ProfitInfo.h"
#include "core/PendingSaleOptions.h"

// The pending sale options of ProfitInfo, as adding a listing takes them.
class ProfitSaleOptions : public PendingSaleOptions
{
public:
    bool TrackingProfit() const override;
    void CopyInto(Auction& auction) const override;
    void CalcProfit(Auction& auction) override; // CalcProfit
    void Reset() override;                      // InitializeProfitInfo
};

// Copies sale options onto a listing as adding a listing takes them: every option but the units sold, which
// the item page gives.
void CopySaleOptions(const ProfitInfoType& options, Auction& auction);

// Makes ProfitInfo the program's pending sale options; programs call it once at start.
void InstallProfitSaleOptions();
