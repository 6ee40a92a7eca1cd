#pragma once

#include "DateTime.h"
#include "Money.h"

#include <QLocale>
#include <QString>

// One implementation of the picture formats the program writes numbers and dates with.
//
// Number pictures: "#" optional digit, "0" required digit, "," (between digit places) grouping, "." decimal
// point; any other character (including the digits 1-9) is a literal kept in place before or after the
// digits. Grouping and decimal marks come from the locale. Values round half away from zero.
// Examples: "$###,###,###,##0.00", "###,###,##0", "#.##", "0000", "10000000000.00".
//
// Date pictures (letters case-insensitive): yyyy yy, mmmm mmm mm m (minutes when after an hour or before a
// second field), nn n (minutes), dddd ddd dd d, hh h, ss s, AMPM/ampm (the locale's designators, 12-hour
// clock), AM/PM am/pm A/P a/p (fixed letters, 12-hour clock). Everything else is literal.
// Examples: "m-d-yy h:mm:ss AMPM", "h:mm:ss ampm", "dddd, mmmm d", "yyyy-mm-dd_hh.mm.ss", "YYYYMMDDHHMMNN".
namespace Formats {

QString FormatMoney(Money value, const QString& picture, const QLocale& locale = QLocale());
QString FormatNumber(double value, const QString& picture, const QLocale& locale = QLocale());
QString FormatNumber(qint64 value, const QString& picture, const QLocale& locale = QLocale());
QString FormatDate(const DateTime& value, const QString& picture, const QLocale& locale = QLocale());

// The locale's short time-of-day format (a Qt format) with the seconds it usually leaves out.
QString TimeFormatWithSeconds(const QLocale& locale = QLocale());

} // namespace Formats
