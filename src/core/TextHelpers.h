#pragma once

#include <QString>

// Small text routines shared by the page readers, the bid code and the dialogs.

// Flattens the line breaks of fetched HTML into blanks; a CR without LF is left alone.
QString CleanHTML(const QString& text);

// Non-breaking spaces become blanks and "%40" becomes "@".
QString NormalizePageText(const QString& text);

// The digits and decimal separator of a money text. Every "." in the caller's text is first replaced by the
// locale's decimal separator. With a separator other than "." and exactly two decimals after the last one,
// the earlier separators were grouping marks and are dropped ("1.234,56" gives "1234,56").
QString RemoveNonNumeric(QString& text);

// Form encoding: letters, digits and "-*@_." stay, a blank becomes "+", everything else becomes "%XX" of its
// Windows-1252 code.
QString UrlEncode(const QString& text);

// Key filter of the numeric text boxes: sets keyCode to 0 to swallow the key. Accepts digits, one decimal
// separator (a second one only when the whole selection will be replaced), copy (3), backspace (8), cut (24),
// undo (26) and paste (22) of a number.
void FilterOutNonNumeric(int& keyCode, const QString& text, int selectionLength,
                         const QString& clipboardText);

// The number a text begins with, after leading blanks: an optional sign, digits and one decimal separator
// ("." or the locale's). 0 when the text does not begin with a number ("12 min" gives 12).
double LeadingNumber(const QString& text);

// Whether the whole text, blanks around it allowed, is one plain number (sign, digits, one decimal
// separator of the locale).
bool IsNumericText(const QString& text);

// True when path names an existing regular file.
bool FileExists(const QString& path);
