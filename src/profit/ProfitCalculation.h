#pragma once

#include "EbayFees.h"

#include <QString>

class Auction;

// The fee and profit calculation of a listing. Errors are shown in message boxes (through UiHooks), never
// thrown to the caller.

// The calculation's entry point: runs CalcEbayProfit; anything escaping it is shown as
// "Auction.CalcProfit" followed by the error's description.
void CalcProfit(Auction& auction);

// Computes the listing's profit and stores it in CurrentProfit (and the current price in PriceInUSD when
// the page showed no US dollar price). On an error it shows "Auction.CalcEbayProfit" followed by the
// description and leaves CurrentProfit as it was.
void CalcEbayProfit(Auction& auction);

// The listing's values as the calculation reads them.
ProfitInputs ProfitInputsOf(const Auction& auction);

// The user's configured eBay ID (EbayID of the settings record), which the special-seller rule reads.
QString ConfiguredEbayId();

// Makes reading a listing's CurrentProfit run CalcProfit; programs call it once at start.
void InstallProfitCalculator();
