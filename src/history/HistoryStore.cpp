/*
 * Keeps the price history in SQLite: a listings table holding each listing's latest reading, a
 * points table with one row per change, and an FTS5 index of titles. Open checks the driver and
 * the file and creates a uniquely named connection. Connect then opens it, checks user_version,
 * switches to WAL, upgrades through kSchemaSteps and prepares three statements kept in Db. Record
 * compares a reading with the stored one outside any lock, then checks again under BEGIN IMMEDIATE
 * before updating. Every error passes through Fail, which keeps the message and whether another
 * connection held the file; reads go through Points and FindEnded.
 */
#include "HistoryStore.h"

#include "core/PrivateFiles.h"
#include "core/Text.h"

#include <QFileInfo>
#include <QHash>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <atomic>
#include <vector>

using namespace Qt::Literals::StringLiterals;
using namespace HistoryText;

namespace {

// SQLite's result codes for another connection holding the database.
constexpr int kSqliteBusy = 5;
// IsBusy compares these two codes against the driver's native error code.
constexpr int kSqliteLocked = 6;

// Each layout step, from the version before it, as statements run in one transaction. A new file runs them
// all.
const std::vector<std::vector<const char*>> kSchemaSteps = {
    // 1: listings keyed by their number, and their rows of changes.
    {
        "CREATE TABLE listings("
        " item TEXT PRIMARY KEY NOT NULL,"
        " title TEXT NOT NULL DEFAULT '',"
        " seller TEXT NOT NULL DEFAULT '',"
        " end_time TEXT NOT NULL DEFAULT '',"
        " currency TEXT NOT NULL DEFAULT '',"
        " status TEXT NOT NULL DEFAULT '')",
        "CREATE TABLE points("
        " id INTEGER PRIMARY KEY,"
        " item TEXT NOT NULL,"
        " ebay_time TEXT NOT NULL,"
        " price INTEGER NOT NULL,"
        " currency TEXT NOT NULL,"
        " bids INTEGER NOT NULL,"
        " high_bidder TEXT NOT NULL,"
        " quantity INTEGER NOT NULL,"
        " reserve TEXT NOT NULL,"
        " status TEXT NOT NULL)",
        "CREATE INDEX points_by_item ON points(item, id)",
    },
    // 2: listings get a row id of their own, which the full-text index of their titles (FTS5, kept by
    // triggers) refers to, and hold their last reading, so that neither the check of a reading nor a search
    // has to look for it among the rows.
    {
        "CREATE TABLE listings2("
        " id INTEGER PRIMARY KEY,"
        " item TEXT UNIQUE NOT NULL,"
        " title TEXT NOT NULL DEFAULT '',"
        " seller TEXT NOT NULL DEFAULT '',"
        " end_time TEXT NOT NULL DEFAULT '',"
        " currency TEXT NOT NULL DEFAULT '',"
        " status TEXT NOT NULL DEFAULT '',"
        " price INTEGER NOT NULL DEFAULT 0,"
        " bids INTEGER NOT NULL DEFAULT 0,"
        " high_bidder TEXT NOT NULL DEFAULT '',"
        " quantity INTEGER NOT NULL DEFAULT 0,"
        " reserve TEXT NOT NULL DEFAULT '')",
        "INSERT INTO listings2(item, title, seller, end_time, currency, status, price, bids, high_bidder, quantity,"
        " reserve)"
        " SELECT l.item, l.title, l.seller, l.end_time, l.currency, l.status, COALESCE(p.price, 0),"
        " COALESCE(p.bids, 0), COALESCE(p.high_bidder, ''), COALESCE(p.quantity, 0), COALESCE(p.reserve, '')"
        " FROM listings l LEFT JOIN points p ON p.id = (SELECT MAX(id) FROM points WHERE item = l.item)"
        " ORDER BY l.rowid",
        "DROP TABLE listings",
        "ALTER TABLE listings2 RENAME TO listings",
        "CREATE VIRTUAL TABLE titles USING fts5(title, content='listings', content_rowid='id')",
        "INSERT INTO titles(titles) VALUES('rebuild')",
        "CREATE TRIGGER listings_added AFTER INSERT ON listings BEGIN"
        " INSERT INTO titles(rowid, title) VALUES(new.id, new.title); END",
        "CREATE TRIGGER listings_removed AFTER DELETE ON listings BEGIN"
        " INSERT INTO titles(titles, rowid, title) VALUES('delete', old.id, old.title); END",
        "CREATE TRIGGER listings_retitled AFTER UPDATE OF title ON listings WHEN old.title <> new.title BEGIN"
        " INSERT INTO titles(titles, rowid, title) VALUES('delete', old.id, old.title);"
        " INSERT INTO titles(rowid, title) VALUES(new.id, new.title); END",
    },
};

QString NextConnectionName()
{
    static std::atomic<quint64> counter{0};
    // Connection names are process-wide and addDatabase with a name in use replaces that
    // connection, so the atomic counter keeps stores on different threads apart.
    return u"morvask-history-"_s + QString::number(++counter);
}

bool IsBusy(const QSqlError& e)
{
    bool ok = false;
    const int code = e.nativeErrorCode().toInt(&ok);
    // A native code that is not a number counts as not busy.
    return ok && (code == kSqliteBusy || code == kSqliteLocked);
}

bool SamePoint(const HistoryPoint& p, const ListingObservation& o)
{
    // The reading's time is not compared, so a reading that differs from the stored one only in
    // time is unchanged.
    return p.Price == o.Price && p.Currency == o.Currency && p.Bids == o.Bids && p.HighBidder == o.HighBidder &&
           p.Quantity == o.Quantity && p.Reserve == o.Reserve && p.Status == o.Status;
}

bool SameListing(const HistoryListing& l, const ListingObservation& o)
{
    return l.Title == o.Title && l.Seller == o.Seller && l.EndTime == o.EndTime && l.Currency == o.Currency &&
           l.Status == o.Status;
}

// A row of points read from column `c` on: time, price, currency, bids, high bidder, quantity, reserve, state.
HistoryPoint ReadPoint(const QSqlQuery& q, int c)
{
    HistoryPoint p;
    // A time that cannot be parsed becomes a default DateTime.
    p.EbayTime = DateTime::FromText(q.value(c).toString()).value_or(DateTime());
    p.Price = Money::FromRaw(q.value(c + 1).toLongLong());
    p.Currency = q.value(c + 2).toString();
    p.Bids = q.value(c + 3).toInt();
    p.HighBidder = q.value(c + 4).toString();
    p.Quantity = q.value(c + 5).toInt();
    p.Reserve = q.value(c + 6).toString();
    p.Status = q.value(c + 7).toString();
    return p;
}

} // namespace

