#pragma once

#include "Auction.h"

#include <QJsonObject>

// A listing as a JSON object for the command-line companion: one member per property, by its name.
// Texts as held, integers as numbers, booleans as true/false, money as plain decimal text with "." (so no
// precision is lost), date-times as "yyyy-mm-dd hh:mm:ss". The bid password is never shown: "********" when
// one is set, "" otherwise. CurrentProfit is the stored value (no recomputation).
// By default only the properties the auctions file keeps; withRunState adds those that live for a run.
QJsonObject AuctionToJson(const Auction& auction, bool withRunState = false);
