/*
 * Appends timestamped lines to the program's log under one mutex, trimming the file to its newest
 * part once it grows past a size. LogIt builds each line from LogHeader. It either writes the line
 * or, while a LogHold is active on the thread, collects it for WriteHeldLog. A write failure
 * raises the alert only once until ResetLogFailureReport.
 */
#include "Log.h"

#include "Clock.h"
#include "Formats.h"
#include "PrivateFiles.h"
#include "ProgramFolder.h"
#include "TextFile.h"

#include <QFile>
#include <QFileInfo>
#include <QMutex>

#include <atomic>

namespace {

std::atomic<int> g_failuresReported{0};
// Bids run on threads of their own; one line at a time keeps lines whole and the trimming single.
QMutex g_logMutex;
std::function<void(const QString&)> g_alert;

// Keeps the newest part of the log, cut at a line boundary.
bool Trim(const QString& path, qint64 size)
{
    const QString bak = ProgramFile(QString::fromUtf16(LogFiles::kBak));
    // The old log moves to the backup file and its newest part is copied back; the backup is
    // removed only when all of this succeeds.
    if (QFile::exists(bak) && !QFile::remove(bak))
        return false;
    if (!QFile::rename(path, bak))
        return false;
    QFile in(bak);
    QFile out(path);
    if (!in.open(QIODevice::ReadOnly) || !PrivateFiles::Open(out, QIODevice::WriteOnly))
        return false;
    const QByteArray data = in.readAll();
    in.close();
    const qint64 toDiscard = size - LogFiles::kKeep;
    qint64 discarded = 0;
    qsizetype pos = 0;
    // Whole lines are dropped until their lengths, line ends not counted, reach size minus kKeep,
    // so somewhat more bytes than that go.
    while (pos < data.size() && discarded < toDiscard) {
        qsizetype nl = data.indexOf('\n', pos);
        qsizetype end = nl < 0 ? data.size() : nl;
        qsizetype lineLen = end - pos;
        if (lineLen > 0 && data[end - 1] == '\r')
            --lineLen;
        discarded += lineLen;
        pos = nl < 0 ? data.size() : nl + 1;
    }
    const qsizetype rest = data.size() - pos;
    if (out.write(data.constData() + pos, rest) != rest)
        return false;
    out.close();
    return QFile::remove(bak);
}

void ReportFailure()
{
    // exchange lets only the first failure since the last reset raise the alert, even across
    // threads.
    if (g_failuresReported.exchange(1) > 0)
        return;
    if (g_alert)
        g_alert(QStringLiteral("Problem writing to log file at ") + ProgramFolder() +
                QString::fromUtf16(LogFiles::kName));
}

} // namespace

QString LogHeader(const QString& context)
{
    QString header = Formats::FormatDate(LocalNow(), QStringLiteral("m-d-yy h:mm:ss AMPM")) +
                     QStringLiteral(" | (") + context + u')';
    // The header is always exactly 52 characters: a long context is cut and a short one padded
    // with blanks.
    if (header.size() > 52)
        header.truncate(52);
    return header.leftJustified(52, u' ');
}

namespace {

thread_local QStringList* t_held = nullptr;

// One whole line (header and message); false when it could not be written.
bool WriteText(const QString& text)
{
    QMutexLocker lock(&g_logMutex);
    const QString path = ProgramFile(QString::fromUtf16(LogFiles::kName));
    QFileInfo info(path);
    // The size is checked before each append, so the log can pass kTrimAbove by the one line
    // written after the check.
    if (info.exists() && info.size() > LogFiles::kTrimAbove && !Trim(path, info.size()))
        return false;
    // A log left readable to others by an earlier version is closed to them.
    if (info.exists() && (info.permissions() & PrivateFiles::kOthers))
        QFile::setPermissions(path, PrivateFiles::kFile);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append, PrivateFiles::kFile))
        return false;
    QByteArray line = TextFile::ToWindows1252(text);
    // Lines are stored in Windows-1252 and end with CR LF.
    line += "\r\n";
    return f.write(line) == line.size() && f.flush();
}

bool WriteLine(const QString& context, const QString& message)
{
    if (t_held) {
        // A held line keeps the time it was logged, not the time it is finally written.
        t_held->append(LogHeader(context) + message);
        return true;
    }
    return WriteText(LogHeader(context) + message);
}

} // namespace

void LogIt(const QString& context, const QString& message)
{
    // Reported outside the lock: the report may itself write to the log.
    if (!WriteLine(context, message))
        ReportFailure();
}

LogHold::LogHold(QStringList* held) : m_outer(t_held)
{
    // The previous holder is restored on destruction, so holds nest.
    t_held = held;
}

LogHold::~LogHold()
{
    t_held = m_outer;
}

void WriteHeldLog(const QStringList& lines)
{
    bool failed = false;
    // Every line is tried even after one fails, and the failure is reported once.
    for (const QString& line : lines)
        failed = !WriteText(line) || failed;
    if (failed)
        ReportFailure();
}

void SetLogFailureAlert(std::function<void(const QString&)> alert)
{
    g_alert = std::move(alert);
}

void ResetLogFailureReport()
{
    g_failuresReported = 0;
}

void MigrateOldLog()
{
    const QString oldPath = ProgramFile(QString::fromUtf16(LogFiles::kOld));
    const QString newPath = ProgramFile(QString::fromUtf16(LogFiles::kName));
    // An existing new log is never overwritten by the old one.
    if (QFile::exists(oldPath) && !QFile::exists(newPath))
        QFile::rename(oldPath, newPath);
}
