/*
 * Implements the "snipe" command, which stores a pending bid on one listing of an auctions file.
 * Every argument is checked first: item, a positive amount, the user, exactly one of --at or
 * --before, an optional quantity and an optional group. Only then is the password read, from
 * MORVASK_PASSWORD or the terminal. Next the command installs hooks that send status text to
 * standard error and leave the program's caption and last file alone, and it loads the settings.
 * Finally it hands a FileChanges::Snipe change to RunFileChange, and a scope guard removes both
 * hooks on every return.
 */
#include "CliCommand.h"

#include "bidding/BidEntry.h"
#include "bidding/SnipeGroup.h"

#include "core/Auctions.h"
#include "core/Text.h"
#include "core/AuctionsFileLock.h"
#include "core/BidStatus.h"
#include "core/Clock.h"
#include "core/Settings.h"
#include "core/UiHooks.h"
#include "engine/FileChanges.h"
#include "web/ItemRefresh.h"
#include "web/SignIn.h"
#include "web/Sites.h"

#include <QScopeGuard>

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr char16_t kContext[] = u"frmBidEntry.cmdOK_Click";

// The companion leaves the program's remembered file and window caption alone.
class QuietHost : public AuctionsFileHost
{
public:
    void SetCaption(const QString&) override {}
    void RecordLastFile(const QString&, bool) override {}
};

// Settings are read as at start-up, without the start-up clock synchronisation.
class QuietSettingsWindow : public SettingsWindow
{
};

// Routes status text alone to the error stream and drops empty texts; every other UiHooks member
// keeps the base behaviour.
class ErrUi : public UiHooks
{
public:
    explicit ErrUi(QTextStream& err) : m_err(err) {}
    void SetStatusText(const QString& text) override
    {
        if (!text.isEmpty())
            m_err << text << '\n';
    }

private:
    QTextStream& m_err;
};

// Returns 2, the usage exit code, so a caller can return its result directly.
int Usage(QTextStream& err)
{
    err << "usage: morvask-cli snipe FILE ITEM --amount X --user ID (--at \"yyyy-mm-dd hh:mm:ss\" | --before "
           "SECONDS) [--quantity N] [--group NAME[:N]] [--source pages|api] "
        << CliRunOptions::Usage() << "\n"
           "  --at is eBay time (US Pacific); --before counts back from the listing's end.\n"
           "  --group puts the listing in a snipe group: once N of its listings are won (1 without :N),\n"
           "  the group's other pending bids are cancelled.\n"
           "  The password comes from MORVASK_PASSWORD or is asked for.\n";
    return 2;
}

