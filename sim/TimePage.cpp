/*
 * Builds the HTML of the official-time page: the shown time in the long weekday-and-month form
 * plus a zone word, placed in one of two page layouts.
 */
#include "SimPages.h"
#include "SimText.h"

namespace SimPages {

QString TimePage(const DateTime& shown, SimTimePage::Form form, SimTimePage::Zone zone)
{
    QString word;
    switch (zone) {
    case SimTimePage::Zone::PDT:
        word = QStringLiteral("PDT");
        break;
    case SimTimePage::Zone::PST:
        word = QStringLiteral("PST");
        break;
    // Auto takes the word from the shown time itself, so the word matches the time even when an
    // offset moves it across a switch date.
    case SimTimePage::Zone::Auto:
        word = SimText::PacificZoneWord(shown);
        break;
    }
    const QString when = SimText::TimePageDate(shown) + QLatin1Char(' ') + word;
    QString p = QStringLiteral("<html><head><title>eBay Official Time</title></head>\n<body>\n"
                               "<table width=\"100%\"><tr><td><font size=\"4\"><b>eBay Official "
                               "Time</b></font></td></tr></table>\n");
    // AtTheTone adds a note paragraph after the time; Official wraps the time in a table.
    if (form == SimTimePage::Form::AtTheTone)
        p += QStringLiteral("<p><font size=\"3\">At the tone, the time will be... <b>") + when +
             QStringLiteral("</b></font></p>\n<p><font size=\"2\">eBay time is Pacific time.</font></p>\n");
    else
        p += QStringLiteral("<table><tr><td><font size=\"3\"><p>The official eBay Time is now:</p><p><b>") +
             when + QStringLiteral("</b></p></font></td></tr></table>\n");
    p += QStringLiteral("</body></html>\n");
    return p;
}

} // namespace SimPages
