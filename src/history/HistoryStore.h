#pragma once

#include "core/ListingObserver.h"

#include <QList>
#include <QString>
#include <memory>
#include <optional>

// One change of a listing as the history keeps it.
struct HistoryPoint
{
    DateTime EbayTime;
    Money Price;
    QString Currency;
    qint32 Bids = 0;
    QString HighBidder;
    qint32 Quantity = 0;
    QString Reserve;
    QString Status;
};

// What the history knows of a listing besides its changes: the latest title, seller, end and state.
struct HistoryListing
{
    QString Number;
    QString Title;
    QString Seller;
    QString EndTime;
    QString Currency;
    QString Status;
};

// An ended listing as a search of titles finds it, with its final state.
struct EndedListing
{
    QString Number;
    QString Title;
    QString EndTime;
    Money Price;
    QString Currency;
    qint32 Bids = 0;
    QString Reserve;
    double Rank = 0; // SQLite's bm25 of the title in its own history: lower is better
    int SharedWords = 0; // words of the search the title holds
};

// The price history of one auctions file: an SQLite database beside it ("FILE.history.sqlite"), owner-only,
// in WAL mode, with a numbered layout that an older file is brought up to in place. A row of points is
// written for each reading that changed the listing (price, currency, bids, high bidder, quantity, reserve,
// state); readings that changed nothing write nothing, so the final state of an ended listing is its last
// row, and it stays when the listing leaves the auctions file.
//
// A store is one connection, to be used on the thread that opened it.
class HistoryStore
{
public:
    // The layout this program writes.
    static constexpr int kSchemaVersion = 2;

    explicit HistoryStore(QString path);
    ~HistoryStore();
    HistoryStore(const HistoryStore&) = delete;
    HistoryStore& operator=(const HistoryStore&) = delete;

    // The history file of an auctions file.
    static QString PathFor(const QString& auctionsFile);

    enum class OpenMode {
        Create,   // a missing file is created
        Existing, // a missing file is an error
    };
    // Opens the database and brings an older layout up to date. False, with LastError, when the file is
    // missing (Existing), cannot be made, is no database, or was written by a newer program.
    bool Open(OpenMode mode = OpenMode::Create);
    bool IsOpen() const;
    QString Path() const { return m_path; }
    QString LastError() const { return m_error; }
    // The last error was another program holding the database.
    bool LastErrorWasBusy() const { return m_busy; }

    enum class Outcome { Unchanged, Recorded, Failed };
    // Keeps a reading: a new row when it differs from the listing's last one, and the listing's own values.
    Outcome Record(const ListingObservation& observation);

    std::optional<HistoryListing> Listing(const QString& number);
    // The listing's rows, oldest first (empty when none or on an error).
    QList<HistoryPoint> Points(const QString& number);
    // The layout version found in the file (0 for a new one); -1 on an error.
    int SchemaVersion();

    // The ended listings whose titles hold at least `needed` of the words (letters and digits only, as
    // SimilarListings::Words gives them), with how many they hold and their rank. Each word is searched as
    // itself: nothing in it is taken as a search operator.
    QList<EndedListing> FindEnded(const QStringList& words, int needed);

private:
    struct Db;
    bool Fail(const QString& error, bool busy = false);
    bool Connect();
    bool Prepare();
    bool Upgrade(int from);
    // What the history holds of a listing: its values and last reading (its time left out).
    struct Known
    {
        bool Found = false;
        HistoryListing Listing;
        HistoryPoint Reading;
    };
    std::optional<Known> Last(const QString& number);

    QString m_path;
    QString m_error;
    bool m_busy = false;
    std::unique_ptr<Db> d;
};

namespace HistoryText {
inline constexpr char16_t kFileSuffix[] = u".history.sqlite";
inline constexpr char16_t kNoDriver[] = u"Qt's SQLite driver is not installed";
inline constexpr char16_t kMissing[] = u"no price history at {file}";
inline constexpr char16_t kNotAFile[] = u"{file} is not a file";
inline constexpr char16_t kNewer[] = u"the price history {file} was written by a newer version (layout {version})";
} // namespace HistoryText
