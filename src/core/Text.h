#pragma once

#include <QHash>
#include <QString>
#include <QStringView>

// Texts of the program: log lines, messages, captions and markers are written once, as
//
//     namespace SomethingText {
//     inline constexpr char16_t kName[] = u"The text as the program shows or logs it";
//     }
//
// in the module that owns them, and turned into a QString where used with Str(kName). Templates name their
// fields in braces ("Opening {file}") and are filled with Fill. Object names, setting keys and other plain
// identifiers stay literals (u"..."_s) where they are used.

inline QString Str(const char16_t* text)
{
    return QString::fromUtf16(text);
}

// Fills {name} fields in one pass, so a value that itself holds braces is left as it is. A field without a
// value stays as written.
QString Fill(QStringView pattern, const QHash<QString, QString>& values);
