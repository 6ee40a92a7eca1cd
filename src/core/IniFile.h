#pragma once

#include <QByteArray>
#include <QString>

// Values of "Morvask.ini" read the way the system's private-profile service reads them: section and key
// names ignore letter case, the value is trimmed (and loses one pair of enclosing quotes), at most
// kIniValueMax characters come back, and anything missing or unreadable reads as the empty text.
inline constexpr int kIniValueMax = 127;

// The version description file "Morvask.ini" in the program folder.
QString ReadIniValue(const QString& section, const QString& key);
// The same rules for any file (the updater reads its downloaded copy).
QString ReadIniValueFrom(const QString& path, const QString& section, const QString& key);
// The same rules over the bytes of such a file.
QString ReadIniValueFromBytes(QByteArray bytes, const QString& section, const QString& key);

// Sets one value of an INI file the way the system's private-profile writer does: the key's line is
// replaced, a missing key is added at the end of its section, a missing section at the end of the file (which
// is created when missing). Everything else stays as it was. False when the file cannot be written.
bool WriteIniValueTo(const QString& path, const QString& section, const QString& key, const QString& value);
