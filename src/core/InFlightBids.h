#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

class QFileDevice;

// A snipe's confirmation on its way to eBay is written down in the auctions file before it leaves: the
// listing's record gets a mark in its "confirmation sent" column. If the program dies before eBay's answer
// has been stored, the listing is still "PENDING" in the file, but the next program that loads it finds the
// mark, settles the outcome from eBay's bid history and never fires the bid again.
//
// The mark is written in place into the file on disk by the bid's own thread (nothing of the window's thread
// can hold the confirmation back), and every save of the file writes it too until the outcome is known.
namespace InFlightBids {

// The mark: "@" and the local time the confirmation left, "hhmmss" (8 characters with its blank). Older
// files may hold a time of their own in the column, which is never read as a mark.
QString MarkText();
bool IsMarked(const QString& confirmationSent);

// The auctions file whose snipes the calling thread places, for as long as the scope lives.
class FileScope
{
public:
    explicit FileScope(QString auctionsFile);
    ~FileScope();
    FileScope(const FileScope&) = delete;
    FileScope& operator=(const FileScope&) = delete;

private:
    QString m_previous;
};

// Right before the confirmation of the listing's bid leaves: marks its record in the file of the calling
// thread's scope and keeps the mark for every later save of that file. True when the mark is in the file, or
// when no file is in scope (an immediate bid); false, logged, when the file could not be marked.
bool MarkLeaving(const QString& number);

// The listing's outcome has been stored in the list: later saves no longer write its mark.
void Settled(const QString& auctionsFile, const QString& number);

// For the save of an auctions file: holds the marks steady while the file is committed, and writes into the
// records being saved every mark made for the file (records at fixed offsets; recordOffsets maps a trimmed,
// upper-cased item number to where its record starts in the file). Call Apply, then commit, while the
// SaveGuard lives.
class SaveGuard
{
public:
    explicit SaveGuard(const QString& auctionsFile);
    ~SaveGuard();
    SaveGuard(const SaveGuard&) = delete;
    SaveGuard& operator=(const SaveGuard&) = delete;
    // False when a mark could not be written into the file being saved.
    bool Apply(QFileDevice& file, const QHash<QString, qint64>& recordOffsets);

private:
    QString m_file;
};

// The key recordOffsets and the marks use for an item number.
QString KeyOf(const QString& number);

} // namespace InFlightBids
