#pragma once

#include "SimPages.h"
#include "SimTypes.h"

#include <QByteArray>
#include <QString>

// The simulator's REST answers, written from eBay's published contracts: the OAuth token endpoint and the
// two Browse calls that read one listing. The same listing, price, bids and end as its item page at that
// moment, so the two roads can be compared.
namespace SimApi {

// The token endpoint and the Browse calls.
bool IsApiPath(const QString& path);

// The Browse API's item id of a listing: "v1|N|0".
QString ItemId(const QString& number);
// The listing number of an item id, or an empty text when it is none.
QString NumberOfItemId(const QString& itemId);

// The currency of a marketplace ("EBAY_US" USD, "EBAY_GB" GBP, ...); an unknown one is EBAY_US's.
QString MarketplaceCurrency(const QString& marketplaceId);

// The revision that changes when the seller changes what a compact answer leaves out (title, end, seller,
// kind, the Buy It Now offer).
QString Revision(const SimListing& listing);

// The item as getItem and getItemByLegacyId answer it. compact: only the fields of fieldgroups=COMPACT.
// claimEnded: answered as if the listing had ended a minute ago (the false-ended fault).
QByteArray ItemJson(const SimListing& listing, const SimPages::Context& ctx, const QString& marketplaceId,
                    bool compact, bool claimEnded);

// eBay's error envelope with one error: {"errors":[{"errorId",...}]}.
QByteArray ErrorEnvelope(int errorId, const QString& domain, const QString& category, const QString& message,
                         const QString& longMessage = QString(),
                         const QList<QPair<QString, QString>>& parameters = {});

// The token endpoint's answers.
QByteArray TokenJson(const QByteArray& token, qint64 expiresInSecs);
QByteArray OAuthError(const QString& error, const QString& description);

} // namespace SimApi
