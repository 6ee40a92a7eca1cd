#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

// Window sizes and positions are stored and reckoned in twips (1/1440 inch): 15 twips per pixel at 96 dots
// per inch, scaled by the logical DPI of the primary screen (96 when there is none).
namespace Twips {

// Twips per pixel as a real number (15.0 at 96 dpi).
double PerPixel();
// Rounded to the nearest whole pixel or twip.
int ToPixels(double twips);
int FromPixels(double pixels);
QSize ToPixels(const QSize& twips);
QSize FromPixels(const QSize& pixels);
QPoint ToPixels(const QPoint& twips);
QPoint FromPixels(const QPoint& pixels);
QRect ToPixels(const QRect& twips);
QRect FromPixels(const QRect& pixels);

// Tests and odd screens: a fixed DPI instead of the screen's; 0 goes back to the screen's.
void SetDpiOverride(double dpi);

} // namespace Twips
