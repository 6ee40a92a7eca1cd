/*
 * Records each listing a refresh reads into the history beside the current auctions file.
 * SetAuctionsFile picks the file under the mutex, together with the home thread that keeps one
 * HistoryStore open in m_home. ListingRefreshed writes through that kept store on the home thread,
 * and through a store opened and closed for each reading on any other thread. A failure is logged
 * once per file and silences all writes until the retry pause has passed. RecordFor installs a
 * single program-wide recorder as the listing observer, and HistoryFiles keeps one settings key
 * per history path for Known to list.
 */
#include "HistoryRecorder.h"

#include "HistoryStore.h"
#include "core/Log.h"
#include "core/Settings.h"
#include "core/Text.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFileInfo>
#include <QSettings>
#include <QThread>

using namespace Qt::Literals::StringLiterals;
using namespace HistoryRecorderText;

HistoryRecorder::HistoryRecorder(std::chrono::milliseconds retryPause) : m_retryPause(retryPause) {}

HistoryRecorder::~HistoryRecorder() = default;

void HistoryRecorder::SetAuctionsFile(const QString& auctionsFile)
{
    QMutexLocker lock(&m_mutex);
    const QString file = auctionsFile.trimmed().isEmpty() ? QString() : HistoryStore::PathFor(auctionsFile);
    // A call from a new thread drops the open store even when the file is unchanged, because a Qt
    // database connection may only be used on the thread that made it.
    if (file == m_file && QThread::currentThread() == m_homeThread)
        return;
    // A new file starts with no store, no logged message and no pause, so its first failure gets a
    // message of its own.
    m_home.reset();
    m_file = file;
    m_homeThread = QThread::currentThread();
    m_logged = false;
    m_failedAt.invalidate();
}

QString HistoryRecorder::AuctionsFile() const
{
    QMutexLocker lock(&m_mutex);
    // Undoes PathFor by removing the suffix it appended.
    return m_file.isEmpty() ? QString() : m_file.chopped(QStringView(HistoryText::kFileSuffix).size());
}

// Called with the mutex held. Each failure restarts the pause, so the pause always counts from the
// latest one.
void HistoryRecorder::Failed(const QString& error)
{
    m_failedAt.start();
    if (m_logged)
        return;
    m_logged = true;
    LogIt(Str(kContext), Fill(kNotKept, {{u"file"_s, m_file}, {u"error"_s, error}}));
}

void HistoryRecorder::ListingRefreshed(const ListingObservation& observation)
{
    QMutexLocker lock(&m_mutex);
    if (m_file.isEmpty())
        return;
    // With the default 30 s pause, a failure at t = 0 drops every reading until t = 30 s.
    if (m_failedAt.isValid() && m_failedAt.elapsed() < m_retryPause.count())
        return;
    try {
        // Off the home thread, each reading gets a store of its own that closes when this scope
        // ends.
        if (QThread::currentThread() != m_homeThread) {
            HistoryStore store(m_file);
            if (!store.Open() || store.Record(observation) == HistoryStore::Outcome::Failed)
                Failed(store.LastError());
            return;
        }
        // A history deleted while it was open is started afresh, not written into the deleted file.
        if (m_home && !QFileInfo::exists(m_file))
            m_home.reset();
        if (!m_home) {
            m_home = std::make_unique<HistoryStore>(m_file);
            if (!m_home->Open()) {
                Failed(m_home->LastError());
                m_home.reset();
                return;
            }
            // A history is remembered only once the home thread has opened it successfully.
            HistoryFiles::Remember(m_file);
        }
        if (m_home->Record(observation) == HistoryStore::Outcome::Failed) {
            Failed(m_home->LastError());
            // A file that is no database, or went, is opened afresh after the pause; a busy one stays open.
            if (!m_home->LastErrorWasBusy())
                m_home.reset();
        }
    } catch (const std::exception& e) {
        // No error from the history reaches the refresh that reported the reading.
        Failed(QString::fromLocal8Bit(e.what()));
    }
}

namespace History {

namespace {
HistoryRecorder& ProgramRecorder()
{
    // Built on first use and shared by every caller.
    static HistoryRecorder recorder;
    return recorder;
}
} // namespace

void RecordFor(const QString& auctionsFile)
{
    // The post routine is registered only on the first call; later calls just switch the file.
    static const bool installed = [] {
        // The database connection goes before the application object that loaded its driver.
        qAddPostRoutine([] { ProgramRecorder().SetAuctionsFile(QString()); });
        return true;
    }();
    Q_UNUSED(installed);
    ProgramRecorder().SetAuctionsFile(auctionsFile);
    // An empty path also removes the observer, so readings stop reaching the recorder.
    SetListingObserver(auctionsFile.trimmed().isEmpty() ? nullptr : &ProgramRecorder());
}

} // namespace History

namespace HistoryFiles {

namespace {
const QString kSection = u"HistoryFiles"_s;

QString KeyFor(const QString& absolutePath)
{
    // The key is "File" followed by the first 16 hex digits (8 bytes) of the SHA-1 of the absolute
    // path.
    return u"File"_s +
           QString::fromLatin1(QCryptographicHash::hash(absolutePath.toUtf8(), QCryptographicHash::Sha1).toHex().left(16));
}
} // namespace

void Remember(const QString& historyPath)
{
    // One key per file: programs remembering different files at once do not undo each other.
    const QString path = QFileInfo(historyPath).absoluteFilePath();
    const QString key = KeyFor(path);
    // Writes only when the stored path differs, so repeated opens of one file leave the settings
    // untouched.
    if (GetSetting(kSection, key) != path)
        SaveSetting(kSection, key, path);
}

QStringList Known()
{
    // Read straight from the settings file so that every key in the section can be listed.
    QSettings store(SettingsStore::FilePath(), QSettings::IniFormat);
    store.beginGroup(kSection);
    QStringList files;
    for (const QString& key : store.childKeys()) {
        const QString path = store.value(key).toString();
        // Skips empty values, histories deleted since they were remembered, and repeats.
        if (!path.isEmpty() && QFileInfo::exists(path) && !files.contains(path))
            files << path;
    }
    // Sorting makes the order independent of the hash-derived key names.
    files.sort();
    return files;
}

} // namespace HistoryFiles
