#pragma once

#include <QString>

// The folder the program keeps its files in (log, auctions files, "Morvask.ini", downloaded sounds, page
// dumps). MORVASK_HOME when set; else the executable's folder when it is a portable copy (writable, and not
// an installed layout with share/morvask beside bin); else the per-user data folder ("Morvask" under the
// user's data home). The per-user folder and a missing MORVASK_HOME are created owner-only on first use; a
// MORVASK_HOME that cannot be made is warned about once (standard error). Always ends with the platform's
// separator.
QString ProgramFolder();
// ProgramFolder() + name.
QString ProgramFile(const QString& name);
// Tests and the demo may point the program folder elsewhere for the rest of the run.
void SetProgramFolder(const QString& folder);

// A file shipped with the program (sounds, help pages; `name` may hold a sub-folder such as "help/x.html"):
// the program folder's copy when there is one, else the one beside the executable, else the installed one
// (share/morvask beside the executable's bin folder, then the system's data folders). When none exists, the
// program folder's path, where a downloaded copy would go.
QString ShippedFile(const QString& name);

namespace ProgramFolders {

// The rule behind ProgramFolder() for a given executable folder, so it can be tried on any layout:
// `home` is MORVASK_HOME, `userData` the per-user data folder. Neither is created here.
QString Choose(const QString& home, const QString& executableFolder, const QString& userData);
// The installed data folder for an executable folder: "../share/morvask" from it, when that exists.
QString InstalledData(const QString& executableFolder);
// The per-user data folder: "Morvask" under the user's data home (XDG_DATA_HOME or ~/.local/share).
QString UserData();

} // namespace ProgramFolders
