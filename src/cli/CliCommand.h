#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QTextStream>
#include <functional>
#include <memory>
#include <optional>

class AuctionsFileLock;
class SecretStore;
class Auctions;
class TestClock;

// Each command of morvask-cli lives in its own file and registers itself with a static CliCommand.
struct CliContext
{
    QStringList args; // after the command name
    QTextStream& out;
    QTextStream& err;
};

class CliCommand
{
public:
    using Handler = std::function<int(CliContext&)>;
    CliCommand(QString name, QString usage, QString summary, Handler handler);

    static const CliCommand* Find(const QString& name);
    static QList<const CliCommand*> All();

    QString name, usage, summary;
    Handler handler;
};

// Small argument helpers shared by the commands.
namespace CliArgs {
// Removes "--name VALUE" from args and returns VALUE (empty, and *found false, when absent).
QString TakeOption(QStringList& args, const QString& name, bool* found = nullptr);
// Removes "--name" from args and says whether it was there.
bool TakeFlag(QStringList& args, const QString& name);
// The eBay password from MORVASK_PASSWORD, else asked on the terminal without echo; nullopt when there is
// neither. Never an argument: the command line is visible to every user of the machine.
std::optional<QString> ReadPassword(QTextStream& err);
} // namespace CliArgs

// A column of a plain text table.
struct CliColumn
{
    QString title;
    bool rightAligned = false;
    qsizetype maxWidth = 0; // 0: no limit; a longer cell is cut and ends in "..."
};

// A table as the commands print it: the headings, a rule, then the rows; each column as wide as its widest
// cell, two blanks between columns, no blanks at the ends of lines.
void PrintTable(const QList<CliColumn>& columns, QList<QStringList> rows, QTextStream& out);

// Takes the lock of an auctions file the command may save, for as long as the lock lives. False, with the
// holder named on err, when another program (the window, a watch) holds the file: nothing is changed then.
bool LockAuctionsFile(AuctionsFileLock& lock, QTextStream& err);

// Tells the user, on err, when the last Load of list left records out: how many, and where the file as
// found is kept. True then; the command's exit status is then at least 1.
bool ReportPartialLoad(const Auctions& list, QTextStream& err);

// "--source pages|api": where the command's refreshes read listings, eBay's item pages or eBay's Browse API
// (default: the settings' choice). The API's keys come from MORVASK_EBAY_CLIENT_ID and
// MORVASK_EBAY_CLIENT_SECRET, else from the settings and the keyring. Take() removes the option and installs
// the choice with the listing settings (parallel reads, keys); it is undone when the object goes.
class CliSourceOption
{
public:
    CliSourceOption();
    ~CliSourceOption();
    CliSourceOption(const CliSourceOption&) = delete;
    CliSourceOption& operator=(const CliSourceOption&) = delete;

    // False, with a message on err, when the option lacks its value or names another source.
    bool Take(QStringList& args, QTextStream& err);
    static QString Usage();

private:
    bool m_set = false;
    std::unique_ptr<SecretStore> m_keyring;
};

// How a command that changes an auctions file treats the file when it makes the change itself.
struct FileChangeOptions
{
    bool MayBeMissing = true; // a missing file is an empty list (else: exit 2)
    int LoadFailureExit = 2;  // the exit code when the file cannot be read at all
    int HolderTimeoutMs = 30 * 60 * 1000; // how long the program that holds the file may take to answer
};

// Makes a change (engine/FileChanges.h) to an auctions file and prints its outcome; returns the exit code.
// When the command can lock the file it loads, changes and saves it itself. While another program of this
// user holds the file (the window, a watch), that program makes the change and saves, and its outcome is
// printed as the command's own; a holder that cannot be reached refuses the change, as before.
int RunFileChange(CliContext& ctx, const QString& path, const QJsonObject& change,
                  const FileChangeOptions& options);

// The options of every command that reads eBay pages or the clock, so that a run can be repeated:
//   --hosts URL                      every eBay host role to one base address (the simulator)
//   --now "yyyy-mm-dd hh:mm:ss"      the local time for the run (it stands still)
//   --time-differential HOURS        hours from local to eBay time (default: settings and system time zone)
//   --source pages|api               see CliSourceOption
// Take() removes them from the arguments and installs them; they are undone when the object goes.
class CliRunOptions
{
public:
    CliRunOptions();
    ~CliRunOptions();
    CliRunOptions(const CliRunOptions&) = delete;
    CliRunOptions& operator=(const CliRunOptions&) = delete;

    // False, with a message on err, when an option lacks its value or the value does not read.
    bool Take(QStringList& args, QTextStream& err);
    static QString Usage();

private:
    std::unique_ptr<TestClock> m_clock;
    bool m_hosts = false;
    bool m_differential = false;
    CliSourceOption m_source;
};
