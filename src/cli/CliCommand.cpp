#include "CliCommand.h"

#include <map>

namespace {
std::map<QString, const CliCommand*>& Registry()
{
    static std::map<QString, const CliCommand*> r;
    return r;
}
} // namespace

CliCommand::CliCommand(QString n, QString u, QString s, Handler h)
    : name(std::move(n)), usage(std::move(u)), summary(std::move(s)), handler(std::move(h))
{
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
    for (const auto& [name, cmd] : Registry())
        all << cmd;
    return all;
}

namespace CliArgs {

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
    return args.removeAll(name) > 0;
}

} // namespace CliArgs
