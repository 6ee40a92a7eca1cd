#include "CliCommand.h"

#include "core/Auctions.h"
#include "core/UiHooks.h"
#include "engine/FileChanges.h"

#include <QScopeGuard>

using namespace Qt::Literals::StringLiterals;

namespace {

// The companion leaves the program's remembered file and window caption alone.
class QuietHost : public AuctionsFileHost
{
public:
    void SetCaption(const QString&) override {}
    void RecordLastFile(const QString&, bool) override {}
};

int Cancel(CliContext& ctx)
{
    QStringList args = ctx.args;
    CliRunOptions options;
    if (!options.Take(args, ctx.err))
        return 2;
    if (args.size() != 2 || args[0].startsWith(u"--") || args[1].startsWith(u"--")) {
        ctx.err << "usage: morvask-cli cancel FILE ITEM " << CliRunOptions::Usage()
                << "\n  Removes the pending bid (snipe) of the listing.\n";
        return 2;
    }
    QuietHost host;
    SetAuctionsHost(&host);
    const auto restore = qScopeGuard([] { SetAuctionsHost(nullptr); });
    // Cancelled here when the file can be locked; else by the program that holds it (the window, a watch).
    return RunFileChange(ctx, args[0], FileChanges::Cancel(args[1].trimmed()), FileChangeOptions{false, 2});
}

const CliCommand kCancel(u"cancel"_s, u"cancel FILE ITEM"_s, u"remove the pending bid (snipe) of a listing"_s,
                         Cancel);

} // namespace
