#pragma once

#include <QString>
#include <QStringList>
#include <functional>

// The diagnostic log "MorvaskLog.txt" in the program folder: one line per call, written synchronously.
void LogIt(const QString& context, const QString& message);

// The 52-character line header for the given context at the current local time.
QString LogHeader(const QString& context);

// While it lives, the lines LogIt writes on this thread are kept in `held` (header and message, as they
// would have been written) instead of going to the file: work done ahead on another thread is logged later
// in the order its results are used.
class LogHold
{
public:
    explicit LogHold(QStringList* held);
    ~LogHold();
    LogHold(const LogHold&) = delete;
    LogHold& operator=(const LogHold&) = delete;

private:
    QStringList* m_outer;
};

// Writes held lines to the log, in their order.
void WriteHeldLog(const QStringList& lines);

// The main window shows the once-per-run log failure through its alert mechanism.
void SetLogFailureAlert(std::function<void(const QString&)> alert);
// Forget that a failure was reported (tests; a new run).
void ResetLogFailureReport();

// Renames an older "Morvask.log" to "MorvaskLog.txt" when only the older one exists.
void MigrateOldLog();

namespace LogFiles {
inline constexpr char16_t kName[] = u"MorvaskLog.txt";
inline constexpr char16_t kBak[] = u"MorvaskLog.txt.bak";
inline constexpr char16_t kOld[] = u"Morvask.log";
inline constexpr qint64 kTrimAbove = 2000000;
inline constexpr qint64 kKeep = 1750000;
} // namespace LogFiles
