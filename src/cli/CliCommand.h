#pragma once

#include <QString>
#include <QStringList>
#include <QTextStream>
#include <functional>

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
} // namespace CliArgs
