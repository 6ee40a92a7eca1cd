// Updater: replaces Morvask by its newest version and starts it again.

#include "MakerKey.h"
#include "UpdateSignature.h"
#include "UpdaterRun.h"
#include "core/Log.h"
#include "core/ProgramFolder.h"
#include "core/Version.h"
#include "frmUpdater.h"
#include "web/Sites.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QMessageBox>

using namespace Qt::Literals::StringLiterals;

namespace {

// The key an executable must be signed with. Built in: nothing at run time can change it.
QByteArray TrustedKey()
{
#ifdef MORVASK_TEST_TRUSTED_KEY
    // Only the test build of the updater (tests/updater) is compiled with the test key.
    const char* key = MORVASK_TEST_TRUSTED_KEY;
#else
    const char* key = kMakerPublicKey;
#endif
    return UpdateSignature::Decode(QString::fromLatin1(key), UpdateSignature::kPublicKeyBytes)
        .value_or(QByteArray());
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(u"Updater"_s);
    QApplication::setApplicationVersion(ProgramVersion());
    // Morvask starts it without arguments; --version and --help answer without doing any work.
    QCommandLineParser parser;
    parser.setApplicationDescription(u"Replaces Morvask by its newest version and starts it again."_s);
    parser.addHelpOption();
    parser.addVersionOption();
    parser.process(app);

    // Every failure to write the shared log is shown, not only the first.
    SetLogFailureAlert([](const QString& description) {
        ResetLogFailureReport();
        QMessageBox::critical(nullptr, u"Updater"_s,
                              QString::fromUtf16(UpdaterText::kLogFailure) + u' ' + description);
    });

    frmUpdater window({QApplication::applicationDirPath(), ProgramFolder()}, TrustedKey(), IniFileUrl(),
                      ProgramVersion());
    // Morvask says which version it is when it starts the updater: nothing older or the same is installed.
    window.Run().SetRunningVersion(qEnvironmentVariable(kRunningVersionVariable));
    window.show();
    return QApplication::exec();
}
