/*
 * Runs the program's update check: it fetches the version description file over HTTP, stores a
 * Windows-1252 copy in the program folder, reads the running, current and earliest-compatible
 * versions, and then asks, alerts or shows instructions through the UI hooks. UpdateCheck keeps no
 * state beyond its UpdateCheckHost reference, and every outside effect goes through that host's
 * virtual methods, so tests can drive the decisions without a desktop. CheckForNewVersion and
 * PerformScheduledUpdatesCheck both call GetNewIniFile before ReadVersions. If the fetch fails,
 * the earlier local copy stays and the versions are read from it. Errors are caught and logged
 * under fixed context strings, not passed to callers.
 */
#include "UpdateCheck.h"

#include "HttpTransport.h"
#include "Sites.h"
#include "core/Formats.h"
#include "core/IniFile.h"
#include "core/Log.h"
#include "core/MorvaskError.h"
#include "core/ProgramFolder.h"
#include "core/Settings.h"
#include "core/Text.h"
#include "core/TextFile.h"
#include "core/UiHooks.h"
#include "core/Version.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QScopeGuard>
#include <QUrl>

using namespace UpdateText;
using namespace Qt::Literals::StringLiterals;

namespace {

// Addresses the description file hands to the browser must be web addresses, whoever answered.
bool IsWebAddress(const QString& text)
{
    // StrictMode makes QUrl reject text it would otherwise repair or percent-encode, so a sloppy
    // address counts as invalid.
    const QUrl url(text, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    // The scheme is compared in lower case, so "HTTPS" passes. A host is required, so an address
    // with an empty host fails even if QUrl parses it.
    return url.isValid() && !url.host().isEmpty() && (scheme == u"http" || scheme == u"https");
}

} // namespace

// --- The host's defaults -----------------------------------------------------------------------------------

QString UpdateCheckHost::RunningVersion() const
{
    return ProgramVersion();
}

namespace {
// Empty means no override. Only SetInstallFolderOverride sets it, and only the default
// InstallFolder reads it.
QString g_installFolder;
} // namespace

void SetInstallFolderOverride(const QString& folder)
{
    g_installFolder = folder;
}

QString UpdateCheckHost::InstallFolder() const
{
    if (!g_installFolder.isEmpty())
        return g_installFolder;
    // Without a QCoreApplication, applicationDirPath cannot be asked, so the current working
    // directory is used instead.
    return QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
}

bool UpdateCheckHost::CanReplaceProgram() const
{
    const QFileInfo folder(InstallFolder());
    // Only the folder's existence and writability are checked; the files inside it are not
    // examined.
    return folder.isDir() && folder.isWritable();
}

bool UpdateCheckHost::StartProgram(const QString& path)
{
    // The updater works on this run's program folder and hosts, whatever set them.
    QProcess process;
    process.setProgram(path);
    // Starting from the full system environment keeps PATH and the rest for the updater; the
    // variables below are added on top.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"MORVASK_HOME"_s, ProgramFolder());
    // The hosts variable is added only when an override is set. Without one, the updater sees
    // whatever the inherited environment already had.
    if (!HostsOverride().isEmpty())
        env.insert(u"MORVASK_HOSTS"_s, HostsOverride());
    // The updater installs only a version newer than this one.
    env.insert(QString::fromLatin1(kRunningVersionVariable), RunningVersion());
    process.setProcessEnvironment(env);
    // The updater runs in its own folder, not in the caller's working directory.
    process.setWorkingDirectory(QFileInfo(path).absolutePath());
    // startDetached lets the updater outlive this process, which the caller closes after a Yes.
    // False only reports that the start failed, not how the update went.
    return process.startDetached();
}

// --- The check ---------------------------------------------------------------------------------------------

bool UpdateCheck::WriteLocalCopy(const QString& fileName, const QString& text) const
{
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves the previous copy intact.
    QSaveFile file(ProgramFile(fileName));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // The text is stored in the same code page FetchIniFile decodes from, with CRLF appended.
    file.write(TextFile::ToWindows1252(text) + "\r\n");
    // Commit's result is the only success signal. GetNewIniFile ignores it, while the upgrade path
    // in CheckForNewVersion opens the file only when it is true.
    return file.commit();
}

std::optional<QString> UpdateCheck::FetchIniFile(const QString& address) const
{
    const QString ctx = Str(kIniContext);
    const HttpTransport::BinaryAnswer answer = Transport().GetBinary(address, AnswerKind::UpdateFile);
    const QString why = answer.Problem();
    // An empty Problem() means the answer is usable; any other text is the reason logged below.
    if (why.isEmpty())
        return TextFile::FromWindows1252(answer.body);
    // Only an unreached host changes the status bar; a reached host with a bad answer is just
    // logged.
    if (answer.Unreached())
        Ui().SetStatusText(Str(TransportText::kNoInternetStatus));
    // An error page or an empty answer never replaces the copy the check then works with.
    LogIt(ctx, Str(kIniError) + why);
    return std::nullopt;
}

void UpdateCheck::GetNewIniFile()
{
    const QString ctx = Str(kIniContext);
    try {
        Settings& settings = CurrentSettings();
        const QString address =
            settings.IniFile.trimmed().isEmpty() ? IniFileUrl() : settings.IniFile.trimmed();
        LogIt(ctx, Str(kRetrieving));
        const std::optional<QString> ini = FetchIniFile(address);
        // On a failed fetch the earlier copy stays, the help address is left alone and "Retrieved"
        // is not logged.
        if (!ini)
            return;
        // The copy is written first so the values read back below come from the fresh text.
        WriteLocalCopy(Str(kIniFileName), *ini);

        // A moved file is read from its new address for this check; the address is not kept: anyone on the
        // line could name one. Only the updater keeps it, once the maker's signature vouches for it.
        const QString moved = ReadIniValue(u"URLs"_s, u"IniFile"_s).trimmed();
        // A move is followed only one step, because the second file's own IniFile value is not
        // read. Two files naming each other therefore cannot loop.
        if (!moved.isEmpty() && moved != address) {
            const std::optional<QString> again = FetchIniFile(moved);
            // If the moved file cannot be fetched, the first file's copy stays written and the
            // help address is skipped.
            if (!again)
                return;
            WriteLocalCopy(Str(kIniFileName), *again);
        }

        const QString help = ReadIniValue(u"URLs"_s, u"HelpURL"_s).trimmed();
        // Anything but an http or https address with a host is ignored silently, and the earlier
        // help address stays.
        if (!help.isEmpty() && IsWebAddress(help)) {
            m_host.SetHelpAddress(help);
            // Unlike the moved description address, the help address is saved and outlives this
            // run.
            SaveSetting(u"URLs"_s, u"HelpURL"_s, help);
        }
        LogIt(ctx, Str(kRetrieved));
    } catch (const std::exception& e) {
        // A std::exception from settings, fetching or writing ends the refresh here; callers then
        // read whatever copy exists.
        LogIt(ctx, Str(kIniError) + QString::fromUtf8(e.what()));
    }
}

std::optional<UpdateCheck::Versions> UpdateCheck::ReadVersions() const
{
    Versions v;
    v.RunningText = m_host.RunningVersion();
    v.CurrentText = ReadIniValue(u"Application"_s, u"CurrentVersion"_s).trimmed();
    const std::optional<qint64> running = VersionNumber(v.RunningText);
    const std::optional<qint64> current = VersionNumber(v.CurrentText);
    const std::optional<qint64> earliest =
        VersionNumber(ReadIniValue(u"Application"_s, u"EarliestCompatible"_s));
    // VersionNumber turns each text into a qint64 that the checks compare with < and >. If any of
    // the three cannot be read, there is no comparison and both checks act as if there were no
    // update.
    if (!running || !current || !earliest)
        return std::nullopt;
    v.Running = *running;
    v.Current = *current;
    v.Earliest = *earliest;
    return v;
}

QString UpdateCheck::NewVersionLine(const Versions& v) const
{
    // With CurrentText "3.2.1" the line ends "(version 3.2.1) is now available.". kAlertMarker is
    // the start of its lead, which is how PerformScheduledUpdatesCheck recognises an alert it
    // already raised.
    return Str(kNewVersionLead) + v.CurrentText + Str(kNewVersionEnd);
}

UpdateResult UpdateCheck::CheckForNewVersion()
{
    const QString ctx = Str(kCheckContext);
    // Stays NoUpdate unless a newer version is found. The incompatible branch sets NotNow here,
    // while the compatible branch returns directly.
    UpdateResult result = UpdateResult::NoUpdate;
    try {
        GetNewIniFile();
        const std::optional<Versions> v = ReadVersions();
        // Only a strictly newer version acts. An equal, older or unreadable version falls through
        // to the sound check with NoUpdate.
        if (v && v->Current > v->Running) {
            const QString text =
                NewVersionLine(*v) + u"\r\n"_s + Str(kUsingVersion) + v->RunningText + u"\r\n"_s;
            // Compatible means the running number is at least the earliest one. For example,
            // running 2.0.0 with earliest 2.0.0 and current 2.1.0 asks whether to update now.
            if (v->Running >= v->Earliest) {
                LogIt(ctx, Str(kCompatible));
                if (!m_host.CanReplaceProgram()) {
                    Ui().MessageBox(Str(kQuestionTitle),
                                    text + Str(kPackageLine1) + u' ' + Str(kPackageLine2),
                                    UiHooks::Icon::Information, UiHooks::Buttons::Ok);
                    // This return and the one after the question both skip the sound downloads
                    // below. A compatible update therefore leaves missing sounds for a later
                    // check.
                    return UpdateResult::NotNow;
                }
                const UiHooks::Answer answer =
                    Ui().MessageBox(Str(kQuestionTitle), text + Str(kUpdateNowQuestion),
                                    UiHooks::Icon::Information, UiHooks::Buttons::YesNo);
                // Only Yes gives UpdateNow; starting the updater is left to the caller through
                // StartUpdater.
                return answer == UiHooks::Answer::Yes ? UpdateResult::UpdateNow : UpdateResult::NotNow;
            }
            LogIt(ctx, Str(kIncompatible));
            // An incompatible version cannot be installed in place, so the result is NotNow
            // whatever is shown next.
            result = UpdateResult::NotNow;
            if (!m_host.CanReplaceProgram()) {
                Ui().MessageBox(Str(kQuestionTitle), text + Str(kPackageLine1) + u' ' + Str(kPackageLine2),
                                UiHooks::Icon::Information, UiHooks::Buttons::Ok);
            } else {
                // The text GetHTML returns for the UpgradeInstructions address is saved beside the
                // program and opened. Empty text or a failed write opens nothing.
                const QString text = GetHTML(ReadIniValue(u"URLs"_s, u"UpgradeInstructions"_s).trimmed());
                if (!text.isEmpty() && WriteLocalCopy(Str(kUpgradeFileName), text))
                    m_host.OpenTextFile(ProgramFile(Str(kUpgradeFileName)));
            }
        }
        // Reached whenever no update question returned early, including when there is no update. A
        // missing sound is fetched each check until it exists, and an existing one is never
        // refreshed.
        for (const char16_t* sound : {kAlertWave, kWinnerWave}) {
            if (!QFileInfo::exists(ProgramFile(Str(sound))))
                DownloadBinary(Str(sound));
        }
    } catch (const MorvaskError& e) {
        LogError(ctx, e);
    } catch (const std::exception& e) {
        LogError(ctx, e);
    }
    // An exception after the incompatible branch still returns NotNow, since result was set before
    // the failure.
    return result;
}

void UpdateCheck::RaiseUpdateAlerts(const QStringList& lines)
{
    // The star lines sound whatever the user chose; the message lines never do.
    Settings& settings = CurrentSettings();
    const bool playSounds = settings.PlaySounds;
    // The guard puts the user's choice back on every exit, including an exception thrown by
    // RaiseAlert.
    const auto restore = qScopeGuard([&settings, playSounds] { settings.PlaySounds = playSounds; });
    // kStarLine is 80, so each frame line is 80 asterisks.
    const QString stars(kStarLine, u'*');
    settings.PlaySounds = true;
    Ui().RaiseAlert(stars);
    settings.PlaySounds = false;
    for (const QString& line : lines)
        Ui().RaiseAlert(line);
    settings.PlaySounds = true;
    Ui().RaiseAlert(stars);
}

void UpdateCheck::PerformScheduledUpdatesCheck()
{
    const QString ctx = Str(kScheduledContext);
    try {
        for (const QString& line : m_host.AlertLines()) {
            // Any alert line holding the marker counts as already shown. The check then neither
            // refreshes the description file nor alerts again until that line leaves the list.
            if (line.contains(Str(kAlertMarker))) {
                LogIt(ctx, Str(kAlreadyDisplayed));
                return;
            }
        }
        GetNewIniFile();
        const std::optional<Versions> v = ReadVersions();
        // Unreadable, equal or older versions end the check silently.
        if (!v || v->Current <= v->Running)
            return;
        LogIt(ctx, Str(kFound) + v->CurrentText);
        // A copy that cannot replace itself gets the package-manager lines whether or not the
        // version is compatible; only the log entry differs.
        if (!m_host.CanReplaceProgram()) {
            LogIt(ctx, Str(v->Running < v->Earliest ? kIncompatible : kCompatible));
            RaiseUpdateAlerts({NewVersionLine(*v), Str(kPackageLine1), Str(kPackageLine2)});
        } else if (v->Running < v->Earliest) {
            // An incompatible version needs a fresh install, so the block ends with the download
            // address as its own line.
            RaiseUpdateAlerts(
                {NewVersionLine(*v), Str(kUninstallLine1), Str(kUninstallLine2), DownloadUrl()});
            LogIt(ctx, Str(kIncompatible));
        } else {
            LogIt(ctx, Str(kCompatible));
            // A compatible, replaceable copy is pointed to the Tools menu; the scheduled check
            // never starts the updater itself.
            RaiseUpdateAlerts({NewVersionLine(*v), Str(kToolsLine1), Str(kToolsLine2)});
        }
    } catch (const MorvaskError& e) {
        LogError(ctx, e);
    } catch (const std::exception& e) {
        LogError(ctx, e);
    }
}

void UpdateCheck::CheckReadme()
{
    const QString ctx = Str(kReadmeContext);
    try {
        QString stored = GetSetting(u"ReadMe"_s, u"Version"_s).trimmed();
        // No stored version counts as 1.0.0. A first run of any later version therefore shows the
        // read-me, but a first run of 1.0.0 does not.
        if (stored.isEmpty())
            stored = u"1.0.0"_s;
        const std::optional<qint64> shown = VersionNumber(stored);
        const QString runningText = m_host.RunningVersion();
        const std::optional<qint64> running = VersionNumber(runningText);
        // An unreadable version is thrown and only logged by the catch below. Nothing is saved, so
        // the same failure repeats at the next start.
        if (!shown || !running)
            throw MorvaskError(13, u"Morvask"_s, u"Type mismatch"_s);
        // For example, stored 2.1.0 with running 2.1.0 or older returns here. Running 2.2.0 goes
        // on, shows the file and stores 2.2.0.
        if (*shown >= *running)
            return;
        const QString readMe = ProgramFile(Str(kReadMeFileName));
        if (QFileInfo::exists(readMe))
            m_host.OpenTextFile(readMe);
        // Saved even when the read-me is missing, so each version offers it at most once. Running
        // an older version never rewrites it, because of the return above.
        SaveSetting(u"ReadMe"_s, u"Version"_s, runningText);
    } catch (const MorvaskError& e) {
        LogError(ctx, e);
    } catch (const std::exception& e) {
        LogError(ctx, e);
    }
}

bool UpdateCheck::DownloadBinary(const QString& fileName)
{
    const QString ctx = Str(kDownloadContext);
    try {
        // Only the program's own sounds are fetched, so the description file cannot name another file.
        if (fileName != Str(kAlertWave) && fileName != Str(kWinnerWave)) {
            LogIt(ctx, ErrorEntryText(75, u"Path/File access error"_s));
            return false;
        }
        // Nothing is inserted between the Wave address and the file name, so the address needs its
        // own trailing separator.
        const QString address = ReadIniValue(u"URLs"_s, u"Wave"_s).trimmed() + fileName;
        const HttpTransport::BinaryAnswer answer = Transport().GetBinary(address, AnswerKind::Sound);
        using Outcome = HttpTransport::BinaryAnswer::Outcome;
        // Only these two outcomes count as no connection. They set the no-internet status and log
        // which stage failed.
        if (answer.outcome == Outcome::NoSession || answer.outcome == Outcome::NotOpened) {
            LogIt(ctx, Str(answer.outcome == Outcome::NoSession ? kInternetOpenFailed : kOpenUrlFailed));
            Ui().SetStatusText(Str(TransportText::kNoInternetStatus));
            return false;
        }
        LogIt(ctx, Str(kPreparing) + fileName);
        // An error page, a cut answer or an oversized one is no sound: nothing is written and the next
        // check tries again.
        if (answer.outcome != Outcome::Answered || answer.status < 200 || answer.status > 299) {
            // TooLarge is checked first, then Broken, and otherwise the status is given. An
            // answered 404, for example, logs "HTTP status 404".
            const QString why = answer.outcome == Outcome::TooLarge ? u"The file is larger than 5 MB"_s
                                : answer.outcome == Outcome::Broken
                                    ? u"The download broke off"_s
                                    : u"HTTP status "_s + QString::number(answer.status);
            LogIt(ctx, ErrorEntryText(75, why));
            return false;
        }
        QSaveFile file(ProgramFile(fileName));
        // A short write also counts as a failure. Without commit, QSaveFile discards its temporary
        // file, so no partial sound is left in the folder.
        if (!file.open(QIODevice::WriteOnly) || file.write(answer.body) != answer.body.size() ||
            !file.commit()) {
            LogIt(ctx, ErrorEntryText(75, u"Path/File access error"_s));
            return false;
        }
        LogIt(ctx, Str(kFinished) + fileName);
        LogIt(ctx, Str(kTotalBytes) + Formats::FormatNumber(qint64(answer.body.size()), Str(kTotalPicture)));
        return true;
    } catch (const std::exception& e) {
        LogError(ctx, e);
        return false;
    }
}

bool UpdateCheck::StartUpdater()
{
    const QString ctx = Str(kToolsContext);
    // The updater sits in InstallFolder under kUpdaterProgram's platform-dependent name.
    const QString path = QDir(m_host.InstallFolder()).filePath(Str(kUpdaterProgram));
    // A file that is not executable and a start that fails take the same path: logged with the
    // path and told to the user.
    if (!QFileInfo(path).isExecutable() || !m_host.StartProgram(path)) {
        LogIt(ctx, ErrorEntryText(53, u"File not found: "_s + path));
        // The user said Yes: the update not happening is said, and this copy goes on.
        Ui().MessageBox(Str(kProgramTitle), Fill(kUpdaterNotStarted, {{u"path"_s, path}}),
                        UiHooks::Icon::Warning, UiHooks::Buttons::Ok);
        return false;
    }
    // True only means the updater was started; the caller may then close this window.
    return true;
}
