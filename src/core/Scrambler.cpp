#include "Scrambler.h"

#include "Log.h"
#include "MorvaskError.h"

#include <array>

namespace {

// The table lives here, not in the header: moc cannot read its raw characters.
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

using namespace ScramblerTable;

constexpr std::array<char16_t, kSize> MakeInverse()
{
    std::array<char16_t, kSize> inv{};
    for (int i = 0; i < kSize; ++i)
        inv[kImages[i] - kFirst] = static_cast<char16_t>(kFirst + i);
    return inv;
}

constexpr std::array<char16_t, kSize> kInverse = MakeInverse();

// Only the first 20 reports of a run are written, so odd passwords cannot flood the log.
int g_reports = 0;
constexpr int kMaxReports = 20;

const QString kUnaccounted = QStringLiteral("Unaccounted for character: ");
const QString kNotScrambled = QStringLiteral("Character will not be scrambled");
// The character itself belongs to a password, so the log names it only by this placeholder.
const QString kHidden = QStringLiteral("(hidden)");

bool InTable(QChar c)
{
    return c.unicode() >= kFirst && c.unicode() <= kLast;
}

} // namespace

QChar ScrambleChar(QChar c)
{
    if (InTable(c))
        return QChar(kImages[c.unicode() - kFirst]);
    if (g_reports < kMaxReports) {
        ++g_reports;
        const QString context = QStringLiteral("modMain.ScrambleChar");
        LogIt(context, kUnaccounted + kHidden);
        LogIt(context, kNotScrambled + QStringLiteral(" (report ") + QString::number(g_reports) + u')');
    }
    return c;
}

QChar UnScrambleChar(QChar c)
{
    if (InTable(c))
        return QChar(kInverse[c.unicode() - kFirst]);
    const QString context = QStringLiteral("modMain.UnScrambleChar");
    LogIt(context, kUnaccounted + kHidden);
    LogIt(context, kNotScrambled);
    return c;
}

QString Scramble(const QString& text)
{
    try {
        QString out = text;
        for (QChar& c : out)
            c = ScrambleChar(c);
        return out;
    } catch (const std::exception& e) {
        LogError(QStringLiteral("modMain.Scramble"), e);
        return QString();
    }
}

QString UnScramble(const QString& text)
{
    try {
        QString out = text;
        for (QChar& c : out)
            c = UnScrambleChar(c);
        return out;
    } catch (const std::exception& e) {
        LogError(QStringLiteral("modMain.UnScramble"), e);
        return QString();
    }
}

void ResetScrambleReportCount()
{
    g_reports = 0;
}
