// Morvask: the main program.

#include "core/SecretStore.h"
#include "core/Version.h"
#include "keyring/KeyringSecretStore.h"
#include "profit/ProfitCalculation.h"
#include "profit/ProfitSaleOptions.h"
#include "ui/frmAuctions.h"
#include "web/SignIn.h"
#include "web/Sites.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QFile>
#include <QIcon>
#include <QTimer>

using namespace Qt::Literals::StringLiterals;

namespace {

// The installed icon theme's, else the same drawing carried inside the program.
QIcon ProgramIcon()
{
    QIcon own;
    for (const int size : {32, 256}) {
        const QString file = u":/icons/%1x%1/com.hollin.Morvask.png"_s.arg(size);
        if (QFile::exists(file))
            own.addFile(file, QSize(size, size));
    }
    return QIcon::fromTheme(u"com.hollin.Morvask"_s, own);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(u"Morvask"_s);
    QApplication::setApplicationVersion(ProgramVersion());
    // The menu entry and the icon installed with the program; the desktop ties the window to them by name.
    QGuiApplication::setDesktopFileName(u"com.hollin.Morvask"_s);
    QApplication::setWindowIcon(ProgramIcon());
    // The window lives on in the notification area while the alert window is the only one open; the
    // program ends only through its own shut-down.
    QApplication::setQuitOnLastWindowClosed(false);

    QCommandLineParser parser;
    parser.setApplicationDescription(u"Auction Management and Tracking Utility for eBay auctions."_s);
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption hosts(
        u"hosts"_s, u"Send every eBay request to this base address (the simulator)."_s, u"URL"_s);
    parser.addOption(hosts);
    const QCommandLineOption screenshot(
        u"screenshot"_s,
        u"Save a picture of the window to FILE (PNG) a few seconds after start-up, then end."_s, u"FILE"_s);
    parser.addOption(screenshot);
    parser.process(app);
    if (parser.isSet(hosts))
        SetHostsOverride(parser.value(hosts));

    KeyringSecretStore keyring;
    SetSecretStore(&keyring);
    InstallProfitCalculator();
    InstallProfitSaleOptions();
    InstallAdultSignIn();

    int rc = 0;
    {
        frmAuctions window;
        if (window.FormLoad()) {
            window.ShowAsStored();
            if (parser.isSet(screenshot)) {
                // Long enough for the countdown to run; the program then ends without its shut-down
                // questions, leaving the settings as they were.
                const QString file = parser.value(screenshot);
                QTimer::singleShot(3000, &window, [&window, file] {
                    QCoreApplication::exit(window.grab().save(file, "PNG") ? 0 : 1);
                });
            }
            rc = QApplication::exec();
        }
    }
    SetSecretStore(nullptr);
    return rc;
}
