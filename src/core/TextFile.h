#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The program's text files are single-byte Windows-1252 with CR LF line ends; readers also accept LF.
namespace TextFile {

QString FromWindows1252(const QByteArray& bytes);
// Characters without a Windows-1252 code become "?".
QByteArray ToWindows1252(const QString& text);

// Splits file bytes into lines at CR LF or LF; a final line without an end is kept, an empty tail is not.
QStringList SplitLines(const QByteArray& bytes);
// Lines joined, each ended by CR LF.
QByteArray JoinLines(const QStringList& lines);

// Whole-file helpers; false on any I/O failure.
bool ReadLines(const QString& path, QStringList* lines);
bool AppendLines(const QString& path, const QStringList& lines);

} // namespace TextFile
