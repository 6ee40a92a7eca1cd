/*
 * Converts between calendar dates and times and a single millisecond count from 1899-12-30. Floor
 * arithmetic lets counts before that point still split into a date and a time of day. The fixed
 * text form is both parsed and printed here.
 */
#include "DateTime.h"

#include <QDateTime>
#include <QRegularExpression>
#include <cmath>

namespace {
const QDate& ZeroDate()
{
    static const QDate zero(1899, 12, 30);
    return zero;
}
} // namespace

DateTime DateTime::FromParts(const QDate& date, const QTime& time)
{
    if (!date.isValid())
        return DateTime();
    // An invalid time reads as midnight, while an invalid date gives the zero value.
    const QTime t = time.isValid() ? time : QTime(0, 0);
    // Example: 1900-01-01 06:00 is 2 days after the zero date, so 2 × 86400000 + 21600000 =
    // 194400000 ms.
    return FromMSecsSinceZero(ZeroDate().daysTo(date) * int64_t(86400000) + t.msecsSinceStartOfDay());
}

DateTime DateTime::FromParts(int year, int month, int day, int hour, int minute, int second, int msec)
{
    return FromParts(QDate(year, month, day), QTime(hour, minute, second, msec));
}

DateTime DateTime::FromDays(double days)
{
    if (!std::isfinite(days))
        return DateTime();
    // Rounds to the nearest millisecond: 1.5 days gives 129600000 ms, which is 1899-12-31 12:00.
    return FromMSecsSinceZero(static_cast<int64_t>(std::llround(days * 86400000.0)));
}

std::optional<DateTime> DateTime::FromText(const QString& text)
{
    static const QRegularExpression re(
        QStringLiteral(R"(^\s*(\d{4})-(\d{1,2})-(\d{1,2})(?:[ T](\d{1,2}):(\d{2})(?::(\d{2}))?)?\s*$)"));
    const auto m = re.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const QDate d(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    if (!d.isValid())
        return std::nullopt;
    QTime t(0, 0);
    if (m.capturedLength(4) > 0) {
        // The pattern takes hour and minutes together; missing seconds read as 0, and a time such
        // as 24:00 or 10:60 fails here.
        t = QTime(m.captured(4).toInt(), m.captured(5).toInt(), m.capturedLength(6) ? m.captured(6).toInt() : 0);
        if (!t.isValid())
            return std::nullopt;
    }
    return FromParts(d, t);
}

DateTime DateTime::FromQDateTime(const QDateTime& dt)
{
    return FromParts(dt.date(), dt.time());
}

QDate DateTime::Date() const
{
    // Floor division so times before the zero point still give the right day.
    int64_t days = m_ms / 86400000;
    // Example: -1 ms divides to 0 with remainder -1, so days becomes -1, giving 1899-12-29.
    if (m_ms % 86400000 < 0)
        --days;
    return ZeroDate().addDays(days);
}

QTime DateTime::Time() const
{
    int64_t rest = m_ms % 86400000;
    // A negative remainder wraps into the previous day: -1 ms gives 23:59:59.999.
    if (rest < 0)
        rest += 86400000;
    return QTime::fromMSecsSinceStartOfDay(static_cast<int>(rest));
}

QDateTime DateTime::ToQDateTime() const
{
    return QDateTime(Date(), Time(), Qt::UTC);
}

QString DateTime::ToText() const
{
    const QDate d = Date();
    const QTime t = Time();
    return QStringLiteral("%1-%2-%3 %4:%5:%6")
        .arg(d.year(), 4, 10, QLatin1Char('0'))
        .arg(d.month(), 2, 10, QLatin1Char('0'))
        .arg(d.day(), 2, 10, QLatin1Char('0'))
        .arg(t.hour(), 2, 10, QLatin1Char('0'))
        .arg(t.minute(), 2, 10, QLatin1Char('0'))
        .arg(t.second(), 2, 10, QLatin1Char('0'));
}
