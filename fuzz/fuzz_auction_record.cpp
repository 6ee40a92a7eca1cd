// Fuzzes the auctions file reader: any bytes, read as a file, must give records that write back to one
// 1064-character line and read again to the same record, without crashing, hanging or growing.
// Run: build with -DMORVASK_FUZZ=ON -DCMAKE_CXX_COMPILER=clang++, then
//   fuzz_auction_record -dict=fuzz/auction_record.dict -max_len=8192 CORPUS_DIR tests/data/auctions

#include "core/AuctionRecord.h"
#include "core/Auctions.h"
#include "core/MorvaskError.h"
#include "core/ProgramFolder.h"
#include "core/TextFile.h"

#include <QBuffer>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void Fail(const char* what, const QString& record)
{
    std::fprintf(stderr, "%s\n%s\n", what, record.toUtf8().constData());
    std::abort();
}

void CheckRecord(const QString& line, const QString& separator, Auctions& list)
{
    if (line.size() > AuctionRecord::kLength)
        Fail("line longer than a record", line);
    Auction first;
    try {
        first = DecodeAuctionRecord(line, separator);
    } catch (const MorvaskError&) {
        return; // an unreadable record is skipped by Load
    }
    const QString written = EncodeAuctionRecord(first, separator);
    if (written.size() != AuctionRecord::kLength)
        Fail("record of the wrong length", written);
    if (written.contains(u'\n') || written.contains(u'\r'))
        Fail("line break inside a record", written);
    if (TextFile::FromWindows1252(TextFile::ToWindows1252(written)) != written)
        Fail("record does not survive the code page", written);
    Auction second;
    try {
        second = DecodeAuctionRecord(written, separator);
    } catch (const MorvaskError& e) {
        Fail("a written record does not read", written + u'\n' + e.Description());
    }
    if (EncodeAuctionRecord(second, separator) != written)
        Fail("a written record reads back differently", written);
    try {
        list.AddLoaded(second);
    } catch (const MorvaskError& e) {
        if (e.Number() != 457)
            Fail("unexpected error from the list", e.Description());
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Logging goes nowhere: a folder that does not exist makes every log write fail at once.
    static const bool once = [] {
        SetProgramFolder(QStringLiteral("/nonexistent-morvask-fuzz"));
        return true;
    }();
    Q_UNUSED(once);

    const QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    // The first byte picks the regional decimal separator the file is read with.
    const QString separator = size > 0 && (data[0] & 1) ? QStringLiteral(",") : QStringLiteral(".");
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return 0;
    Auctions list;
    list.SetSaveOnDiscard(false);
    qsizetype lines = 0;
    ReadAuctionRecordLines(buffer, [&](qsizetype number, const QString& line, bool) {
        if (number != ++lines)
            Fail("lines out of order", line);
        CheckRecord(line, separator, list);
    });
    if (lines > static_cast<qsizetype>(size) + 1)
        Fail("more lines than bytes", QString());
    return 0;
}
