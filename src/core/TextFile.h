#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The program's text files are single-byte Windows-1252 with CR LF line ends; readers also accept LF and a
// lone CR (a file passed through an old Mac tool).
namespace TextFile {

QString FromWindows1252(const QByteArray& bytes);
// Characters without a Windows-1252 code become "?".
QByteArray ToWindows1252(const QString& text);

// Splits file bytes into lines at CR LF, LF or CR; a final line without an end is kept, an empty tail is not.
QStringList SplitLines(const QByteArray& bytes);
// Lines joined, each ended by CR LF.
QByteArray JoinLines(const QStringList& lines);

// Whole-file helpers; false on any I/O failure.
bool ReadLines(const QString& path, QStringList* lines);
bool AppendLines(const QString& path, const QStringList& lines);

// Reads a file the user named, refusing what is not a regular file (a pipe would block, a device never
// end) and anything above limit bytes, which the error names. False with the reason in *error.
inline constexpr qint64 kUserFileLimit = 32 * 1024 * 1024;
bool ReadUserFile(const QString& path, QByteArray* bytes, QString* error, qint64 limit = kUserFileLimit);

} // namespace TextFile
