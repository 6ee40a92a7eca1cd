#pragma once

#include <QChar>
#include <QString>

// Stored passwords (settings and auctions files) are kept out of plain sight by a fixed substitution of the
// 94 printable ASCII characters "!".."~". It has no key and is not encryption; it only stops reading at a
// glance. Every build that shares settings or auctions files must keep the same table.
QString Scramble(const QString& text);
QString UnScramble(const QString& text);
// Characters outside "!".."~" pass through unchanged (and are reported in the log, see the .cpp).
QChar ScrambleChar(QChar c);
QChar UnScrambleChar(QChar c);

namespace ScramblerTable {
inline constexpr char16_t kFirst = u'!';
inline constexpr char16_t kLast = u'~';
inline constexpr int kSize = kLast - kFirst + 1;
// The image of "!" + i is kImages[i]. Changing one character here makes every stored password unreadable.
inline constexpr char16_t kImages[kSize + 1] =
    u"p},G;W8k<IwjXsfh07z(UJmb3!FcA\\)\"|/e2~`9a_QTr5uNK+.vO#P^Yd4S$%yLBo:{g6Z1?[xtq]lE'H*DR&=->niMC@V";

constexpr bool IsPermutation()
{
    bool seen[kSize] = {};
    for (int i = 0; i < kSize; ++i) {
        const int k = kImages[i] - kFirst;
        if (k < 0 || k >= kSize || seen[k])
            return false;
        seen[k] = true;
    }
    return kImages[kSize] == 0;
}
static_assert(IsPermutation(), "the scrambler table must map the 94 characters one-to-one onto themselves");
} // namespace ScramblerTable

// Forget how many unscramblable characters were reported this run (tests).
void ResetScrambleReportCount();
