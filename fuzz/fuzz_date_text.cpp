// Fuzzes the date-text readers: any text in any of several languages must read as nothing or as a real
// date-time that reads back to itself from the program's own "yyyy-mm-dd hh:mm:ss" form, and the eBay
// rewriting must never throw.
// Run: build with -DMORVASK_FUZZ=ON -DCMAKE_CXX_COMPILER=clang++, then
//   fuzz_date_text -dict=fuzz/date_text.dict -max_len=512 CORPUS_DIR

#include "core/ProgramFolder.h"
#include "timekeeping/DateText.h"

#include <QLocale>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void Fail(const char* what, const QString& detail)
{
    std::fprintf(stderr, "%s\n%s\n", what, detail.toUtf8().constData());
    std::abort();
}

void CheckRead(const QString& text, const std::optional<DateTime>& read, const QLocale& locale)
{
    if (!read)
        return;
    const QDate date = read->Date();
    if (!date.isValid() || date.year() < 100 || date.year() > 9999)
        Fail("a date out of range", text + QStringLiteral(" -> ") + read->ToText());
    const auto again = ReadDateText(read->ToText(), locale);
    if (!again || *again != *read)
        Fail("a date that does not read back", text + QStringLiteral(" -> ") + read->ToText());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::array<QLocale, 6> locales{
        QLocale(QLocale::English, QLocale::UnitedStates), QLocale(QLocale::English, QLocale::UnitedKingdom),
        QLocale(QLocale::German, QLocale::Germany),       QLocale(QLocale::French, QLocale::France),
        QLocale(QLocale::Japanese, QLocale::Japan),       QLocale(QLocale::Arabic, QLocale::Egypt)};
    static const bool once = [] {
        SetProgramFolder(QStringLiteral("/nonexistent-morvask-fuzz"));
        return true;
    }();
    Q_UNUSED(once);
    if (size < 1)
        return 0;

    const QLocale& locale = locales[data[0] % locales.size()];
    QLocale::setDefault(locale);
    const QString text =
        QString::fromUtf8(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));

    CheckRead(text, ReadDateText(text, locale), locale);
    const QString international = InternationalizeDate(text, locale);
    CheckRead(international, ReadDateText(international, locale), locale);
    CheckRead(text, EbayDateToDateTime(text), locale);
    return 0;
}
