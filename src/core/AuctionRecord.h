#pragma once

#include "Auction.h"

#include <QString>
#include <functional>

// One listing as one fixed-column line of the auctions file (without its line end).
namespace AuctionRecord {
inline constexpr qsizetype kLength = 1064;
// Columns read or written outside the record's own code: the item number, and the confirmation mark of a
// bid in flight (InFlightBids).
inline constexpr qsizetype kNumberStart = 2;
inline constexpr qsizetype kNumberWidth = 15;
inline constexpr qsizetype kConfirmationSentStart = 498;
inline constexpr qsizetype kConfirmationSentWidth = 8;
} // namespace AuctionRecord

// Builds the 1064-character record of a listing from its stored values (CurrentProfit as stored: callers
// that must write a fresh profit read CurrentProfit() first). Money is written with the given decimal
// separator; empty means the user's regional one. Line breaks inside texts never reach the file.
QString EncodeAuctionRecord(const Auction& auction, const QString& decimalSeparator = QString());

// Reads one record. A line shorter than 1064 characters reads as if padded with blanks, a longer one is
// cut. Throws MorvaskError when a required number, money value or date-time does not read, or when the
// category code is refused. The password column is unscrambled.
Auction DecodeAuctionRecord(const QString& line, const QString& decimalSeparator = QString());

// Whether a bid password reads back from the file exactly as it went in: at most the column's 50
// characters, no blank at either end (the reader trims them), no line break and nothing the file's code
// page cannot hold.
bool BidPasswordFitsColumn(const QString& password);

class QIODevice;

// Feeds every line of an auctions file to onLine, numbered from 1, decoded from Windows-1252. Lines end
// at CR LF, LF or a lone CR; a last line without an end counts, an empty tail does not. Only the first
// 1064 characters of a line are kept, so an odd or binary file cannot exhaust memory; tooLong is true when
// more than blanks lay beyond them (two records joined, or no record at all). False on a read error.
using RecordLineHandler = std::function<void(qsizetype lineNumber, const QString& line, bool tooLong)>;
bool ReadAuctionRecordLines(QIODevice& device, const RecordLineHandler& onLine);
