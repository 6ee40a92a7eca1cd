#pragma once

#include <QFileDevice>
#include <QString>

class QFile;

// What the program writes for itself stays with the user who runs it: auctions files (bid passwords), the
// log, page dumps (pages of a signed-in session), the settings file (the scrambled eBay password when no
// keyring answers). Files are readable and writable by their owner only, and folders the program creates
// are open to their owner only.
namespace PrivateFiles {

inline constexpr QFileDevice::Permissions kFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
inline constexpr QFileDevice::Permissions kFolder =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
// What group and other users may do; none of it on a private file.
inline constexpr QFileDevice::Permissions kOthers = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                                    QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                                    QFileDevice::WriteOther | QFileDevice::ExeOther;

// Creates the folder and its missing parents, each one it creates open to its owner only; a folder that
// exists is left as it is. True when the folder exists afterwards.
bool MakeFolder(const QString& path);

// Opens a file for writing (mode must include WriteOnly); a file it creates is owner-only from the start,
// and an existing one that others could read is made owner-only.
bool Open(QFile& file, QIODevice::OpenMode mode);

// Makes an existing file owner-only when others could read or write it. True when it is owner-only now
// (or missing).
bool Restrict(const QString& path);

// Before a library writes the file in its own way (keeping an existing file's permissions): creates the
// folder as MakeFolder does, and the file empty and owner-only when it is missing, else restricts it.
bool Prepare(const QString& path);

} // namespace PrivateFiles
