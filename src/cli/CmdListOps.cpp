/*
 * Implements the add, refresh, parse-item, export and mass-add commands for auctions files. Each
 * command takes its options out of a copy of the arguments and checks what remains. It then
 * creates a Run, which installs a quiet file host, a UI that writes to the error stream, and the
 * profit hooks, and removes them when it goes out of scope. add goes through RunFileChange,
 * refresh locks, loads, refreshes and saves, parse-item refreshes one listing from a saved page,
 * export writes the tab-delimited file, and mass-add saves through its host. Exit 2 mostly marks
 * usage or read errors, and exit 1 marks partial success.
 */
#include "CliCommand.h"

#include "core/AuctionJson.h"
#include "core/Auctions.h"
#include "core/AuctionsExport.h"
#include "core/AuctionsFileLock.h"
#include "core/Formats.h"
#include "core/TextFile.h"
#include "core/UiHooks.h"
#include "engine/FileChanges.h"
#include "profit/ProfitCalculation.h"
#include "profit/ProfitSaleOptions.h"
#include "web/AuctionListOps.h"
#include "web/ItemRefresh.h"
#include "web/MassAddEbay.h"
#include "web/SignIn.h"
#include "web/Sites.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScopeGuard>
#include <QStringDecoder>

using namespace Qt::Literals::StringLiterals;

