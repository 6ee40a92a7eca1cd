// Fuzzes the reader of "Morvask.ini": any bytes as the file, any section and key, must give a value of at
// most 127 characters on one line, and a UTF-8 mark in front of the file must not change it.
// Run: build with -DMORVASK_FUZZ=ON -DCMAKE_CXX_COMPILER=clang++, then
//   fuzz_ini_file -dict=fuzz/ini_file.dict -max_len=4096 CORPUS_DIR

#include "core/IniFile.h"
#include "core/ProgramFolder.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void Fail(const char* what, const QString& detail)
{
    std::fprintf(stderr, "%s\n%s\n", what, detail.toUtf8().constData());
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool once = [] {
        SetProgramFolder(QStringLiteral("/nonexistent-morvask-fuzz"));
        return true;
    }();
    Q_UNUSED(once);

    const QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    // "SECTION/KEY" up to the first NUL asks for a key of the input's own; otherwise the update keys.
    QString section = QStringLiteral("URLs");
    QString key = QStringLiteral("eBayUSSite");
    QByteArray file = bytes;
    if (const qsizetype nul = bytes.indexOf('\0'); nul >= 0) {
        const QString query = QString::fromUtf8(bytes.left(nul));
        section = query.section(u'/', 0, 0);
        key = query.section(u'/', 1);
        file = bytes.mid(nul + 1);
    }

    const QString value = ReadIniValueFromBytes(file, section, key);
    if (value.size() > kIniValueMax)
        Fail("value longer than the limit", value);
    if (value.contains(u'\n') || value.contains(u'\r'))
        Fail("line break inside a value", value);
    if (!file.startsWith("\xEF\xBB\xBF") &&
        ReadIniValueFromBytes("\xEF\xBB\xBF" + file, section, key) != value)
        Fail("a UTF-8 mark changes the value", value);
    return 0;
}
