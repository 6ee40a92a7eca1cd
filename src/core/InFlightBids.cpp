/*
 * Keeps in-flight bid marks in one mutex-guarded table keyed by the auctions file's absolute path
 * and then by item key. A FileScope sets the calling thread's file, and MarkLeaving stores the
 * mark in the table and patches the record on disk at once. Each save takes a SaveGuard, which
 * holds the mutex until it is destroyed; its Apply writes the table's marks into the file being
 * saved. Settled removes a mark, and a file's entry goes once it has none.
 */
#include "InFlightBids.h"

#include "AuctionRecord.h"
#include "Clock.h"
#include "Log.h"
#include "TextFile.h"

#include <QFile>
#include <QFileInfo>
#include <QMutex>

using namespace Qt::Literals::StringLiterals;

namespace InFlightBids {

namespace {

constexpr char16_t kContext[] = u"Auctions.MarkConfirmation";
constexpr QChar kLead = u'@';

QMutex g_mutex;
// Marks by the auctions file's absolute path, then by item number key.
QHash<QString, QHash<QString, QString>> g_marks;
thread_local QString t_file;

QString FileKey(const QString& path)
{
    // An empty path stays empty, which MarkLeaving reads as no file in scope.
    return path.isEmpty() ? QString() : QFileInfo(path).absoluteFilePath();
}

QByteArray ColumnBytes(const QString& mark)
{
    // Padded with blanks or cut to exactly the column width, so writing it never shifts later
    // bytes.
    return TextFile::ToWindows1252(
        mark.leftJustified(AuctionRecord::kConfirmationSentWidth, u' ', true));
}

// Writes the mark into the record of the number in the file as it is on disk. Lines end with CR LF, LF or a
// lone CR; a line too short to hold the column is not touched.
bool PatchFile(const QString& path, const QString& number, const QString& mark)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        return false;
    const QByteArray bytes = file.readAll();
    const QString key = KeyOf(number);
    qint64 start = 0;
    const qint64 size = bytes.size();
    while (start < size) {
        qint64 end = start;
        while (end < size && bytes[end] != '\n' && bytes[end] != '\r')
            ++end;
        const qint64 length = end - start;
        // Only the first record whose item key matches is patched; its offset in the bytes read is
        // its offset in the file.
        if (length >= AuctionRecord::kConfirmationSentStart + AuctionRecord::kConfirmationSentWidth &&
            KeyOf(TextFile::FromWindows1252(bytes.mid(start + AuctionRecord::kNumberStart,
                                                      AuctionRecord::kNumberWidth))) == key) {
            const QByteArray column = ColumnBytes(mark);
            return file.seek(start + AuctionRecord::kConfirmationSentStart) &&
                   file.write(column) == column.size() && file.flush();
        }
        start = end;
        if (start < size && bytes[start] == '\r')
            ++start;
        if (start < size && bytes[start] == '\n')
            ++start;
    }
    return false;
}

} // namespace

QString KeyOf(const QString& number)
{
    return number.trimmed().toUpper();
}

QString MarkText()
{
    const QTime t = LocalNow().Time();
    // Example: 14:03:09 gives "@140309".
    return kLead + t.toString(u"HHmmss"_s);
}

bool IsMarked(const QString& confirmationSent)
{
    // Leading blanks are ignored.
    return confirmationSent.trimmed().startsWith(kLead);
}

// Saving the previous file lets scopes nest; the destructor puts it back.
FileScope::FileScope(QString auctionsFile) : m_previous(t_file)
{
    t_file = FileKey(auctionsFile);
}

FileScope::~FileScope()
{
    t_file = m_previous;
}

bool MarkLeaving(const QString& number)
{
    if (t_file.isEmpty())
        return true;
    const QString mark = MarkText();
    // Holding the mutex while patching keeps a save under a SaveGuard from running between this
    // read and write.
    QMutexLocker lock(&g_mutex);
    // The mark is kept even if patching fails, so later saves still write it.
    g_marks[t_file].insert(KeyOf(number), mark);
    if (PatchFile(t_file, number, mark))
        return true;
    // Released before logging so the log write does not happen under this mutex.
    lock.unlock();
    LogIt(QString::fromUtf16(kContext),
          u"  The confirmation of auction "_s + number.trimmed() + u" could not be marked in "_s + t_file);
    return false;
}

void Settled(const QString& auctionsFile, const QString& number)
{
    const QString file = FileKey(auctionsFile);
    QMutexLocker lock(&g_mutex);
    const auto it = g_marks.find(file);
    if (it == g_marks.end())
        return;
    it->remove(KeyOf(number));
    if (it->isEmpty())
        g_marks.erase(it);
}

SaveGuard::SaveGuard(const QString& auctionsFile) : m_file(FileKey(auctionsFile))
{
    g_mutex.lock();
}

SaveGuard::~SaveGuard()
{
    g_mutex.unlock();
}

bool SaveGuard::Apply(QFileDevice& file, const QHash<QString, qint64>& recordOffsets)
{
    const auto marks = g_marks.constFind(m_file);
    if (marks == g_marks.cend())
        return true;
    for (auto it = marks->cbegin(); it != marks->cend(); ++it) {
        const qint64 offset = recordOffsets.value(it.key(), -1);
        // Marked records that are not part of this save are skipped.
        if (offset < 0)
            continue;
        const QByteArray column = ColumnBytes(it.value());
        if (!file.seek(offset + AuctionRecord::kConfirmationSentStart) || file.write(column) != column.size())
            return false;
    }
    return true;
}

} // namespace InFlightBids