// Holds the connection's name, the connection and the prepared queries. The destructor finishes
// the queries and drops its own handle first, because removeDatabase expects no query or database
// object to use the connection any more.
struct HistoryStore::Db
{
    QString name;
    QSqlDatabase db;
    std::optional<QSqlQuery> last;
    std::optional<QSqlQuery> upsert;
    std::optional<QSqlQuery> insert;

    ~Db()
    {
        last.reset();
        upsert.reset();
        insert.reset();
        if (db.isValid())
            db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(name);
    }
};

HistoryStore::HistoryStore(QString path) : m_path(std::move(path)) {}

HistoryStore::~HistoryStore() = default;

QString HistoryStore::PathFor(const QString& auctionsFile)
{
    return auctionsFile + Str(kFileSuffix);
}

bool HistoryStore::IsOpen() const
{
    return d && d->db.isOpen();
}

bool HistoryStore::Fail(const QString& error, bool busy)
{
    m_error = error;
    m_busy = busy;
    return false;
}

bool HistoryStore::Open(OpenMode mode)
{
    // Any earlier connection is dropped first, so a failed reopen leaves the store closed.
    d.reset();
    m_error.clear();
    m_busy = false;
    if (!QSqlDatabase::isDriverAvailable(u"QSQLITE"_s))
        return Fail(Str(kNoDriver));
    const QFileInfo file(m_path);
    if (mode == OpenMode::Existing && !file.exists())
        return Fail(Fill(kMissing, {{u"file"_s, m_path}}));
    // Whatever else stands at the history's name (a folder) is not ours to change.
    if (file.exists() && !file.isFile())
        return Fail(Fill(kNotAFile, {{u"file"_s, m_path}}));
    // SQLite gives its journal files the database's own permissions.
    if (mode == OpenMode::Create && !PrivateFiles::Prepare(m_path))
        return Fail(Fill(kMissing, {{u"file"_s, m_path}}));
    for (const char* suffix : {"-wal", "-shm"})
        PrivateFiles::Restrict(m_path + QLatin1String(suffix));

    d = std::make_unique<Db>();
    d->name = NextConnectionName();
    d->db = QSqlDatabase::addDatabase(u"QSQLITE"_s, d->name);
    d->db.setDatabaseName(m_path);
    // Another program writing its history is waited for only briefly: the history is never worth a delay.
    d->db.setConnectOptions(u"QSQLITE_BUSY_TIMEOUT=25"_s);
    const bool ready = Connect();
    // On failure the Db goes as well, so IsOpen is false and the connection's name is removed.
    if (!ready)
        d.reset();
    return ready;
}

