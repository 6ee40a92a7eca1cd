#pragma once

#include "core/DateTime.h"

#include <QDate>
#include <QHash>
#include <QMutex>
#include <QString>
#include <optional>

// What the API road keeps between runs, beside the auctions file (whose fixed columns stay as they are):
// each listing's Browse item id ("v1|N|0"), the seller's revision it was read at and when it was last read,
// and the Browse calls counted on eBay's current day. One file in the program folder, "ApiState.txt",
// owner-only; it follows the program folder when that changes. Every method may be called from any thread.
class ApiState
{
public:
    struct Item
    {
        QString itemId;
        QString revision;                // sellerItemRevision of the last whole read
        std::optional<DateTime> lastRead; // eBay time of the last read
    };

    static ApiState& Current();

    std::optional<Item> Find(const QString& number);
    void Set(const QString& number, const Item& item);
    void Forget(const QString& number);

    // Calls counted on an eBay day (0 for any other day than the one counted).
    int Calls(const QDate& day);
    // One call more on the day; the count after it.
    int AddCall(const QDate& day);
    // eBay refused a call for the day's limit: no more calls that day.
    void SetSpent(const QDate& day);
    bool Spent(const QDate& day);
    // The warning before the limit was given on the day.
    bool MarkWarned(const QDate& day); // true the first time on that day

    // Writes what changed; false when the file could not be written.
    bool Flush();
    // Reads the file again, dropping what was not written (tests: a run that starts afresh).
    void Reload();
    // The file in use.
    QString Path();

private:
    void Follow();
    void Load();
    bool WriteLocked();

    QMutex m_mutex;
    QString m_path;
    QHash<QString, Item> m_items;
    QDate m_day;
    int m_calls = 0;
    QDate m_spent;
    QDate m_warned;
    bool m_dirty = false;
    int m_unsavedCalls = 0;
};

namespace ApiStateText {
inline constexpr char16_t kFileName[] = u"ApiState.txt";
inline constexpr char16_t kContext[] = u"ApiState";
inline constexpr char16_t kUnwritten[] = u"Unable to write ";
} // namespace ApiStateText
