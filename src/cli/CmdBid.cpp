/*
 * Implements the "bid" command. It removes the run options and the amount, user and quantity, and
 * checks that exactly FILE and ITEM remain. It validates the amount, the quantity and the file,
 * then takes the password from the environment or from standard input. For the rest of the run it
 * installs a host that leaves the remembered last file alone and a UI that writes status text to
 * the error stream. It hands a Bid change to RunFileChange, which places the bid itself or through
 * the program holding the file.
 */
#include "CliCommand.h"

#include "bidding/BidEntry.h"
#include "bidding/BidPlacement.h"
#include "core/Auctions.h"
#include "core/AuctionsFileLock.h"
#include "core/Money.h"
#include "core/UiHooks.h"
#include "engine/FileChanges.h"
#include "web/SignIn.h"

#include <QFileInfo>
#include <QScopeGuard>

#include <cstdio>
#include <termios.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// Bidding from the command line must not change the program's remembered last file.
class QuietHost : public AuctionsFileHost
{
public:
    // Empty overrides leave the caption and the remembered last file unchanged.
    void SetCaption(const QString&) override {}
    void RecordLastFile(const QString&, bool) override {}
};

// Progress in the status bar goes to the error stream.
class CliUi : public UiHooks
{
public:
    explicit CliUi(QTextStream& err) : m_err(err) {}
    void SetStatusText(const QString& text) override
    {
        // Empty status texts are skipped. Flushing every time makes progress visible at once.
        if (!text.isEmpty())
            m_err << text << '\n';
        m_err.flush();
    }

private:
    QTextStream& m_err;
};

// One line from standard input, without echo when it is a terminal. Never taken from the arguments, where
// every user of the machine could read it.
bool ReadPassword(const QString& userId, QTextStream& err, QString* password)
{
    // When input is not a terminal there is no prompt and echo is left alone, so a piped password
    // works. Returning before the guard exists leaves the terminal unchanged.
    const bool terminal = isatty(STDIN_FILENO);
    termios saved{};
    if (terminal) {
        err << "eBay password for " << userId << ": ";
        err.flush();
        if (tcgetattr(STDIN_FILENO, &saved) != 0)
            return false;
        termios quiet = saved;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        if (tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet) != 0)
            return false;
    }
    // The guard also prints the newline that the unechoed Enter did not show.
    const auto restore = qScopeGuard([&] {
        if (terminal) {
            tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
            err << '\n';
            err.flush();
        }
    });
    QByteArray line;
    for (int c = std::getchar(); c != EOF && c != '\n'; c = std::getchar())
        line += char(c);
    // Removes the carriage return of CRLF input. An empty line makes the function return false.
    if (line.endsWith('\r'))
        line.chop(1);
    *password = QString::fromLocal8Bit(line);
    return !password->isEmpty();
}

// kUsage is defined before kBid in this file, so it is initialised before kBid's constructor
// copies it.
const QString kUsage = u"bid FILE ITEM --amount X --user ID [--quantity N] "_s + CliRunOptions::Usage();

int RunBid(CliContext& ctx)
{
    const QString usage = u"usage: morvask-cli "_s + kUsage +
                          u"\n  the password comes from MORVASK_PASSWORD or is asked for on the terminal\n"_s;
    QStringList args = ctx.args;
    CliRunOptions options;
    // The run options come out first, so the remaining arguments can be checked as positional.
    if (!options.Take(args, ctx.err))
        return 2;
    bool hasAmount = false, hasUser = false, hasQuantity = false;
    const QString amountText = CliArgs::TakeOption(args, u"--amount"_s, &hasAmount);
    const QString userId = CliArgs::TakeOption(args, u"--user"_s, &hasUser).trimmed();
    const QString quantityText = CliArgs::TakeOption(args, u"--quantity"_s, &hasQuantity);
    // An explicit refusal, instead of letting "--password" fall into the usage message.
    if (args.contains(u"--password"_s)) {
        ctx.err << "morvask-cli: a password is never given as an argument; set MORVASK_PASSWORD or type it "
                   "when asked\n";
        return 2;
    }
    // Unknown options stay in args and make the count wrong. Example: "f 12 --amount 5 --user u
    // --x" leaves three arguments, so the usage is printed.
    if (args.size() != 2 || args[0].startsWith(u"--") || args[1].startsWith(u"--") || !hasAmount ||
        !hasUser || userId.isEmpty()) {
        ctx.err << usage;
        return 2;
    }
    // "." is the decimal separator. A zero or negative amount is rejected.
    const std::optional<Money> amount = Money::Parse(amountText, u"."_s);
    if (!amount || *amount <= Money()) {
        ctx.err << "morvask-cli: not an amount: " << amountText << '\n';
        return 2;
    }
    bool quantityOk = true;
    // The quantity defaults to 1 and is limited to 1 through 32767.
    const int quantity = hasQuantity ? quantityText.toInt(&quantityOk) : 1;
    if (!quantityOk || quantity < 1 || quantity > 32767) {
        ctx.err << "morvask-cli: not a quantity: " << quantityText << '\n';
        return 2;
    }
    const QString path = args[0];
    const QString item = args[1].trimmed();
    // A missing file is an error here, in line with FileChangeOptions{false, 2} below.
    if (!QFileInfo::exists(path)) {
        ctx.err << "morvask-cli: no such auctions file: " << path << '\n';
        return 2;
    }

    // An empty MORVASK_PASSWORD counts as unset here, unlike in CliArgs::ReadPassword.
    QString password = qEnvironmentVariable("MORVASK_PASSWORD");
    if (password.isEmpty() && !ReadPassword(userId, ctx.err, &password)) {
        ctx.err << "morvask-cli: no password given\n";
        return 2;
    }

    QuietHost host;
    SetAuctionsHost(&host);
    // The guards reset the host and the UI on every return path.
    const auto restoreHost = qScopeGuard([] { SetAuctionsHost(nullptr); });
    CliUi ui(ctx.err);
    SetUi(&ui);
    const auto restoreUi = qScopeGuard([] { SetUi(nullptr); });
    InstallAdultSignIn();

    // Placed here when the file can be locked; else by the program that holds it (the window, a watch).
    return RunFileChange(ctx, path,
                         FileChanges::Bid(item, amount->ToPlainText().replace(u',', u'.'), quantity, userId,
                                          password),
                         FileChangeOptions{false, 2});
}

// Registers "bid" when the program's statics are initialised.
const CliCommand kBid(u"bid"_s, kUsage, u"place a bid now (exit 0: placed; 1: not placed or not confirmed)"_s,
                      RunBid);

} // namespace
