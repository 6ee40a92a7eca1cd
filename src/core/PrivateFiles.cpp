/*
 * Creates folders and files owner-only, and narrows existing files that group or other users can
 * access.
 */
#include "PrivateFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace PrivateFiles {

bool MakeFolder(const QString& path)
{
    const QString absolute = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    if (QFileInfo(absolute).isDir())
        return true;
    const QString parent = QFileInfo(absolute).path();
    // Recursion ends at the root, whose parent path is itself.
    if (parent != absolute && !MakeFolder(parent))
        return false;
    // mkdir with permissions sets them at creation, so no other user can open it in between.
    return QDir().mkdir(absolute, kFolder) || QFileInfo(absolute).isDir();
}

bool Restrict(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return true;
    // A file with no group or other permission bits is left untouched.
    if (!(info.permissions() & kOthers))
        return true;
    return QFile::setPermissions(path, kFile);
}

bool Open(QFile& file, QIODevice::OpenMode mode)
{
    if (!file.open(mode, kFile))
        return false;
    // open applies kFile only to a file it creates, so an existing file is narrowed here.
    if (file.permissions() & kOthers)
        file.setPermissions(kFile);
    return true;
}

bool Prepare(const QString& path)
{
    if (!MakeFolder(QFileInfo(path).path()))
        return false;
    if (QFileInfo::exists(path))
        return Restrict(path);
    QFile file(path);
    // NewOnly fails on a file that appeared meanwhile; that file is then restricted instead.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, kFile))
        return QFileInfo::exists(path) && Restrict(path);
    return true;
}

} // namespace PrivateFiles
