/*
 * Builds the fixed HTML bodies the simulator serves for a missing page, a server error, a redirect
 * and the home page. Each function returns a complete document as a QString and keeps no state.
 */
#include "SimPages.h"
#include "SimText.h"

namespace SimPages {

QString NotFoundPage()
{
    return QStringLiteral(
        "<html><head><title>The page cannot be found</title></head>\n<body>\n"
        "<h2>The page cannot be found</h2>\n"
        "<p>The page you are looking for might have been removed or is temporarily unavailable.</p>\n"
        "<h3>HTTP Error 404</h3>\n<p>File not found.</p>\n</body></html>\n");
}

QString ServerErrorPage()
{
    return QStringLiteral("<html><head><title>Server Error</title></head>\n<body>\n"
                          "<h2>HTTP Error 500</h2>\n<p>Internal server error.</p>\n</body></html>\n");
}

QString RedirectPage(const QString& location)
{
    QString p =
        QStringLiteral("<html><head><title>Object moved</title></head>\n<body>\n<h2>Object moved</h2>\n");
    // An empty location gets a body with no link, so no empty href is written; a given location is
    // HTML-escaped before it goes into the attribute.
    if (!location.isEmpty())
        p += QStringLiteral("<p>This object may be found <a href=\"") + SimText::Html(location) +
             QStringLiteral("\">here</a>.</p>\n");
    else
        p += QStringLiteral("<p>This object has moved.</p>\n");
    p += QStringLiteral("</body></html>\n");
    return p;
}

// The clock shown is ctx.now, in the same date format the item pages use for end times.
QString HomePage(const Context& ctx)
{
    return QStringLiteral("<html><head><title>eBay - The World's Online Marketplace</title></head>\n<body>\n"
                          "<h2>Welcome to the simulated eBay</h2>\n<p>eBay time: ") +
           SimText::ItemDateWithZone(ctx.now) + QStringLiteral("</p>\n</body></html>\n");
}

} // namespace SimPages
