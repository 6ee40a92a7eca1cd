#pragma once

#include <QString>

#include <optional>

// The program's version, "major.minor.revision", as the caption, the splash, the log, the About box, the
// update check and every program's --version show it.
QString ProgramVersion();

// The number a version "major.minor.revision" compares as: the major number's digits, then the minor and
// the revision as four digits each (3.2.15 is 300020015). nullopt unless the text has exactly three parts
// of digits.
std::optional<qint64> VersionNumber(const QString& text);

// The environment variable in which Morvask tells the updater it starts which version it replaces.
inline constexpr char kRunningVersionVariable[] = "MORVASK_RUNNING_VERSION";
