// Fuzzes the reading of eBay's official time page and the clock synchronisation over it: any page must
// give a time text of at most 50 characters, and a synchronisation that succeeds must set the clock to the
// time the page names (one second on, less the time differential), never crash and never throw.
// Run: build with -DMORVASK_FUZZ=ON -DCMAKE_CXX_COMPILER=clang++, then
//   fuzz_official_time -dict=fuzz/official_time.dict -max_len=2048 CORPUS_DIR

#include "core/Clock.h"
#include "core/ProgramFolder.h"
#include "timekeeping/ClockSync.h"
#include "timekeeping/DateText.h"

#include <QLocale>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void Fail(const char* what, const QString& detail)
{
    std::fprintf(stderr, "%s\n%s\n", what, detail.toUtf8().constData());
    std::abort();
}

class PageHost : public ClockSyncHost
{
public:
    QString page;
    float differential = 0;
    QString ReadTimePage() override { return page; }
    float TimeDifferential() override { return differential; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool once = [] {
        SetProgramFolder(QStringLiteral("/nonexistent-morvask-fuzz"));
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        return true;
    }();
    Q_UNUSED(once);
    if (size < 1)
        return 0;

    // The first byte picks the time differential: whole and half hours from -12 to +13.5.
    PageHost host;
    host.differential = static_cast<float>(static_cast<int>(data[0] % 52) - 24) / 2.0f;
    host.page = QString::fromUtf8(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));

    QString failure;
    const QString text = OfficialTimeText(host.page, &failure);
    if (text.size() > 50)
        Fail("time text longer than 50 characters", text);
    if (!failure.isEmpty() && !text.isEmpty())
        Fail("a failure with a time text", text + u'\n' + failure);

    TestClock clock(DateTime::FromParts(2004, 2, 9, 12, 0, 0));
    const auto expected = ReadDateText(InternationalizeDate(text));
    const bool synchronised = SynchronizeTimeToEbay(host, clock);
    if (synchronised != (!text.isEmpty() && expected.has_value()))
        Fail("synchronisation result does not follow the page", text);
    if (synchronised) {
        const DateTime want = expected->AddMinutes(-static_cast<int64_t>(host.differential * 60)).AddSecs(1);
        if (clock.LocalNow() != want)
            Fail("clock not set to the page's time", clock.LocalNow().ToText() + QStringLiteral(" != ") + want.ToText());
    } else if (clock.OffsetMSecs() != 0) {
        Fail("a failed synchronisation moved the clock", text);
    }
    return 0;
}
