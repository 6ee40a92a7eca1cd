#pragma once

#include <QColor>
#include <QtGlobal>

// Colours are stored as 32-bit 0x00BBGGRR values. A value with the top bit set names a system colour by its
// index in the low byte (0x8000000C, the application workspace, for one); it maps to the palette's nearest
// role.
namespace Colors {

inline constexpr quint32 kWhite = 0xFFFFFF;
inline constexpr quint32 kBlack = 0x000000;
inline constexpr quint32 kBlue = 0xFF0000;
inline constexpr quint32 kRed = 0x0000FF;
inline constexpr quint32 kAppWorkspace = 0x8000000C;

QColor FromBgr(quint32 value);
// The 0x00BBGGRR form of a colour (alpha dropped).
quint32 ToBgr(const QColor& color);

} // namespace Colors
