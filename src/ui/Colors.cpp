#include "Colors.h"

#include <QGuiApplication>
#include <QPalette>

namespace {

// The classic system colour indices the program names, mapped to the palette roles that play their part.
QColor SystemColor(quint32 index)
{
    const QPalette palette = qobject_cast<QGuiApplication*>(QCoreApplication::instance())
                                 ? QGuiApplication::palette()
                                 : QPalette();
    switch (index) {
    case 5: // window background
        return palette.color(QPalette::Base);
    case 8: // window text
        return palette.color(QPalette::Text);
    case 12: // application workspace: a mid grey
        return QColor(0xAB, 0xAB, 0xAB);
    case 15: // button face
        return palette.color(QPalette::Button);
    case 16: // button shadow
        return palette.color(QPalette::Dark);
    default:
        return palette.color(QPalette::WindowText);
    }
}

} // namespace

namespace Colors {

QColor FromBgr(quint32 value)
{
    if (value & 0x80000000u)
        return SystemColor(value & 0xFFu);
    return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}

quint32 ToBgr(const QColor& color)
{
    const QColor c = color.toRgb();
    return quint32(c.red()) | (quint32(c.green()) << 8) | (quint32(c.blue()) << 16);
}

} // namespace Colors
