#pragma once

#include "core/DateTime.h"
#include "core/Money.h"

#include <QString>

// The small texts eBay writes into its pages, in eBay's own English forms whatever the locale.
namespace SimText {

// Whether a US Pacific wall-clock time falls in daylight saving time (the US rules of its year).
bool IsPacificDaylightTime(const DateTime& pacific);
// "PDT" or "PST" for that time.
QString PacificZoneWord(const DateTime& pacific);
// The present US Pacific wall-clock time.
DateTime PacificNow();

// The UTC moment of a US Pacific wall-clock time.
DateTime UtcFromPacific(const DateTime& pacific);
// An HTTP date of a UTC moment: "Mon, 09 Feb 2004 20:00:00 GMT".
QByteArray HttpDate(const DateTime& utc);
// An API date of a UTC moment: "2004-02-09T20:00:00.000Z".
QString ApiDate(const DateTime& utc);

// Item-page form: "Feb-09-04 17:30:00" (no zone word).
QString ItemDate(const DateTime& t);
// Item-page form with the zone word: "Feb-09-04 17:30:00 PST".
QString ItemDateWithZone(const DateTime& t);
// Official-time page form: "Monday, February 09, 2004 17:00:00" (no zone word).
QString TimePageDate(const DateTime& t);

// eBay's time-left wording for the seconds left: "2 days 3 hours +", "1 hours 5 mins", "4 mins 10 secs".
QString TimeLeft(qint64 secs);

// "1,234.56": two decimals, grouped thousands, decimal point.
QString Amount(const Money& m);
// How a page writes a currency: "US $" for "USD", "C $", "AU $", "GBP ", "EUR ", ...
QString CurrencyPrefix(const QString& currency);
// "US $12.50", "GBP 12.50", "C $15.00"
QString Price(const QString& currency, const Money& m);
// The canonical currency for a scenario's text, or an empty text when it is none eBay knows.
QString NormalizeCurrency(const QString& text);

// The ISO 4217 code of a page currency ("C $" is "CAD", "DM" is "DEM"); "USD" for an unknown one.
QString IsoCurrency(const QString& currency);
// "1234.56": the amount as the REST APIs write it.
QString ApiAmount(const Money& m);

// eBay's bid increment for a current price.
Money BidIncrement(const Money& price);

// Escapes a text for HTML the way eBay writes titles (&amp; &lt; &gt; &#34; &#39;).
QString Html(const QString& text);

} // namespace SimText
