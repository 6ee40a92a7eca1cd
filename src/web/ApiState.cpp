/*
 * Keeps each listing's Browse id, revision and last read, together with the day's call counter, in
 * one tab-separated file, behind one mutex. Every public method locks, then calls Follow, which
 * re-resolves the path and, when the program folder has moved, writes pending changes to the old
 * file and loads the new one. The call count is written every 20 calls, the spent and warned marks
 * at once, and listing entries only at Flush.
 */
#include "ApiState.h"

#include "core/Log.h"
#include "core/PrivateFiles.h"
#include "core/ProgramFolder.h"

#include <QFile>
#include <QSaveFile>

using namespace Qt::StringLiterals;

namespace {

// The count is kept on disk every so many calls, so a crash loses little of it.
constexpr int kCallsBetweenWrites = 20;

QString DayText(const QDate& day)
{
    // An invalid date becomes an empty cell, which QDate::fromString reads back as invalid.
    return day.isValid() ? day.toString(Qt::ISODate) : QString();
}

} // namespace

ApiState& ApiState::Current()
{
    static ApiState state;
    return state;
}

void ApiState::Follow()
{
    const QString path = ProgramFile(QString::fromUtf16(ApiStateText::kFileName));
    if (path == m_path)
        return;
    // Pending changes go to the old file before the path switches, so they are not lost when Load
    // resets the state.
    if (!m_path.isEmpty() && m_dirty)
        WriteLocked();
    m_path = path;
    Load();
}

void ApiState::Load()
{
    // Every field is reset first, so a missing file or a missing calls line leaves a zero count
    // and no dates.
    m_items.clear();
    m_day = QDate();
    m_calls = 0;
    m_spent = QDate();
    m_warned = QDate();
    m_dirty = false;
    m_unsavedCalls = 0;
    QFile f(m_path);
    if (!f.open(QIODevice::ReadOnly))
        return;
    while (!f.atEnd()) {
        const QString line = QString::fromUtf8(f.readLine()).trimmed();
        const QStringList cells = line.split(u'\t');
        // The calls line holds day, count, spent and warned. A negative count becomes 0, and
        // absent cells give invalid dates.
        if (cells.value(0) == u"calls" && cells.size() >= 3) {
            m_day = QDate::fromString(cells[1], Qt::ISODate);
            m_calls = qMax(0, cells[2].toInt());
            m_spent = QDate::fromString(cells.value(3), Qt::ISODate);
            m_warned = QDate::fromString(cells.value(4), Qt::ISODate);
        } else if (cells.value(0) == u"item" && cells.size() >= 3 && !cells[1].isEmpty()) {
            Item item;
            item.itemId = cells[2];
            item.revision = cells.value(3);
            item.lastRead = DateTime::FromText(cells.value(4));
            m_items.insert(cells[1], item);
        }
    }
}

bool ApiState::WriteLocked()
{
    if (!PrivateFiles::MakeFolder(ProgramFolder()))
        return false;
    // QSaveFile replaces the file only on commit, so a failed write leaves the previous contents
    // in place.
    QSaveFile f(m_path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.setPermissions(PrivateFiles::kFile);
    QByteArray out = "calls\t" + DayText(m_day).toUtf8() + '\t' + QByteArray::number(m_calls) + '\t' +
                     DayText(m_spent).toUtf8() + '\t' + DayText(m_warned).toUtf8() + '\n';
    for (auto it = m_items.cbegin(); it != m_items.cend(); ++it)
        out += "item\t" + it.key().toUtf8() + '\t' + it->itemId.toUtf8() + '\t' + it->revision.toUtf8() + '\t' +
               (it->lastRead ? it->lastRead->ToText().toUtf8() : QByteArray()) + '\n';
    f.write(out);
    if (!f.commit()) {
        LogIt(QString::fromUtf16(ApiStateText::kContext), QString::fromUtf16(ApiStateText::kUnwritten) + m_path);
        return false;
    }
    // Both flags are cleared only after a successful commit, so a failed write is tried again at
    // the next trigger.
    m_dirty = false;
    m_unsavedCalls = 0;
    return true;
}

std::optional<ApiState::Item> ApiState::Find(const QString& number)
{
    QMutexLocker lock(&m_mutex);
    Follow();
    const auto it = m_items.constFind(number.trimmed());
    if (it == m_items.cend())
        return std::nullopt;
    return *it;
}

void ApiState::Set(const QString& number, const Item& item)
{
    QMutexLocker lock(&m_mutex);
    Follow();
    // Written at the next flush (the end of a refresh): an id lost to a crash is only looked up again.
    m_items[number.trimmed()] = item;
    m_dirty = true;
}

void ApiState::Forget(const QString& number)
{
    QMutexLocker lock(&m_mutex);
    Follow();
    if (m_items.remove(number.trimmed()) > 0)
        m_dirty = true;
}

int ApiState::Calls(const QDate& day)
{
    QMutexLocker lock(&m_mutex);
    Follow();
    // A stored count from another day reads as 0 without being reset; AddCall does the reset.
    return m_day == day ? m_calls : 0;
}

int ApiState::AddCall(const QDate& day)
{
    QMutexLocker lock(&m_mutex);
    Follow();
    // With 4999 counted yesterday, the first call today returns 1.
    if (m_day != day) {
        m_day = day;
        m_calls = 0;
    }
    ++m_calls;
    m_dirty = true;
    if (++m_unsavedCalls >= kCallsBetweenWrites)
        WriteLocked();
    return m_calls;
}

void ApiState::SetSpent(const QDate& day)
{
    QMutexLocker lock(&m_mutex);
    Follow();
    m_spent = day;
    WriteLocked();
}

bool ApiState::Spent(const QDate& day)
{
    QMutexLocker lock(&m_mutex);
    Follow();
    // The validity check keeps an invalid day from matching a never-set mark.
    return m_spent.isValid() && m_spent == day;
}

bool ApiState::MarkWarned(const QDate& day)
{
    QMutexLocker lock(&m_mutex);
    Follow();
    if (m_warned == day)
        return false;
    m_warned = day;
    m_dirty = true;
    WriteLocked();
    return true;
}

bool ApiState::Flush()
{
    QMutexLocker lock(&m_mutex);
    Follow();
    // Nothing to write counts as success.
    return !m_dirty || WriteLocked();
}

void ApiState::Reload()
{
    QMutexLocker lock(&m_mutex);
    // The path is set directly without writing dirty state, so Load drops whatever was not yet
    // written.
    m_path = ProgramFile(QString::fromUtf16(ApiStateText::kFileName));
    Load();
}

QString ApiState::Path()
{
    QMutexLocker lock(&m_mutex);
    Follow();
    return m_path;
}
