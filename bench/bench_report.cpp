// The printed report of 1,000 grid rows written to a PDF file through QPrinter, as File > Print to PDF does.
//   goal: under 2 s.
// Usage: bench_report [rows] (default 1000); runs on the offscreen platform unless QT_QPA_PLATFORM is set.
#include "BenchClock.h"
#include "core/Auctions.h"
#include "core/Clock.h"
#include "core/ProgramFolder.h"
#include "core/Settings.h"
#include "ui/AuctionGrid.h"
#include "ui/PrintedReport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTextStream>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTextStream out(stdout);
    const int rows = app.arguments().size() > 1 ? app.arguments().at(1).toInt() : 1000;

    QTemporaryDir home;
    SetProgramFolder(home.path());
    Auctions list;
    list.SetSaveOnDiscard(false);
    for (int i = 0; i < rows; ++i) {
        Auction a;
        a.SetNumber(QString::number(4300000000LL + i));
        a.SetDescription(QStringLiteral("Lot number %1 of the estate, with its box").arg(i));
        a.SetAuctionCurrency(i % 9 ? QStringLiteral("USD") : QStringLiteral("GBP"));
        a.SetCurrentPrice(Money::FromUnits(10 + i % 900));
        a.SetBids(qint16(i % 40));
        a.SetQuantity(1);
        a.SetTimeRemaining(QStringLiteral("%1 days %2 hours +").arg(i % 10).arg(i % 24));
        list.AddLoaded(a);
    }
    ReportContent content;
    content.AuctionsFile = home.filePath(QStringLiteral("Auctions1.dat"));
    content.Printed = DateTime::FromParts(2004, 2, 9, 15, 5, 9);
    for (Auction& a : list)
        content.Rows << GridRowTexts(a, CurrentSettings());

    // The first report also loads the fonts; the second shows the report's own cost.
    QString failure;
    for (const char* run : {"first", "second"}) {
        const QString path = home.filePath(QStringLiteral("report.pdf"));
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        const double cpu = ThreadCpuMs();
        QElapsedTimer t;
        t.start();
        failure = PrintReport(printer, content);
        const double ms = t.nsecsElapsed() / 1e6;
        const double cpuMs = ThreadCpuMs() - cpu;
        out << "Report of " << rows << " rows to PDF, " << run << " run: " << QString::number(ms, 'f', 0)
            << " ms (goal: under 2000 ms), " << QString::number(cpuMs, 'f', 0) << " ms CPU, "
            << QFileInfo(path).size() / 1024 << " KiB"
            << (failure.isEmpty() ? QString() : QStringLiteral("; failed: ") + failure) << Qt::endl;
    }
    return failure.isEmpty() ? 0 : 1;
}
