#pragma once

#include "core/ListingObserver.h"

#include <QElapsedTimer>
#include <QMutex>
#include <QString>
#include <chrono>
#include <memory>

class HistoryStore;
class QThread;

// Keeps the price history of the auctions file this program works on: every listing a refresh reads goes
// into that file's history. The history is extra: one that is missing and cannot be made, held by another
// program or no database at all is logged once, left alone for a pause, and never reaches the refresh or a
// snipe.
class HistoryRecorder : public ListingObserver
{
public:
    explicit HistoryRecorder(std::chrono::milliseconds retryPause = std::chrono::seconds(30));
    ~HistoryRecorder() override;

    // From now on readings go into the history of this auctions file; an empty path keeps none. Called on the
    // thread that refreshes most (the window's); readings on other threads use a connection of their own.
    void SetAuctionsFile(const QString& auctionsFile);
    QString AuctionsFile() const;

    void ListingRefreshed(const ListingObservation& observation) override;

private:
    void Failed(const QString& error);

    mutable QMutex m_mutex;
    const std::chrono::milliseconds m_retryPause;
    QString m_file; // the history's own path
    QThread* m_homeThread = nullptr;
    std::unique_ptr<HistoryStore> m_home;
    bool m_logged = false;
    QElapsedTimer m_failedAt;
};

namespace History {
// The program's recorder, installed as the listing observer: readings go into the history of this auctions
// file (the file this program holds); an empty path keeps none. The recorder closes its file before the
// application object goes.
void RecordFor(const QString& auctionsFile);
} // namespace History

// Every history this user's programs have kept, for the search of similar listings across all of them.
namespace HistoryFiles {
void Remember(const QString& historyPath);
// The remembered histories that still exist, each once.
QStringList Known();
} // namespace HistoryFiles

namespace HistoryRecorderText {
inline constexpr char16_t kContext[] = u"History.Record";
inline constexpr char16_t kNotKept[] = u"Price history not kept in {file}: {error}";
} // namespace HistoryRecorderText
