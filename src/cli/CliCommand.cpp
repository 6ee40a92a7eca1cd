/*
 * Holds the machinery the morvask-cli commands share. Static CliCommand objects fill a name-keyed
 * registry that Find and All read. CliRunOptions and CliSourceOption remove their options from the
 * arguments, install process-wide overrides (clock, hosts, time differential, listing source,
 * secret store) and undo only those they installed when they are destroyed. RunFileChange takes
 * the file's lock before it loads, changes and saves the file; when another program of this user
 * holds the lock, the change is sent to that program instead. PrintTable and the argument helpers
 * format output and read input for the individual commands.
 */
#include "CliCommand.h"

#include "core/AuctionsFileLock.h"
#include "core/Auctions.h"
#include "core/Clock.h"
#include "core/SecretStore.h"
#include "core/Settings.h"
#include "keyring/KeyringSecretStore.h"
#include "web/ListingSource.h"
#include "bidding/BidPlacement.h"
#include "engine/FileChanges.h"
#include "history/HistoryRecorder.h"
#include "web/ItemRefresh.h"
#include "web/Sites.h"

#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>

#include <cstdio>
#include <map>
#include <termios.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace {
// The map is a function-local static, so it exists before the first CliCommand registers, even
// when that command is a static in another file whose initialisation runs before this file's
// statics. std::map keeps the entries sorted by name.
std::map<QString, const CliCommand*>& Registry()
{
    static std::map<QString, const CliCommand*> r;
    return r;
}
} // namespace

CliCommand::CliCommand(QString n, QString u, QString s, Handler h)
    : name(std::move(n)), usage(std::move(u)), summary(std::move(s)), handler(std::move(h))
{
    // A later command with the same name replaces the earlier one. The registry keeps a raw
    // pointer, so a command must live as long as lookups can happen; static commands do.
    Registry()[name] = this;
}

const CliCommand* CliCommand::Find(const QString& name)
{
    const auto it = Registry().find(name);
    return it == Registry().end() ? nullptr : it->second;
}

QList<const CliCommand*> CliCommand::All()
{
    QList<const CliCommand*> all;
    // Commands come out in name order, because the map is sorted.
    for (const auto& [name, cmd] : Registry())
        all << cmd;
    return all;
}

bool ReportPartialLoad(const Auctions& list, QTextStream& err)
{
    const QString report = list.PartialLoadReport();
    // An empty report means the last Load left nothing out.
    if (report.isEmpty())
        return false;
    err << "morvask-cli: " << report << '\n';
    return true;
}

namespace CliArgs {

// Only the first occurrence of name is taken. When name is the last argument it has no value, so
// nothing is removed and found is false. Example: ["f", "--amount", "5"] returns "5" and leaves
// ["f"]. A value that starts with "--" is still taken as the value.
QString TakeOption(QStringList& args, const QString& name, bool* found)
{
    const qsizetype i = args.indexOf(name);
    if (found)
        *found = i >= 0 && i + 1 < args.size();
    if (i < 0 || i + 1 >= args.size())
        return QString();
    const QString v = args.at(i + 1);
    args.remove(i, 2);
    return v;
}

bool TakeFlag(QStringList& args, const QString& name)
{
    // Removes every occurrence, not only the first.
    return args.removeAll(name) > 0;
}

std::optional<QString> ReadPassword(QTextStream& err)
{
    // A set environment variable wins over the terminal.
    if (qEnvironmentVariableIsSet("MORVASK_PASSWORD"))
        return qEnvironmentVariable("MORVASK_PASSWORD");
    // The controlling terminal is opened instead of standard input, so the prompt still works when
    // input is redirected. With no terminal the result is nullopt.
    FILE* tty = std::fopen("/dev/tty", "r+");
    if (!tty)
        return std::nullopt;
    // Guards run in reverse order, so restore puts echo back while the terminal is still open and
    // close runs after it.
    const auto close = qScopeGuard([tty] { std::fclose(tty); });
    const int fd = fileno(tty);
    termios old{};
    if (tcgetattr(fd, &old) != 0)
        return std::nullopt;
    termios quiet = old;
    quiet.c_lflag &= ~tcflag_t(ECHO);
    // TCSAFLUSH also discards anything typed before the prompt.
    tcsetattr(fd, TCSAFLUSH, &quiet);
    const auto restore = qScopeGuard([&] { tcsetattr(fd, TCSAFLUSH, &old); });
    std::fputs("eBay password: ", tty);
    std::fflush(tty);
    // A line longer than 255 bytes yields only its first 255 bytes.
    char buffer[256];
    const bool read = std::fgets(buffer, sizeof buffer, tty) != nullptr;
    // Writes the newline that the unechoed Enter did not show.
    std::fputs("\n", tty);
    if (!read) {
        err << "morvask-cli: no password read\n";
        return std::nullopt;
    }
    QString password = QString::fromLocal8Bit(buffer);
    // A bare Enter gives an empty password, not nullopt.
    while (password.endsWith(u'\n') || password.endsWith(u'\r'))
        password.chop(1);
    return password;
}

} // namespace CliArgs

