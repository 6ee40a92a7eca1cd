#pragma once

#include "Scenario.h"
#include "SimCore.h"

#include <optional>

// The answer of the maker's update host for a path, or nullopt when the path is none of its files.
std::optional<SimResponse> UpdateHostAnswer(const SimUpdate& update, const QString& base,
                                            const QString& path);

// The version description file the host serves for its own address base.
QByteArray UpdateIniFile(const SimUpdate& update, const QString& base);

// A short, valid WAV file (a few milliseconds of silence).
QByteArray SilentWave();
