/*
 * Converts between pixels and twips by the ratio 1440 / logical DPI. The DPI comes from a test
 * override, else the primary screen, else 96.
 */
#include "Twips.h"

#include <QGuiApplication>
#include <QScreen>

#include <cmath>

namespace {
double g_dpiOverride = 0;

double LogicalDpi()
{
    if (g_dpiOverride > 0)
        return g_dpiOverride;
    // Only a QGuiApplication has screens; under a plain QCoreApplication, with no screen, or with
    // a zero DPI, 96 is used.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            const double dpi = screen->logicalDotsPerInchX();
            if (dpi > 0)
                return dpi;
        }
    }
    return 96.0;
}
} // namespace

namespace Twips {

double PerPixel()
{
    return 1440.0 / LogicalDpi();
}

int ToPixels(double twips)
{
    // Rounds to nearest with halves away from zero: at 96 dpi, 1500 twips is 100 pixels, and 22.5
    // twips (1.5 pixels) is 2 pixels.
    return static_cast<int>(std::lround(twips / PerPixel()));
}

int FromPixels(double pixels)
{
    return static_cast<int>(std::lround(pixels * PerPixel()));
}

QSize ToPixels(const QSize& t)
{
    return {ToPixels(t.width()), ToPixels(t.height())};
}

QSize FromPixels(const QSize& p)
{
    return {FromPixels(p.width()), FromPixels(p.height())};
}

QPoint ToPixels(const QPoint& t)
{
    return {ToPixels(t.x()), ToPixels(t.y())};
}

QPoint FromPixels(const QPoint& p)
{
    return {FromPixels(p.x()), FromPixels(p.y())};
}

QRect ToPixels(const QRect& t)
{
    // Corner and size are converted separately, so the far edges follow the rounded size.
    return {ToPixels(t.topLeft()), ToPixels(t.size())};
}

QRect FromPixels(const QRect& p)
{
    return {FromPixels(p.topLeft()), FromPixels(p.size())};
}

void SetDpiOverride(double dpi)
{
    g_dpiOverride = dpi;
}

} // namespace Twips