CliRunOptions::CliRunOptions() = default;

CliRunOptions::~CliRunOptions()
{
    // Each flag is set only when its override was installed, so a Take that fails partway still
    // has its earlier installs undone. m_source undoes its own part afterwards, as a member.
    if (m_clock)
        SetCurrentClock(nullptr);
    if (m_hosts)
        SetHostsOverride(QString());
    if (m_differential)
        SetTimeDifferentialSource({});
}

QString CliRunOptions::Usage()
{
    return QStringLiteral("[--hosts URL] [--now TIME] [--time-differential H] ") + CliSourceOption::Usage();
}

bool CliRunOptions::Take(QStringList& args, QTextStream& err)
{
    const auto take = [&](const QString& name, QString* value) {
        // present separates an absent option from one given without a value; only the second one
        // is an error.
        const bool present = args.contains(name);
        bool found = false;
        *value = CliArgs::TakeOption(args, name, &found);
        if (present && !found)
            err << "morvask-cli: " << name << " wants a value\n";
        return std::pair{present, present && found};
    };
    QString hosts, now, differential;
    const auto [hasHosts, hostsOk] = take(QStringLiteral("--hosts"), &hosts);
    const auto [hasNow, nowOk] = take(QStringLiteral("--now"), &now);
    const auto [hasDiff, diffOk] = take(QStringLiteral("--time-differential"), &differential);
    // Every option is removed before any is installed, so a missing value returns with nothing
    // installed.
    if ((hasHosts && !hostsOk) || (hasNow && !nowOk) || (hasDiff && !diffOk) || !m_source.Take(args, err))
        return false;
    if (hasNow) {
        const auto at = DateTime::FromText(now);
        if (!at) {
            err << "morvask-cli: --now wants \"yyyy-mm-dd hh:mm:ss\", not \"" << now << "\"\n";
            return false;
        }
        // The clock is owned here, so it outlives its installation, and the time it gives stands
        // still.
        m_clock = std::make_unique<TestClock>(*at);
        SetCurrentClock(m_clock.get());
    }
    if (hasDiff) {
        bool ok = false;
        const float hours = differential.toFloat(&ok);
        if (!ok) {
            err << "morvask-cli: --time-differential wants hours, not \"" << differential << "\"\n";
            return false;
        }
        SetTimeDifferentialSource([hours] { return hours; });
        m_differential = true;
    }
    if (hasHosts) {
        SetHostsOverride(hosts);
        m_hosts = true;
    }
    return true;
}

CliSourceOption::CliSourceOption() = default;

CliSourceOption::~CliSourceOption()
{
    if (m_set)
        SetSourceOverride(std::nullopt);
    if (m_keyring)
        SetSecretStore(nullptr);
}

QString CliSourceOption::Usage()
{
    return QStringLiteral("[--source pages|api]");
}

bool CliSourceOption::Take(QStringList& args, QTextStream& err)
{
    const bool present = args.contains(u"--source"_s);
    bool found = false;
    const QString source = CliArgs::TakeOption(args, u"--source"_s, &found);
    if (present && !found) {
        err << "morvask-cli: --source wants a value\n";
        return false;
    }
    // The comparison is case-sensitive: "API" is rejected.
    if (present && source != u"pages" && source != u"api") {
        err << "morvask-cli: --source wants pages or api, not \"" << source << "\"\n";
        return false;
    }
    if (present) {
        // true selects the API, false selects the item pages.
        SetSourceOverride(source == u"api");
        m_set = true;
    }
    // The client secret sits in the keyring when the options stored it there: the keyring is asked, for the
    // rest of the command, only when the API is used and the environment gives no secret.
    Settings& settings = CurrentSettings();
    ReadListingSettings(settings);
    if (ReadingThroughApi() && settings.ApiClientSecret.isEmpty() &&
        !qEnvironmentVariableIsSet("MORVASK_EBAY_CLIENT_SECRET")) {
        m_keyring = std::make_unique<KeyringSecretStore>();
        SetSecretStore(m_keyring.get());
        // The settings are read a second time because the first read happened before the keyring
        // store was installed.
        ReadListingSettings(settings);
    }
    return true;
}

