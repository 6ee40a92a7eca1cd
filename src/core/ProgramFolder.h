#pragma once

#include <QString>

// The folder the program keeps its files in (log, auctions files, "Morvask.ini", sounds, page dumps):
// the executable's folder, or MORVASK_HOME when set. Always ends with the platform's separator.
QString ProgramFolder();
// ProgramFolder() + name.
QString ProgramFile(const QString& name);
// Tests and the demo may point the program folder elsewhere for the rest of the run.
void SetProgramFolder(const QString& folder);
