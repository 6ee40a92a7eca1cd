#pragma once

#include <QString>

// The program's version, "major.minor.revision", as the caption, the splash, the log, the About box, the
// update check and every program's --version show it.
QString ProgramVersion();
