#pragma once

#include <QDate>
#include <QString>
#include <QTime>
#include <compare>
#include <cstdint>
#include <optional>

// A wall-clock date and time with no time zone attached. eBay time and local time are both held this way
// and never pass through the system time zone, so a daylight-saving gap cannot shift them.
// Held as milliseconds since the zero point 1899-12-30 00:00:00 (the zero value).
class DateTime
{
public:
    constexpr DateTime() = default;
    static DateTime FromParts(const QDate& date, const QTime& time = QTime(0, 0));
    static DateTime FromParts(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
                              int msec = 0);
    static constexpr DateTime FromMSecsSinceZero(int64_t ms) { DateTime d; d.m_ms = ms; return d; }
    // Day count from the zero point with the time of day as fraction.
    static DateTime FromDays(double days);

    // "yyyy-mm-dd hh:mm:ss" (also without seconds, or the date alone); nullopt when not a real date-time.
    static std::optional<DateTime> FromText(const QString& text);
    // Reads the naive wall-clock part of a QDateTime, ignoring its zone.
    static DateTime FromQDateTime(const QDateTime& dt);

    QDate Date() const;
    QTime Time() const;
    QDateTime ToQDateTime() const; // with Qt::LocalTime spec ignored: use for formatting only via Qt::UTC
    int Year() const { return Date().year(); }
    int Month() const { return Date().month(); }
    int Day() const { return Date().day(); }
    int Hour() const { return Time().hour(); }
    int Minute() const { return Time().minute(); }
    int Second() const { return Time().second(); }
    int DayOfWeek() const { return Date().dayOfWeek(); } // 1 = Monday .. 7 = Sunday

    bool IsZero() const { return m_ms == 0; }
    constexpr int64_t MSecsSinceZero() const { return m_ms; }
    double ToDays() const { return static_cast<double>(m_ms) / 86400000.0; }

    // "yyyy-mm-dd hh:mm:ss"
    QString ToText() const;

    DateTime AddMSecs(int64_t ms) const { return FromMSecsSinceZero(m_ms + ms); }
    DateTime AddSecs(int64_t s) const { return AddMSecs(s * 1000); }
    DateTime AddMinutes(int64_t m) const { return AddSecs(m * 60); }
    DateTime AddHours(double h) const { return AddMSecs(static_cast<int64_t>(h * 3600000.0)); }
    DateTime AddDays(int64_t d) const { return AddSecs(d * 86400); }
    int64_t MSecsTo(const DateTime& other) const { return other.m_ms - m_ms; }
    // Whole seconds to other, truncated toward zero.
    int64_t SecsTo(const DateTime& other) const { return (other.m_ms - m_ms) / 1000; }

    constexpr auto operator<=>(const DateTime&) const = default;

private:
    int64_t m_ms = 0;
};