int Snipe(CliContext& ctx)
{
    QStringList args = ctx.args;
    // Checked before any option is taken, so "--password" is refused with its own message instead
    // of falling through as a stray argument or a usage error.
    if (args.contains(u"--password"_s)) {
        ctx.err << "morvask-cli: a password is never given as an argument; set MORVASK_PASSWORD or type it "
                   "when asked\n";
        return 2;
    }
    CliRunOptions options;
    // Take removes the run options it knows from args and prints its own error when one of them is
    // wrong.
    if (!options.Take(args, ctx.err))
        return 2;
    bool hasAmount = false, hasUser = false, hasAt = false, hasBefore = false, hasQuantity = false,
         hasGroup = false;
    const QString amountText = CliArgs::TakeOption(args, u"--amount"_s, &hasAmount);
    const QString user = CliArgs::TakeOption(args, u"--user"_s, &hasUser).trimmed();
    const QString atText = CliArgs::TakeOption(args, u"--at"_s, &hasAt);
    const QString beforeText = CliArgs::TakeOption(args, u"--before"_s, &hasBefore);
    const QString quantityText = CliArgs::TakeOption(args, u"--quantity"_s, &hasQuantity);
    const QString groupText = CliArgs::TakeOption(args, u"--group"_s, &hasGroup);
    CliSourceOption source;
    if (!source.Take(args, ctx.err))
        return 2;
    // All options have been taken by now, so exactly FILE and ITEM must remain; hasAt == hasBefore
    // rejects both giving --at and --before and giving neither of them.
    if (args.size() != 2 || args.first().startsWith(u"--") || args.last().startsWith(u"--") || !hasAmount ||
        !hasUser || user.isEmpty() || hasAt == hasBefore)
        return Usage(ctx.err);
    const QString path = args.at(0);
    const QString item = args.at(1).trimmed();

    const std::optional<Money> amount = Money::Parse(amountText.trimmed(), u"."_s);
    // Parsed with "." as the decimal separator and required to be above an empty Money: "12.50"
    // passes, while "0" and "-3" fail.
    if (!amount || !(Money() < *amount)) {
        ctx.err << "morvask-cli: the amount must be a positive number such as 12.50\n";
        return 2;
    }
    bool ok = true;
    // Without --quantity the quantity is 1; with it, 1 to 9999 is accepted, so "0", "abc" and
    // "10000" all fail.
    const int quantity = hasQuantity ? quantityText.trimmed().toInt(&ok) : 1;
    if (!ok || quantity < 1 || quantity > 9999) {
        ctx.err << "morvask-cli: the quantity must be a whole number above 0\n";
        return 2;
    }
    std::optional<DateTime> at;
    double before = 0;
    if (hasAt) {
        at = DateTime::FromText(atText.trimmed());
        if (!at) {
            ctx.err << "morvask-cli: --at takes \"yyyy-mm-dd hh:mm:ss\" in eBay time\n";
            return 2;
        }
    } else {
        before = beforeText.trimmed().toDouble(&ok);
        // The negated comparison also refuses NaN; the upper bound of 1e7 seconds is a little
        // under 116 days.
        if (!ok || !(before > 0) || before > 1e7) {
            ctx.err << "morvask-cli: --before takes a number of seconds above 0\n";
            return 2;
        }
    }
    QString groupError;
    // Parsed even when --group is absent, but only to validate it: the raw groupText is what goes
    // into the change. When the parser leaves groupError empty, the generic message is printed
    // instead.
    const std::optional<BidGroup> group = SnipeGroup::ParseInput(groupText, &groupError);
    if (hasGroup && !group) {
        ctx.err << "morvask-cli: "
                << (groupError.isEmpty()
                        ? u"--group takes a name of up to 20 characters, with :N for a count"_s
                        : groupError)
                << '\n';
        return 2;
    }
    // Read only after every argument has passed, so a usage mistake never triggers a password
    // prompt.
    const std::optional<QString> password = CliArgs::ReadPassword(ctx.err);
    if (!password || password->trimmed().isEmpty()) {
        ctx.err << "morvask-cli: no password (set MORVASK_PASSWORD or run on a terminal)\n";
        return 2;
    }

    ErrUi ui(ctx.err);
    SetUi(&ui);
    QuietHost host;
    SetAuctionsHost(&host);
    // The guard is declared after ui and host, so it runs before they are destroyed and no hook is
    // left pointing at a dead object, on every return path, including an exception.
    const auto restore = qScopeGuard([] {
        SetUi(nullptr);
        SetAuctionsHost(nullptr);
    });
    QuietSettingsWindow settingsWindow;
    GetSettings(settingsWindow, SiteDefaultAddresses());
    InstallAdultSignIn();

    // Made here when the file can be locked; else by the program that holds it (the window, a watch).
    return RunFileChange(ctx, path,
                         FileChanges::Snipe(item, amount->ToPlainText().replace(u',', u'.'), quantity, user, *password,
                                            hasAt ? atText.trimmed() : QString(), before,
                                            hasGroup ? groupText : QString()),
                         FileChangeOptions{true, 1});
}

const CliCommand
    kSnipe(u"snipe"_s,
           u"snipe FILE ITEM --amount X --user ID (--at TIME | --before SECONDS) [--group NAME[:N]]"_s,
           u"store a pending bid (a snipe) on a listing of an auctions file"_s, Snipe);

} // namespace