bool HistoryStore::Connect()
{
    // The version is read before journal_mode runs, so a file from a newer program is never
    // switched to WAL.
    if (!d->db.open())
        return Fail(d->db.lastError().text(), IsBusy(d->db.lastError()));
    // A file of a newer program is left exactly as it is.
    const int version = SchemaVersion();
    // A negative version means the read failed and Fail has already recorded why.
    if (version < 0)
        return false;
    if (version > kSchemaVersion)
        return Fail(Fill(kNewer, {{u"file"_s, m_path}, {u"version"_s, QString::number(version)}}));
    QSqlQuery q(d->db);
    // journal_mode answers with a row naming the mode, and a missing row counts as a failure; the
    // synchronous setting is not checked.
    if (!q.exec(u"PRAGMA journal_mode=WAL"_s) || !q.next())
        return Fail(q.lastError().text(), IsBusy(q.lastError()));
    q.exec(u"PRAGMA synchronous=NORMAL"_s);
    // Releases the statement before Upgrade opens its transaction on the same connection.
    q.finish();
    if (version < kSchemaVersion && !Upgrade(version))
        return false;
    return Prepare();
}

int HistoryStore::SchemaVersion()
{
    if (!d)
        return -1;
    QSqlQuery q(d->db);
    if (!q.exec(u"PRAGMA user_version"_s) || !q.next()) {
        Fail(q.lastError().text(), IsBusy(q.lastError()));
        return -1;
    }
    return q.value(0).toInt();
}

bool HistoryStore::Upgrade(int from)
{
    // One writer brings the file up to date; a second program finds it done when its turn comes.
    QSqlQuery q(d->db);
    // BEGIN IMMEDIATE takes the write lock first, and the version is then read again inside it,
    // because another program may have upgraded the file in between.
    if (!q.exec(u"BEGIN IMMEDIATE"_s))
        return Fail(q.lastError().text(), IsBusy(q.lastError()));
    if (!q.exec(u"PRAGMA user_version"_s) || !q.next()) {
        const QSqlError e = q.lastError();
        q.exec(u"ROLLBACK"_s);
        return Fail(e.text(), IsBusy(e));
    }
    from = q.value(0).toInt();
    q.finish();
    // kSchemaSteps[step] takes version step to step + 1. A new file (version 0) runs every step,
    // and with kSchemaVersion at 2 a file at version 1 runs only the second.
    for (int step = from; step < kSchemaVersion; ++step) {
        for (const char* statement : kSchemaSteps[size_t(step)]) {
            if (!q.exec(QString::fromLatin1(statement))) {
                const QSqlError e = q.lastError();
                q.exec(u"ROLLBACK"_s);
                return Fail(e.text(), IsBusy(e));
            }
        }
    }
    // user_version is set inside the transaction, so it commits together with the tables or not at
    // all.
    if (!q.exec(u"PRAGMA user_version = "_s + QString::number(kSchemaVersion)) || !q.exec(u"COMMIT"_s)) {
        const QSqlError e = q.lastError();
        q.exec(u"ROLLBACK"_s);
        return Fail(e.text(), IsBusy(e));
    }
    return true;
}

bool HistoryStore::Prepare()
{
    // Each query is bound to this connection and prepared once, then reused by every Record and
    // Last.
    d->last.emplace(d->db);
    d->upsert.emplace(d->db);
    d->insert.emplace(d->db);
    const bool ok =
        d->last->prepare(u"SELECT title, seller, end_time, currency, status, '', price, currency, bids, high_bidder,"
                         " quantity, reserve, status FROM listings WHERE item = ?"_s) &&
        // A text the page left empty is a null string, which Qt binds as NULL: it is kept as ''.
        d->upsert->prepare(u"INSERT INTO listings(item, title, seller, end_time, currency, status, price, bids,"
                           " high_bidder, quantity, reserve)"
                           " VALUES(?, COALESCE(?, ''), COALESCE(?, ''), COALESCE(?, ''), COALESCE(?, ''),"
                           " COALESCE(?, ''), ?, ?, COALESCE(?, ''), ?, COALESCE(?, ''))"
                           " ON CONFLICT(item) DO UPDATE SET title = excluded.title, seller = excluded.seller,"
                           " end_time = excluded.end_time, currency = excluded.currency, status = excluded.status,"
                           " price = excluded.price, bids = excluded.bids, high_bidder = excluded.high_bidder,"
                           " quantity = excluded.quantity, reserve = excluded.reserve"_s) &&
        d->insert->prepare(u"INSERT INTO points(item, ebay_time, price, currency, bids, high_bidder, quantity,"
                           " reserve, status) VALUES(?, ?, ?, COALESCE(?, ''), ?, COALESCE(?, ''), ?,"
                           " COALESCE(?, ''), COALESCE(?, ''))"_s);
    if (!ok) {
        // Reports the error of the first query whose preparation failed.
        for (auto* q : {&*d->last, &*d->upsert, &*d->insert}) {
            if (q->lastError().isValid())
                return Fail(q->lastError().text(), IsBusy(q->lastError()));
        }
    }
    return ok;
}

