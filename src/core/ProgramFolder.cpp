#include "ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>

namespace {
QString g_override;

QString WithSeparator(QString folder)
{
    folder = QDir::toNativeSeparators(folder);
    if (!folder.endsWith(QDir::separator()))
        folder += QDir::separator();
    return folder;
}
} // namespace

QString ProgramFolder()
{
    if (!g_override.isEmpty())
        return g_override;
    const QString env = qEnvironmentVariable("MORVASK_HOME");
    if (!env.isEmpty())
        return WithSeparator(env);
    if (QCoreApplication::instance())
        return WithSeparator(QCoreApplication::applicationDirPath());
    return WithSeparator(QDir::currentPath());
}

QString ProgramFile(const QString& name)
{
    return ProgramFolder() + name;
}

void SetProgramFolder(const QString& folder)
{
    g_override = folder.isEmpty() ? QString() : WithSeparator(folder);
}