int RunFileChange(CliContext& ctx, const QString& path, const QJsonObject& change,
                  const FileChangeOptions& options)
{
    const auto print = [&ctx](const FileChanges::Outcome& outcome) {
        ctx.out << outcome.Out;
        ctx.err << outcome.Err;
        return outcome.ExitCode;
    };
    AuctionsFileLock lock(path);
    // Failing to lock is the normal case while the window or a watch has the file open.
    if (!lock.TryLock()) {
        // A lock file of another user holds nothing of this user's: there is nobody to send the change to.
        if (!lock.Foreign()) {
            // When the holder does not answer, the code falls through to refusing the change with
            // exit 1.
            if (const std::optional<FileChanges::Outcome> answered =
                    FileChanges::SendToHolder(path, change, options.HolderTimeoutMs)) {
                ctx.err << "morvask-cli: " << QDir::toNativeSeparators(path) << " is held by "
                        << (lock.Holder().isEmpty() ? u"another program"_s : lock.Holder())
                        << "; the change was sent to it.\n";
                return print(*answered);
            }
        }
        ctx.err << "morvask-cli: " << lock.InUseText() << " Nothing was changed.\n";
        return 1;
    }
    // The program that holds the file keeps its price history.
    History::RecordFor(lock.File());
    // The existence check comes after the lock, so another program cannot create the file between
    // the check and the load.
    if (!options.MayBeMissing && !QFileInfo::exists(path)) {
        ctx.err << "morvask-cli: no such auctions file: " << path << '\n';
        return 2;
    }
    Auctions list;
    list.SetSaveOnDiscard(false);
    // A load that fails but skipped some records counts as partial and goes on. Only a load that
    // read nothing exits with LoadFailureExit.
    if (!list.Load(path) && list.SkippedOnLoad() == 0) {
        ctx.err << "morvask-cli: cannot read " << path << " (see the log)\n";
        return options.LoadFailureExit;
    }
    const bool partial = ReportPartialLoad(list, ctx.err);
    const FileChanges::Outcome outcome =
        FileChanges::Apply(list, change, [](Auction& bid) { return ::PlaceBid(bid); });
    int rc = print(outcome);
    // The file is saved only when the change altered the list. A failed save raises the exit code
    // to at least 1.
    if (outcome.Changed && !list.Save(path)) {
        ctx.err << "morvask-cli: cannot write " << path << " (see the log)\n";
        rc = std::max(rc, 1);
    }
    // A partial load turns an exit code of 0 into 1, while higher codes stand.
    return partial ? std::max(rc, 1) : rc;
}

void PrintTable(const QList<CliColumn>& columns, QList<QStringList> rows, QTextStream& out)
{
    // rows is taken by value, so cells are cut in place. Example: maxWidth 10 and a 14-character
    // cell give its first 7 characters plus "...", 10 in all.
    for (QStringList& row : rows) {
        for (qsizetype i = 0; i < row.size() && i < columns.size(); ++i) {
            const qsizetype width = columns[i].maxWidth;
            if (width > 0 && row[i].size() > width)
                row[i] = row[i].left(width - 3) + QStringLiteral("...");
        }
    }
    // Each width starts at its title's width and grows to the widest cut cell. Cells beyond the
    // last column are ignored.
    QList<qsizetype> widths;
    for (const CliColumn& c : columns)
        widths << c.title.size();
    for (const QStringList& row : rows) {
        for (qsizetype i = 0; i < row.size() && i < widths.size(); ++i)
            widths[i] = std::max(widths[i], row[i].size());
    }
    const auto printRow = [&](const QStringList& cells) {
        QString line;
        for (qsizetype i = 0; i < cells.size() && i < columns.size(); ++i) {
            if (i > 0)
                line += QStringLiteral("  ");
            line += columns[i].rightAligned ? cells[i].rightJustified(widths[i], u' ')
                                            : cells[i].leftJustified(widths[i], u' ');
        }
        // Stripping trailing blanks also removes the padding of a left-aligned last column.
        while (line.endsWith(u' '))
            line.chop(1);
        out << line << '\n';
    };
    QStringList titles;
    QStringList rules;
    for (qsizetype i = 0; i < columns.size(); ++i) {
        titles << columns[i].title;
        // The rule under each title is as wide as its column.
        rules << QString(widths[i], u'-');
    }
    printRow(titles);
    printRow(rules);
    for (const QStringList& row : rows)
        printRow(row);
}

bool LockAuctionsFile(AuctionsFileLock& lock, QTextStream& err)
{
    if (lock.TryLock()) {
        // The program that holds the file keeps its price history.
        History::RecordFor(lock.File());
        return true;
    }
    err << "morvask-cli: " << lock.InUseText() << " Nothing was changed.\n";
    return false;
}