std::optional<HistoryStore::Known> HistoryStore::Last(const QString& number)
{
    // Needs an open store, since d is dereferenced. The result is nullopt only when the query
    // fails; a listing never seen comes back with Found false.
    QSqlQuery& q = *d->last;
    q.bindValue(0, number);
    if (!q.exec()) {
        Fail(q.lastError().text(), IsBusy(q.lastError()));
        return std::nullopt;
    }
    Known known;
    if (q.next()) {
        known.Found = true;
        known.Listing.Number = number;
        known.Listing.Title = q.value(0).toString();
        known.Listing.Seller = q.value(1).toString();
        known.Listing.EndTime = q.value(2).toString();
        known.Listing.Currency = q.value(3).toString();
        known.Listing.Status = q.value(4).toString();
        known.Reading = ReadPoint(q, 5);
    }
    // Frees the statement so that its read does not linger into the write that may follow.
    q.finish();
    return known;
}

HistoryStore::Outcome HistoryStore::Record(const ListingObservation& o)
{
    if (!IsOpen())
        return Outcome::Failed;
    // Cleared here so that m_busy describes only this call.
    m_busy = false;
    // Most readings change nothing: that is found out without taking the write lock.
    auto last = Last(o.Number);
    if (!last)
        return Outcome::Failed;
    const auto unchanged = [&o](const Known& k) {
        return k.Found && SameListing(k.Listing, o) && SamePoint(k.Reading, o);
    };
    if (unchanged(*last))
        return Outcome::Unchanged;

    QSqlQuery tx(d->db);
    // Takes the write lock at once; a holder that keeps it past the 25 ms timeout makes the call
    // fail as busy.
    if (!tx.exec(u"BEGIN IMMEDIATE"_s)) {
        Fail(tx.lastError().text(), IsBusy(tx.lastError()));
        return Outcome::Failed;
    }
    const auto rollback = [&](const QSqlError& e) {
        Fail(e.text(), IsBusy(e));
        tx.exec(u"ROLLBACK"_s);
        return Outcome::Failed;
    };
    // Another program may have written the same reading meanwhile.
    last = Last(o.Number);
    // A failed re-read also rolls back; a match found now returns Unchanged without writing
    // anything.
    if (!last || unchanged(*last)) {
        tx.exec(u"ROLLBACK"_s);
        return last ? Outcome::Unchanged : Outcome::Failed;
    }
    QSqlQuery& u = *d->upsert;
    int i = 0;
    // The bind order follows the upsert's placeholders: the six texts, then price as raw integer,
    // bids, high bidder, quantity and reserve.
    for (const QString& v : {o.Number, o.Title, o.Seller, o.EndTime, o.Currency, o.Status})
        u.bindValue(i++, v);
    u.bindValue(i++, QVariant::fromValue<qlonglong>(o.Price.Raw()));
    u.bindValue(i++, o.Bids);
    u.bindValue(i++, o.HighBidder);
    u.bindValue(i++, o.Quantity);
    u.bindValue(i++, o.Reserve);
    if (!u.exec())
        return rollback(u.lastError());
    // A point is added only for a new listing or a changed reading. A changed title or end time
    // alone updates the listings row and adds no point.
    if (!last->Found || !SamePoint(last->Reading, o)) {
        QSqlQuery& p = *d->insert;
        p.bindValue(0, o.Number);
        p.bindValue(1, o.EbayTime.ToText());
        p.bindValue(2, QVariant::fromValue<qlonglong>(o.Price.Raw()));
        p.bindValue(3, o.Currency);
        p.bindValue(4, o.Bids);
        p.bindValue(5, o.HighBidder);
        p.bindValue(6, o.Quantity);
        p.bindValue(7, o.Reserve);
        p.bindValue(8, o.Status);
        if (!p.exec())
            return rollback(p.lastError());
    }
    if (!tx.exec(u"COMMIT"_s))
        return rollback(tx.lastError());
    return Outcome::Recorded;
}

