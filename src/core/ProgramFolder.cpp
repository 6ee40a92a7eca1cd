#include "ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QStandardPaths>

#include <mutex>

namespace {
QString g_override;

QString WithSeparator(QString folder)
{
    folder = QDir::toNativeSeparators(folder);
    if (!folder.endsWith(QDir::separator()))
        folder += QDir::separator();
    return folder;
}

QString ExecutableFolder()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    return QDir::currentPath();
}

// The program folder holds the user's eBay password and bids: a folder made for it is its owner's only.
// False when the folder does not exist and cannot be made.
bool EnsureOwnerOnlyFolder(const QString& folder)
{
    // The log may be written from the transport's worker thread as well.
    static QMutex mutex;
    const QMutexLocker lock(&mutex);
    static QString made;
    if (made == folder)
        return true;
    const QDir dir(folder);
    if (!dir.exists()) {
        const QFileInfo info(dir.absolutePath());
        QDir().mkpath(info.absolutePath());
        QDir().mkdir(dir.absolutePath(),
                     QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    if (!dir.exists())
        return false;
    made = folder;
    return true;
}
} // namespace

namespace ProgramFolders {

QString InstalledData(const QString& executableFolder)
{
    const QString data = QDir(executableFolder).absoluteFilePath(QStringLiteral("../share/morvask"));
    return QFileInfo(data).isDir() ? QDir::cleanPath(data) : QString();
}

QString UserData()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
        .absoluteFilePath(QStringLiteral("Morvask"));
}

QString Choose(const QString& home, const QString& executableFolder, const QString& userData)
{
    if (!home.isEmpty())
        return WithSeparator(home);
    // An installed copy keeps the user's files apart from the program's, even where it could write (root,
    // or a prefix in the user's home).
    const bool portable =
        QFileInfo(executableFolder).isWritable() && InstalledData(executableFolder).isEmpty();
    return WithSeparator(portable ? executableFolder : userData);
}

} // namespace ProgramFolders

QString ProgramFolder()
{
    if (!g_override.isEmpty())
        return g_override;
    const QString home = qEnvironmentVariable("MORVASK_HOME");
    const QString exe = ExecutableFolder();
    const QString userData = home.isEmpty() ? ProgramFolders::UserData() : QString();
    const QString folder = ProgramFolders::Choose(home, exe, userData);
    if (home.isEmpty() && folder == WithSeparator(userData))
        EnsureOwnerOnlyFolder(userData);
    if (!home.isEmpty() && !EnsureOwnerOnlyFolder(home)) {
        // Without its folder the program writes no log and no page dump: that is said once, not left silent.
        static std::once_flag told;
        std::call_once(told, [&home] {
            qWarning("morvask: the program folder %s (MORVASK_HOME) does not exist and cannot be made; no log "
                     "or page dump is written",
                     qUtf8Printable(QDir::toNativeSeparators(home)));
        });
    }
    return folder;
}

QString ProgramFile(const QString& name)
{
    return ProgramFolder() + name;
}

void SetProgramFolder(const QString& folder)
{
    g_override = folder.isEmpty() ? QString() : WithSeparator(folder);
}

QString ShippedFile(const QString& name)
{
    const QString own = ProgramFile(name);
    if (QFileInfo::exists(own))
        return own;
    // A copy whose program folder is elsewhere (MORVASK_HOME) still has its files beside it.
    const QString beside = QDir(ExecutableFolder()).filePath(name);
    if (QFileInfo::exists(beside))
        return QDir::toNativeSeparators(beside);
    const QString installed = ProgramFolders::InstalledData(ExecutableFolder());
    if (!installed.isEmpty()) {
        const QString path = QDir(installed).filePath(name);
        if (QFileInfo::exists(path))
            return QDir::toNativeSeparators(path);
    }
    const QString system =
        QStandardPaths::locate(QStandardPaths::GenericDataLocation, QStringLiteral("morvask/") + name);
    if (!system.isEmpty())
        return QDir::toNativeSeparators(system);
    return own;
}
