// ebay-sim: serves the simulated eBay on 127.0.0.1 until stopped.
//   ebay-sim [--port N] [--scenario FILE] [--now "yyyy-mm-dd hh:mm:ss"] [--frozen] [--log]
// The first line written to standard output is the base address, "http://127.0.0.1:PORT".

#include "EbaySim.h"
#include "core/Version.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTimer>
#include <atomic>
#include <csignal>
#include <cstdio>

namespace {
// Set from the SIGINT and SIGTERM handlers and read by the 100 ms poll timer below. A handler must
// not touch the Qt event loop itself, so it only raises this flag and the loop quits on its next
// poll.
std::atomic<bool> g_stop{false};
void OnSignal(int)
{
    g_stop = true;
}
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("ebay-sim"));
    QCoreApplication::setApplicationVersion(ProgramVersion());

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("The simulated eBay for Morvask's tests and demo."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption portOpt(QStringLiteral("port"),
                                     QStringLiteral("Port to listen on (0: any free port)."),
                                     QStringLiteral("port"), QStringLiteral("0"));
    const QCommandLineOption scenarioOpt(QStringLiteral("scenario"), QStringLiteral("Scenario file (JSON)."),
                                         QStringLiteral("file"));
    const QCommandLineOption nowOpt(QStringLiteral("now"),
                                    QStringLiteral("eBay time at start, \"yyyy-mm-dd hh:mm:ss\"."),
                                    QStringLiteral("time"));
    const QCommandLineOption frozenOpt(QStringLiteral("frozen"),
                                       QStringLiteral("Keep the eBay clock still."));
    const QCommandLineOption logOpt(QStringLiteral("log"),
                                    QStringLiteral("Print every request on standard error."));
    parser.addOptions({portOpt, scenarioOpt, nowOpt, frozenOpt, logOpt});
    parser.process(app);

    bool portOk = false;
    // The option defaults to "0", which asks for any free port. A negative number or text fails
    // toUInt, and anything above 65535 is refused, so the cast to quint16 below cannot wrap. Bad
    // arguments end with code 2, and a failure to listen ends with code 1.
    const uint port = parser.value(portOpt).toUInt(&portOk);
    if (!portOk || port > 65535) {
        std::fprintf(stderr, "ebay-sim: bad port \"%s\"\n", qPrintable(parser.value(portOpt)));
        return 2;
    }

    EbaySim sim;
    // The demo's listings end in real time unless asked otherwise; a scenario may say so itself.
    sim.SetClockRunning(true);
    // The order of these steps decides who wins: the running clock set above can be overridden by
    // the scenario, and --now and --frozen are applied after the scenario, so the command line
    // overrides both.
    if (parser.isSet(scenarioOpt)) {
        QString error;
        if (!sim.LoadScenarioFile(parser.value(scenarioOpt), &error)) {
            std::fprintf(stderr, "ebay-sim: %s\n", qPrintable(error));
            return 2;
        }
    }
    if (parser.isSet(nowOpt)) {
        const auto now = DateTime::FromText(parser.value(nowOpt));
        if (!now) {
            std::fprintf(stderr, "ebay-sim: bad time \"%s\"\n", qPrintable(parser.value(nowOpt)));
            return 2;
        }
        sim.SetNow(*now);
    }
    if (parser.isSet(frozenOpt))
        sim.SetClockRunning(false);
    if (parser.isSet(logOpt))
        sim.SetRequestLogger([](const SimRequest& r) {
            std::fprintf(stderr, "%s\n", qPrintable(r.Describe()));
            std::fflush(stderr);
        });

    if (!sim.Start(static_cast<quint16>(port))) {
        std::fprintf(stderr, "ebay-sim: cannot listen on 127.0.0.1:%u\n", port);
        return 1;
    }
    // Printed only after Start has succeeded, and flushed at once, because standard output is
    // block-buffered when piped. A parent process waiting for this first line would otherwise
    // stall.
    std::printf("%s\n", qPrintable(sim.BaseUrl()));
    std::fflush(stdout);

    // The handlers are installed only once the server is listening. A stop signal during start-up
    // still ends the process the default way.
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &app, [] {
        if (g_stop)
            QCoreApplication::quit();
    });
    poll.start(100);
    const int rc = app.exec();
    // Runs after the event loop returns, whether it was quit by a signal or by any other quit.
    sim.Stop();
    return rc;
}
