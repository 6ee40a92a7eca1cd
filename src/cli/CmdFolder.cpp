#include "CliCommand.h"

#include "core/ProgramFolder.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// Where this copy keeps the log and the auctions files, and where a shipped file is found: for the user
// looking for their files, and for scripts.
int RunFolder(CliContext& ctx)
{
    if (ctx.args.size() > 1 || (!ctx.args.isEmpty() && ctx.args.first().startsWith(u"--"))) {
        ctx.err << "usage: morvask-cli folder [SHIPPED-FILE]\n";
        return 2;
    }
    ctx.out << (ctx.args.isEmpty() ? ProgramFolder() : ShippedFile(ctx.args.first())) << '\n';
    return 0;
}

const CliCommand kFolder(u"folder"_s, u"folder [SHIPPED-FILE]"_s,
                         u"print the program folder, or where a shipped file (alert.wav) is found"_s,
                         RunFolder);

} // namespace