namespace {

// A command-line run must not change the program's caption or remembered last file.
class QuietHost : public AuctionsFileHost
{
public:
    void SetCaption(const QString&) override {}
    void RecordLastFile(const QString&, bool) override {}
};

// Status texts and message boxes go to the error stream; a question is answered Yes only when the user
// said so beforehand (--force).
class CliUi : public UiHooks
{
public:
    CliUi(QTextStream& err, bool yes) : m_err(err), m_yes(yes) {}
    void SetStatusText(const QString& text) override { m_err << text << '\n'; }
    // The title is prefixed as "title: " only when it is not empty. Any button set other than
    // Yes/No or Yes/No/Cancel gets Ok at once, so no box waits for input.
    Answer MessageBox(const QString& title, const QString& text, Icon, Buttons buttons) override
    {
        m_err << (title.isEmpty() ? QString() : title + u": "_s) << text << '\n';
        if (buttons == Buttons::YesNo || buttons == Buttons::YesNoCancel)
            return m_yes ? Answer::Yes : Answer::No;
        return Answer::Ok;
    }

private:
    QTextStream& m_err;
    bool m_yes;
};

// Everything a command installs for its run, undone at its end.
struct Run
{
    // The constructor installs the UI and then the host. The destructor undoes them in reverse
    // order, and also clears the pending sale options and resets the profit calculator, pairing
    // with the two Install calls.
    Run(QTextStream& err, bool yes = false) : ui(err, yes)
    {
        SetUi(&ui);
        SetAuctionsHost(&host);
        InstallProfitCalculator();
        InstallProfitSaleOptions();
    }
    ~Run()
    {
        SetPendingSaleOptions(nullptr);
        Auction::SetProfitCalculator({});
        SetAuctionsHost(nullptr);
        SetUi(nullptr);
    }
    // ui and host are members, so their addresses stay valid exactly as long as the global hooks
    // point at them; Run must outlive every call that relies on them.
    CliUi ui;
    QuietHost host;
};

// Loads an auctions file; a missing file is an empty list only when allowed. A file read in part is used
// (the file as found is kept beside it) and reported; *partial says so.
bool LoadList(Auctions& list, const QString& path, bool mayBeMissing, QTextStream& err, bool* partial)
{
    // mayBeMissing is passed true only by mass-add, so a new FILE can be started there; refresh
    // and export pass false and turn the false result into exit 2.
    if (!mayBeMissing && !QFileInfo::exists(path)) {
        err << "morvask-cli: no such auctions file: " << path << '\n';
        return false;
    }
    if (!list.Load(path)) {
        err << "morvask-cli: cannot read " << path << " (see the log)\n";
        return false;
    }
    *partial = ReportPartialLoad(list, err);
    return true;
}

QString Line(const Auction& a)
{
    // One tab-separated line per listing: number, ok or failed for the last refresh, price and
    // currency, bids, time left and description. For example, a price of 1234.5 in USD shows as
    // "1,234.50 USD".
    return QStringList{a.Number(),
                       a.LastRefreshFailed() ? u"failed"_s : u"ok"_s,
                       Formats::FormatMoney(a.CurrentPrice(), u"###,###,##0.00"_s) + u' ' +
                           a.AuctionCurrency(),
                       QString::number(a.Bids()),
                       a.TimeRemaining(),
                       a.Description()}
        .join(u'\t');
}

int Usage(CliContext& ctx, const QString& usage)
{
    ctx.err << "usage: morvask-cli " << usage << '\n';
    return 2;
}

const QString kAddUsage = u"add FILE ITEM... "_s + CliRunOptions::Usage();
const QString kRefreshUsage = u"refresh FILE [ITEM,ITEM,...] "_s + CliRunOptions::Usage();
const QString kParseUsage = u"parse-item --item N PAGE [--json] "_s + CliRunOptions::Usage();
const QString kExportUsage = u"export FILE OUT [--force]"_s;
const QString kMassAddUsage =
    u"mass-add FILE (--seller ID | --bidder ID | --watch-list ID) [--limit N] "_s + CliRunOptions::Usage();

int RunAdd(CliContext& ctx)
{
    QStringList args = ctx.args;
    CliRunOptions options;
    if (!options.Take(args, ctx.err))
        return 2;
    // Any argument still starting with -- after the run options are taken is unknown, so it is a
    // usage error rather than an item number.
    if (args.size() < 2 ||
        std::any_of(args.begin(), args.end(), [](const QString& a) { return a.startsWith(u"--"); }))
        return Usage(ctx, kAddUsage);
    Run run(ctx.err);
    // Added here when the file can be locked; else by the program that holds it (the window, a watch).
    return RunFileChange(ctx, args.first(), FileChanges::Add(args.mid(1)), FileChangeOptions{true, 2});
}

int RunRefresh(CliContext& ctx)
{
    QStringList args = ctx.args;
    CliRunOptions options;
    if (!options.Take(args, ctx.err))
        return 2;
    // At most one argument may follow FILE, because the item numbers come as a single
    // comma-separated list. When it is absent, args.value(1) gives an empty string and every
    // listing is printed.
    if (args.isEmpty() || args.size() > 2 ||
        std::any_of(args.begin(), args.end(), [](const QString& a) { return a.startsWith(u"--"); }))
        return Usage(ctx, kRefreshUsage);
    Run run(ctx.err);
    // The lock is held through the load, the refresh and the save; when LockAuctionsFile fails,
    // the command ends with exit 1 before reading.
    AuctionsFileLock lock(args.first());
    if (!LockAuctionsFile(lock, ctx.err))
        return 1;
    Auctions list;
    // With save on discard turned off, the explicit Save below is the write whose result is
    // reported and counted in the exit code.
    list.SetSaveOnDiscard(false);
    bool partial = false;
    if (!LoadList(list, args.first(), false, ctx.err, &partial))
        return 2;
    const QString numbers = args.value(1);
    const bool ok = AuctionListOps::UpdateAuctions(list, numbers);
    // The list is saved even when a refresh failed, so the listings that did refresh are kept;
    // exit 1 follows a failed refresh, a failed save or a partial load.
    const bool saved = list.Save();
    if (numbers.trimmed().isEmpty()) {
        for (const Auction& a : list)
            ctx.out << Line(a) << '\n';
    } else {
        // A number that Contains does not find in the list prints nothing.
        for (const QString& n : numbers.split(u',')) {
            if (const Auction* a = list.Contains(n) ? list.Item(n) : nullptr)
                ctx.out << Line(*a) << '\n';
        }
    }
    if (!saved)
        ctx.err << "morvask-cli: cannot save " << args.first() << " (see the log)\n";
    return ok && saved && !partial ? 0 : 1;
}

// Saved pages come as the browser kept them: UTF-8 when they read as such, else Windows-1252.
QString PageText(const QByteArray& bytes)
{
    // The whole buffer is decoded once and hasError then decides. For example, a lone 0xE9 byte is
    // not valid UTF-8, so the page is read as Windows-1252.
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8.decode(bytes);
    return utf8.hasError() ? TextFile::FromWindows1252(bytes) : text;
}

// Every fetch of the refresh is answered with the saved page.
class SavedPage : public PageFetcher
{
public:
    explicit SavedPage(QString page) : m_page(std::move(page)) {}
    // Both calls ignore the URL, so every page the refresh asks for is the same saved text;
    // OpenURL leaves its bool argument untouched.
    QString GetHTML(const QString&) override { return m_page; }
    QString OpenURL(const QString&, bool&) override { return m_page; }

private:
    QString m_page;
};

int RunParseItem(CliContext& ctx)
{
    QStringList args = ctx.args;
    CliRunOptions options;
    if (!options.Take(args, ctx.err))
        return 2;
    const bool json = CliArgs::TakeFlag(args, u"--json"_s);
    bool hasItem = false;
    const QString item = CliArgs::TakeOption(args, u"--item"_s, &hasItem);
    if (!hasItem || item.trimmed().isEmpty() || args.size() != 1 || args.first().startsWith(u"--"))
        return Usage(ctx, kParseUsage);
    QByteArray bytes;
    QString why;
    if (!TextFile::ReadUserFile(args.first(), &bytes, &why)) {
        ctx.err << "morvask-cli: cannot read " << args.first() << ": " << why << '\n';
        return 2;
    }
    // The scope guard is declared before Run, so it is destroyed after it: the UI and host are
    // removed first, and the fetcher last.
    SavedPage fetcher(PageText(bytes));
    SetPageFetcher(&fetcher);
    const auto restore = qScopeGuard([] { SetPageFetcher(nullptr); });
    Run run(ctx.err);

    Auction a;
    a.SetNumber(item);
    a.SetAuctionSite(1);
    // Its result is reported twice, as the RefreshResult field and as the exit code.
    const bool ok = UpdateAuctionData(a);
    QJsonObject fields = AuctionToJson(a);
    fields.insert(u"RefreshResult"_s, ok);
    if (json) {
        ctx.out << QString::fromUtf8(QJsonDocument(fields).toJson(QJsonDocument::Indented));
    } else {
        // Plain output prints one "key: value" line per field, in the key order of QJsonObject.
        // Strings print as they are, bools as true or false, and every other value through
        // toInteger.
        for (auto it = fields.begin(); it != fields.end(); ++it) {
            const QJsonValue v = it.value();
            const QString text = v.isString() ? v.toString()
                                 : v.isBool() ? (v.toBool() ? u"true"_s : u"false"_s)
                                              : QString::number(v.toInteger());
            ctx.out << it.key() << ": " << text << '\n';
        }
    }
    return ok ? 0 : 1;
}

int RunExport(CliContext& ctx)
{
    QStringList args = ctx.args;
    // --force reaches the export only through Run: CliUi answers any Yes/No question with Yes,
    // which is how the command replaces an existing OUT.
    const bool force = CliArgs::TakeFlag(args, u"--force"_s);
    if (args.size() != 2 || args[0].startsWith(u"--") || args[1].startsWith(u"--"))
        return Usage(ctx, kExportUsage);
    Run run(ctx.err, force);
    Auctions list;
    list.SetSaveOnDiscard(false);
    bool partial = false;
    if (!LoadList(list, args[0], false, ctx.err, &partial))
        return 2;
    // The open auctions file as the window would hold it: the absolute path.
    const QString current = QFileInfo(args[0]).absoluteFilePath();
    // OUT is trimmed and made absolute against the current directory before it is passed on.
    const QString out = QFileInfo(args[1].trimmed()).absoluteFilePath();
    // Any outcome other than Exported, or a partial load, gives exit 1.
    return RunExportCommand(list, out, current) == ExportOutcome::Exported && !partial ? 0 : 1;
}

// The terminal's part of the bulk add: the list is saved where the window would rebuild its grid.
class CliMassAddHost : public MassAddHost
{
public:
    explicit CliMassAddHost(Auctions& list) : m_list(list) {}
    // RebuildGrid may be called more than once. saved keeps the result of the last save, and stays
    // true if it is never called.
    void RebuildGrid() override { saved = m_list.Save(); }
    bool saved = true;

private:
    Auctions& m_list;
};

int RunMassAdd(CliContext& ctx)
{
    QStringList args = ctx.args;
    CliRunOptions options;
    if (!options.Take(args, ctx.err))
        return 2;
    // A --password argument is refused outright with exit 2, before any other option is read.
    if (args.contains(u"--password"_s)) {
        ctx.err << "morvask-cli: a password is never given as an argument; set MORVASK_PASSWORD or type it "
                   "when asked\n";
        return 2;
    }
    struct Choice
    {
        const char16_t* option;
        MassAddSource source;
    };
    QString userId;
    std::optional<MassAddSource> source;
    // The three source options are taken out in turn. A second one found, or one with an empty ID,
    // is a usage error, so exactly one source is chosen; "--seller a --bidder b" stops at
    // --bidder.
    for (const Choice& c :
         {Choice{u"--seller", MassAddSource::Seller}, Choice{u"--bidder", MassAddSource::Bidder},
          Choice{u"--watch-list", MassAddSource::WatchList}}) {
        bool found = false;
        const QString id = CliArgs::TakeOption(args, QString::fromUtf16(c.option), &found);
        if (!found)
            continue;
        if (source || id.trimmed().isEmpty())
            return Usage(ctx, kMassAddUsage);
        source = c.source;
        userId = id.trimmed();
    }
    bool hasLimit = false;
    const QString limitText = CliArgs::TakeOption(args, u"--limit"_s, &hasLimit);
    bool limitOk = !hasLimit;
    // Without --limit the cap is 10000. A given limit must parse as an int above 0, so "--limit 0"
    // or "--limit ten" prints usage.
    const int limit = hasLimit ? limitText.toInt(&limitOk) : 10000;
    if (!source || !limitOk || limit <= 0 || args.size() != 1 || args.first().startsWith(u"--"))
        return Usage(ctx, kMassAddUsage);

    QString password;
    // Only the watch list needs a password; seller and bidder runs pass an empty one.
    if (*source == MassAddSource::WatchList) {
        const std::optional<QString> typed = CliArgs::ReadPassword(ctx.err);
        if (!typed || typed->trimmed().isEmpty()) {
            ctx.err << "morvask-cli: no password (set MORVASK_PASSWORD or run on a terminal)\n";
            return 2;
        }
        password = *typed;
    }

    // Running the command is the user's yes to its question.
    Run run(ctx.err, true);
    SettingsWindow settingsWindow;
    GetSettings(settingsWindow, SiteDefaultAddresses());
    InstallAdultSignIn();
    Auctions list;
    list.SetSaveOnDiscard(false);
    bool partial = false;
    // Here a missing FILE starts as an empty list, later written by the host's save.
    if (!LoadList(list, args.first(), true, ctx.err, &partial))
        return 2;
    CliMassAddHost host(list);
    MassAddEbay command(list, host);
    const MassAddOutcome outcome = command.Run(*source, userId, password, limit);
    // list.Item(number) is dereferenced for each number that Added reports, so those listings must
    // be in the list.
    for (const QString& number : command.Added())
        ctx.out << number << "\tadded\t" << list.Item(number)->Description() << '\n';
    for (const QString& number : command.NotAdded())
        ctx.out << number << "\tnot added\n";
    if (!host.saved)
        ctx.err << "morvask-cli: cannot save " << args.first() << " (see the log)\n";
    // NothingFound counts as success. Added counts only when every listing went in and the save
    // succeeded. Any other outcome, or a partial load, gives exit 1.
    const bool fine = outcome == MassAddOutcome::NothingFound ||
                      (outcome == MassAddOutcome::Added && command.NotAdded().isEmpty() && host.saved);
    return fine && !partial ? 0 : 1;
}

const CliCommand kAdd(u"add"_s, kAddUsage,
                      u"add listings by item number, read from eBay (exit 1: some not added)"_s, RunAdd);
const CliCommand kRefresh(u"refresh"_s, kRefreshUsage,
                          u"refresh all or the given listings and save (exit 1: a refresh failed)"_s,
                          RunRefresh);
const CliCommand kParseItem(u"parse-item"_s, kParseUsage,
                            u"read a listing from a saved item page (exit 1: the refresh failed)"_s,
                            RunParseItem);
const CliCommand kExport(u"export"_s, kExportUsage,
                         u"write the tab-delimited export; --force replaces an existing OUT"_s, RunExport);
const CliCommand kMassAdd(u"mass-add"_s, kMassAddUsage,
                          u"add a seller's or a bidder's listings or a watch list (exit 1: some not added)"_s,
                          RunMassAdd);

} // namespace
