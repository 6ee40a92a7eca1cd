#pragma once

#include <QString>

// Pages kept in the program folder for inspection when eBay's answer could not be used. Every dump is
// written here: under a file name an item number cannot lead out of the program folder, and readable by
// its owner only, since the pages come from the user's signed-in session.
namespace PageDump {

// Only letters, digits, "-" and "_" of the text; anything else becomes "_".
QString SafeNamePart(const QString& text);
// The program folder + prefix + item number + "_" + the local time in stampFormat + ".htm".
QString PathFor(const QString& prefix, const QString& number, const QString& stampFormat);
// The program folder + prefix + the local time in stampFormat + ".htm".
QString PathFor(const QString& prefix, const QString& stampFormat);

// Creates or replaces the dump with the page and one line break. False when it could not be written.
bool Write(const QString& path, const QString& page);
// Puts an entry in front of the dump's earlier entries (their lines joined without breaks) and ends the
// file with one line break; newest entry first. False when it could not be written.
bool Prepend(const QString& path, const QString& entry);

} // namespace PageDump
