// Cost of one LogIt call while the log is below its trim size: each call opens the file, reads its size,
// appends one line and closes it. Usage: bench_log [folder] (default: a temporary folder).
#include "core/Log.h"
#include "core/ProgramFolder.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <vector>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);

    QTemporaryDir temp;
    const QString folder = app.arguments().size() > 1 ? app.arguments().at(1) : temp.path();
    SetProgramFolder(folder);
    const QString path = ProgramFile(QString::fromUtf16(LogFiles::kName));
    QFile::remove(path);

    // Start from a log of 1,000,000 bytes so the size check sees a real file; 5,000 calls of about
    // 100 bytes keep it well below the trim size.
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly)) {
            out << "cannot write " << path << Qt::endl;
            return 1;
        }
        const QByteArray line = QByteArray(98, 'x') + "\r\n";
        for (int i = 0; i < 10000; ++i)
            f.write(line);
    }

    const QString context = QStringLiteral("Auction.GetEbayAuctionData");
    const QString message = QStringLiteral("  Item 1234567890: price 12.50, 3 bids, high bidder someone");
    for (int i = 0; i < 200; ++i) // warm-up
        LogIt(context, message);

    constexpr int kCalls = 5000;
    std::vector<qint64> ns;
    ns.reserve(kCalls);
    QElapsedTimer total;
    total.start();
    for (int i = 0; i < kCalls; ++i) {
        QElapsedTimer t;
        t.start();
        LogIt(context, message);
        ns.push_back(t.nsecsElapsed());
    }
    const qint64 totalNs = total.nsecsElapsed();

    if (QFile(path).size() > LogFiles::kTrimAbove) {
        out << "log passed the trim size; figures are not for the append path" << Qt::endl;
        return 1;
    }
    std::sort(ns.begin(), ns.end());
    auto us = [](qint64 v) { return QString::number(v / 1000.0, 'f', 1); };
    out << "LogIt below trim size, " << kCalls << " calls in " << folder << Qt::endl;
    out << "  mean   " << us(totalNs / kCalls) << " us" << Qt::endl;
    out << "  median " << us(ns[kCalls / 2]) << " us" << Qt::endl;
    out << "  p99    " << us(ns[kCalls * 99 / 100]) << " us" << Qt::endl;
    out << "  max    " << us(ns.back()) << " us" << Qt::endl;
    out << "  goal   100.0 us per call: " << (ns[kCalls / 2] < 100000 ? "met" : "NOT met") << Qt::endl;
    QFile::remove(path);
    return 0;
}