std::optional<HistoryListing> HistoryStore::Listing(const QString& number)
{
    if (!IsOpen())
        return std::nullopt;
    // Served from the listings row through Last, without reading the points table.
    const auto last = Last(number);
    if (!last || !last->Found)
        return std::nullopt;
    return last->Listing;
}
QList<HistoryPoint> HistoryStore::Points(const QString& number)
{
    // Points come back in insertion order (by id); a closed store or a failed query gives an empty
    // list.
    QList<HistoryPoint> points;
    if (!IsOpen())
        return points;
    QSqlQuery q(d->db);
    q.setForwardOnly(true);
    q.prepare(u"SELECT ebay_time, price, currency, bids, high_bidder, quantity, reserve, status"
              " FROM points WHERE item = ? ORDER BY id"_s);
    q.bindValue(0, number);
    if (!q.exec()) {
        Fail(q.lastError().text(), IsBusy(q.lastError()));
        return points;
    }
    while (q.next())
        points << ReadPoint(q, 0);
    return points;
}

QList<EndedListing> HistoryStore::FindEnded(const QStringList& words, int needed)
{
    QList<EndedListing> found;
    if (!IsOpen() || words.isEmpty())
        return found;
    // Every word a quoted string of FTS5's own query language, bound as a value: no text from a title or the
    // user becomes an operator (OR, NOT, NEAR, a column filter, a prefix star) or a part of the statement.
    QStringList terms;
    // Each word is quoted FTS5-style with its inner quotes doubled: ab"c becomes "ab""c".
    for (QString word : words)
        terms << u'"' + word.replace(u'"', u"\"\""_s) + u'"';
    // How many of the words each title holds, by the index itself.
    QHash<qint64, int> shared;
    QSqlQuery q(d->db);
    q.setForwardOnly(true);
    const auto run = [&] {
        if (q.exec())
            return true;
        Fail(q.lastError().text(), IsBusy(q.lastError()));
        return false;
    };
    // One query per word counts how many of the words each title holds: for red and car, a title
    // with both gets 2 and a title with only red gets 1.
    q.prepare(u"SELECT rowid FROM titles WHERE titles MATCH ?"_s);
    for (const QString& term : terms) {
        q.bindValue(0, term);
        if (!run())
            return found;
        while (q.next())
            ++shared[q.value(0).toLongLong()];
    }
    q.finish();
    // The rank (bm25) of every title that holds any of the words, kept for those that hold enough.
    QHash<qint64, double> ranks;
    q.prepare(u"SELECT rowid, rank FROM titles WHERE titles MATCH ?"_s);
    // The OR query supplies each matching title's rank; only titles whose count reaches needed are
    // kept.
    q.bindValue(0, terms.join(u" OR "_s));
    if (!run())
        return found;
    while (q.next()) {
        const qint64 id = q.value(0).toLongLong();
        if (shared.value(id) >= needed)
            ranks.insert(id, q.value(1).toDouble());
    }
    q.finish();
    QStringList ids;
    ids.reserve(ranks.size());
    for (auto it = ranks.cbegin(); it != ranks.cend(); ++it)
        ids << QString::number(it.key());
    if (ids.isEmpty())
        return found;
    q.prepare(u"SELECT id, item, title, end_time, price, currency, bids, reserve"
              " FROM listings WHERE id IN (SELECT value FROM json_each(?)) AND status = ?"_s);
    // The ids travel as a single JSON array bound as one value, for example [3,17], which
    // json_each expands, so any number of ids needs only one placeholder.
    q.bindValue(0, u'[' + ids.join(u',') + u']');
    // Only listings whose status is the ended status are returned.
    q.bindValue(1, Str(ListingStatus::kEnded));
    if (!run())
        return found;
    // The query has no ORDER BY, so the order of the returned list is not set here.
    while (q.next()) {
        EndedListing e;
        const qint64 id = q.value(0).toLongLong();
        e.SharedWords = shared.value(id);
        e.Rank = ranks.value(id);
        e.Number = q.value(1).toString();
        e.Title = q.value(2).toString();
        e.EndTime = q.value(3).toString();
        e.Price = Money::FromRaw(q.value(4).toLongLong());
        e.Currency = q.value(5).toString();
        e.Bids = q.value(6).toInt();
        e.Reserve = q.value(7).toString();
        found << e;
    }
    return found;
}
