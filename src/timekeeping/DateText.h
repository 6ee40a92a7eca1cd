#pragma once

#include "core/DateTime.h"

#include <QLocale>
#include <QString>
#include <optional>

// eBay writes its dates in English: item pages "Feb-09-04 17:30:00", the official time page
// "February 9, 2004 17:30:00". The program reads date texts in the user's language, so an eBay text is first
// rewritten with the user's own month abbreviation and a four-digit year.

// Replaces an English month abbreviation at the start of the text by the user's own (its first three
// letters, or "JUIL" where July would otherwise read as June) and widens a two-digit year after the second
// dash to four digits when the result still reads as a date. A text that starts with no month is logged and
// only has its year widened. Never raises; on an internal error the result is empty.
QString InternationalizeDate(const QString& text, const QLocale& locale = QLocale());

// Reads a date text the way the program's dates are written, in the locale's language:
//   month word, day, year:   "FEB-09-2004 17:30:00", "February 9, 2004 17:30:00", "févr. 9, 2004"
//   day, month word, year:   "9 février 2004 17:30", "09-Feb-04", "9. Februar 2004"
//   numbers:                 "2004-02-09 17:30:00" (year first), else in the locale's short date order
//                            ("2/9/2004 5:30:00 PM" in the US, "09.02.2004" in Germany)
// A month word is known by its first three letters (a longer match decides between months that share them,
// such as the French June and July); a two-digit year below 30 is in 2000s, otherwise in the 1900s.
// The time is optional: "h:mm" or "h:mm:ss", 24-hour or with AM/PM. Anything else, or a date that does not
// exist, gives nullopt.
std::optional<DateTime> ReadDateText(const QString& text, const QLocale& locale = QLocale());

// An eBay date text (optionally ending with its zone word "PST" or "PDT") as an eBay date-time:
// InternationalizeDate, then ReadDateText in the user's language.
std::optional<DateTime> EbayDateToDateTime(const QString& ebayText);
