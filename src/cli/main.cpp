/*
 * Entry point of the command-line companion. It answers help and --version itself; any other first
 * argument is looked up as a command, whose handler runs with the remaining arguments and the two
 * streams. An unknown command gives exit code 2; otherwise the handler's code is returned after
 * both streams are flushed. The keyring store is installed only while a handler runs.
 */
#include "CliCommand.h"
#include "core/SecretStore.h"
#include "core/Version.h"
#include "keyring/KeyringSecretStore.h"

#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>

namespace {
void PrintHelp(QTextStream& out)
{
    out << "morvask-cli: the command-line companion of Morvask\n\nUsage: morvask-cli COMMAND "
           "[ARGS]\n\nCommands:\n";
    // Usage is padded to 44 characters so the summaries line up; leftJustified does not cut, so a
    // longer usage pushes its summary to the right.
    for (const CliCommand* c : CliCommand::All())
        out << "  " << c->usage.leftJustified(44) << ' ' << c->summary << '\n';
    out << "  " << QStringLiteral("help").leftJustified(44) << " this text\n";
    out << "  " << QStringLiteral("--version").leftJustified(44) << " the program's version\n";
}
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Morvask"));
    QTextStream out(stdout);
    QTextStream err(stderr);
    QStringList args = app.arguments().mid(1);
    if (args.isEmpty() || args.first() == u"help" || args.first() == u"--help" || args.first() == u"-h") {
        PrintHelp(out);
        return 0;
    }
    if (args.first() == u"--version") {
        out << "morvask-cli " << ProgramVersion() << '\n';
        return 0;
    }
    // The name is taken off the list, so the handler sees only its own arguments.
    const QString name = args.takeFirst();
    const CliCommand* cmd = CliCommand::Find(name);
    if (!cmd) {
        err << "morvask-cli: unknown command \"" << name << "\" (try: morvask-cli help)\n";
        return 2;
    }
    // Snipe passwords the auctions file cannot keep exactly are kept in the desktop's keyring.
    KeyringSecretStore keyring;
    SetSecretStore(&keyring);
    CliContext ctx{args, out, err};
    const int rc = cmd->handler(ctx);
    // Cleared before keyring goes out of scope at the end of main, so no store pointer outlives
    // the object.
    SetSecretStore(nullptr);
    out.flush();
    err.flush();
    return rc;
}
