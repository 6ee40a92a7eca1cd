/*
 * Runs one update of the main program: it closes running copies, fetches the version description
 * file, checks that its signed manifest verifies and offers a newer version, downloads the
 * executable, checks its size and digest, and swaps it into place. FirstActivation drives the run
 * and talks to the user only through the UpdaterHost, which supplies messages, pauses, status
 * text, window captions and program start. Fetch carries out every download in a local event loop
 * with idle and overall limits, handing the blocks to a sink that the caller supplies. File steps
 * that can fail for a while throw FileError and are retried by FileStep, and m_fileErrors counts
 * these retries across one GetFiles call.
 */
#include "UpdaterRun.h"

#include "UpdateSignature.h"
#include "core/Formats.h"
#include "core/IniFile.h"
#include "core/Log.h"
#include "core/MorvaskError.h"
#include "core/Settings.h"
#include "core/SystemProxy.h"
#include "core/Text.h"
#include "core/TextFile.h"
#include "core/Version.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QSaveFile>
#include <QScopeGuard>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <unistd.h>

using namespace UpdaterText;
using namespace Qt::Literals::StringLiterals;

namespace {

// A path or file access error: the step that raised it runs again.
class FileError : public MorvaskError
{
public:
    // FileStep catches only this subclass; a plain MorvaskError thrown inside a step passes
    // straight through to FirstActivation.
    explicit FileError(const QString& description)
        : MorvaskError(kFileErrorNumber, Str(kRetryContext), description)
    {
    }
};

// WinINet's "cannot connect", for a download that could not be opened.
constexpr long kOpenUrlErrorNumber = 12029;

// Uses the system proxy with its credentials when one is set, and otherwise a direct connection
// rather than Qt's application default.
QNetworkProxy UpdaterProxy()
{
    const std::optional<SystemProxySetting> setting = SystemProxy();
    if (!setting)
        return QNetworkProxy(QNetworkProxy::NoProxy);
    return QNetworkProxy(QNetworkProxy::HttpProxy, setting->Host, setting->Port, setting->User,
                         setting->Password);
}

// One download, waited in a local event loop (the window keeps painting): every block goes to the sink,
// which may stop it by returning false. Besides the idle time-out, the whole download has a deadline, and an
// answer longer than maxBytes is dropped: a server that trickles or never ends cannot hold the updater.
struct FetchOutcome
{
    bool Opened = false;   // an HTTP answer began
    bool Broken = false;   // the answer broke off, timed out or was stopped
    bool TooLarge = false; // longer than allowed
    int Status = 0;        // the HTTP status
};

struct FetchLimits
{
    // Restarted by each header or data arrival, so it bounds the gap between arrivals, not the
    // whole transfer.
    int IdleMs = 60001;
    int OverallMs = 120000;
    qint64 MaxBytes = -1; // -1: the sink decides
};

// An address that is not a valid http or https URL with a host returns an outcome that is all
// false with status 0, without touching the network. Callers judge the outcome by Opened, then
// TooLarge, then Broken, then Status.
FetchOutcome Fetch(const QString& address, const QString& agent, const FetchLimits& limits,
                   const std::function<bool(const QByteArray&)>& sink)
{
    FetchOutcome outcome;
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != u"http" && scheme != u"https"))
        return outcome;

    QNetworkAccessManager manager;
    manager.setProxy(UpdaterProxy());
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::UserAgentHeader, agent);
    // Asking for the identity encoding keeps the counted bytes equal to the body as sent, which
    // the Content-Length check below and the size check in GetFiles compare against.
    request.setRawHeader("Accept-Encoding", "identity");
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    // The cache is neither read nor written, so each run sees the file the server holds now.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);

    QEventLoop loop;
    QTimer idle;
    idle.setSingleShot(true);
    idle.setInterval(limits.IdleMs);
    QTimer overall;
    overall.setSingleShot(true);
    // The unique_ptr deletes the reply when Fetch returns. It is declared after the manager and
    // the loop, so it is destroyed before them.
    std::unique_ptr<QNetworkReply> reply(manager.get(request));
    bool stopped = false;
    qint64 received = 0;
    // Reads blocks of at most 4096 bytes and counts each before the limit test, so with MaxBytes
    // 1048576 the block that takes the count past it never reaches the sink. Once stopped is set,
    // no further block reaches the sink, not even in the final drain after the loop.
    auto drain = [&] {
        while (!stopped && reply->bytesAvailable() > 0) {
            const QByteArray block = reply->read(4096);
            if (block.isEmpty())
                break;
            received += block.size();
            if (limits.MaxBytes >= 0 && received > limits.MaxBytes) {
                outcome.TooLarge = true;
                stopped = true;
                reply->abort();
                break;
            }
            if (!sink(block)) {
                stopped = true;
                reply->abort();
            }
        }
    };
    // Headers count as an answer only when they carry an HTTP status; either way they restart the
    // idle timer.
    QObject::connect(reply.get(), &QNetworkReply::metaDataChanged, &loop, [&] {
        if (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid())
            outcome.Opened = true;
        idle.start();
    });
    QObject::connect(reply.get(), &QNetworkReply::readyRead, &loop, [&] {
        idle.start();
        drain();
    });
    // An abort from a time-out or from the sink also ends the reply with finished, so every way
    // out of the loop goes through the code after exec.
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    const auto giveUp = [&] {
        stopped = true;
        reply->abort();
    };
    QObject::connect(&idle, &QTimer::timeout, &loop, giveUp);
    QObject::connect(&overall, &QTimer::timeout, &loop, giveUp);
    idle.start();
    overall.start(limits.OverallMs);
    // A reply that has already finished would not signal finished again, so the loop is skipped
    // for it.
    if (!reply->isFinished())
        loop.exec();
    idle.stop();
    overall.stop();
    // Collects any bytes still buffered when finished was handled before their readyRead.
    drain();
    if (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid())
        outcome.Opened = true;
    outcome.Status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QNetworkReply::NetworkError error = reply->error();
    // Errors in these two ranges only mirror an HTTP 4xx or 5xx status. Such an answer arrived
    // whole and is judged by Status, so it does not count as broken.
    const bool httpStatusOnly =
        (error >= QNetworkReply::ContentAccessDenied && error <= QNetworkReply::UnknownContentError) ||
        (error >= QNetworkReply::InternalServerError && error <= QNetworkReply::UnknownServerError);
    // Qt may end a reply without an error when the line drops before the declared length has come.
    bool declaredOk = false;
    // With Content-Length 5000 and 3000 bytes counted, cut is true. A missing or non-numeric
    // header leaves declaredOk false and skips the test.
    const qint64 declared = reply->rawHeader("Content-Length").trimmed().toLongLong(&declaredOk);
    const bool cut = declaredOk && received < declared;
    outcome.Broken = stopped || cut || (error != QNetworkReply::NoError && !httpStatusOnly);
    return outcome;
}

// Limits by what is fetched: the description file and the read-me are small texts.
constexpr qint64 kMaxTextBytes = 1024 * 1024;
// Two minutes, the same overall limit as FetchLimits' default.
constexpr int kTextOverallMs = 120000;
// The executable: its announced size bounds it; a slow line gets half an hour.
constexpr int kExecutableOverallMs = 30 * 60 * 1000;

} // namespace

// Only stores what it is given; nothing is read or fetched until FirstActivation runs.
UpdaterRun::UpdaterRun(UpdaterHost& host, Folders folders, QByteArray trustedKey, QString defaultIniUrl,
                       QString version)
    : m_host(host), m_folders(std::move(folders)), m_trustedKey(std::move(trustedKey)),
      m_defaultIniUrl(std::move(defaultIniUrl)), m_version(std::move(version))
{
}

// Anchored, so the whole caption must match: the fixed prefix, then " - ", then text holding a
// dot, as in a title that names a file. DotMatchesEverything lets the wildcards span line breaks.
bool UpdaterRun::IsMorvaskCaption(const QString& caption)
{
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(u"Morvask.* - .*\\..*"_s),
                                            QRegularExpression::DotMatchesEverythingOption);
    return pattern.match(caption).hasMatch();
}

// Kept between 0 and 100: with size 2000 and total 500 it shows 25, a total past the size still
// shows 100, and a size of 0 or less counts as complete.
QString UpdaterRun::ProgressText(qint64 total, qint64 size)
{
    double percent = size > 0 ? double(total) / double(size) * 100.0 : 100.0;
    if (percent > 100.0)
        percent = 100.0;
    return Str(kGettingLead) + Formats::FormatNumber(percent, u"#0"_s, QLocale::c()) + Str(kGettingEnd);
}

QString UpdaterRun::InstallFile(const QString& name) const
{
    return QDir(m_folders.Install).filePath(name);
}

QString UpdaterRun::ProgramFileName(const QString& name) const
{
    return QDir(m_folders.Program).filePath(name);
}

// Running copies are closed before anything is fetched, so that Swap can replace the executable
// later. A MorvaskError from GetFiles ends the run with a message and no offer to restart; a false
// result leads to the offer to start the installed program as it stands.
void UpdaterRun::FirstActivation()
{
    const QString ctx = Str(kActivateContext);
    const QString banner = Str(kBannerLead) + m_version + Str(kBannerEnd);
    LogIt(ctx, QString());
    LogIt(ctx, QString(banner.size(), u'#'));
    LogIt(ctx, banner);
    LogIt(ctx, QString(banner.size(), u'#'));

    KillAllMVSessions();
    LogIt(ctx, Str(kDownloading));
    bool updated = false;
    try {
        updated = GetFiles();
    } catch (const MorvaskError& e) {
        // The updater ends with the error; the old version is not offered then.
        LogIt(e.Source(), ErrorEntryText(e.Number(), e.Description()));
        m_host.Message(e.Source(), e.Description(), UpdaterHost::Icon::Critical);
        return;
    }
    if (updated) {
        m_host.Beep();
        m_host.SetStatus(Str(kComplete));
        LogIt(ctx, Str(kComplete));
        // The pause leaves the completion status on screen before the new executable starts.
        m_host.Pause(3000);
        Start(InstallFile(Str(kProgram)));
        return;
    }
    LogIt(ctx, Str(kFailed));
    if (m_host.AskYesNo(Str(kRestartTitle), Str(kRestartQuestion))) {
        LogIt(ctx, Str(kRestarting));
        m_host.SetStatus(Str(kRestarting));
        m_host.Pause(3000);
        Start(InstallFile(Str(kProgram)));
    } else {
        LogIt(ctx, Str(kDeclined));
    }
}

void UpdaterRun::Unload()
{
    const QString ctx = Str(kUnloadContext);
    LogIt(ctx, Str(kClosingStars));
    LogIt(ctx, Str(kClosing));
    LogIt(ctx, Str(kClosingStars));
}

// A start that fails is only logged, under error number 53 with the path, and is not shown to the
// user.
void UpdaterRun::Start(const QString& path)
{
    if (!m_host.StartProgram(path))
        LogIt(Str(kActivateContext), ErrorEntryText(53, u"File not found: "_s + path));
}

// For each matching caption the host is asked to close a copy, and any answer other than Closed
// skips the wait. After Closed, the captions are polled every 250 ms until none matches or
// m_closeWaitMs has passed; a limit of 10000 gives at most 40 polls.
void UpdaterRun::KillAllMVSessions()
{
    const QString ctx = Str(kKillContext);
    for (const QString& caption : m_host.RunningCaptions()) {
        if (!IsMorvaskCaption(caption))
            continue;
        LogIt(ctx, Str(kTerminating) + caption);
        if (m_host.AskToClose() != UpdaterHost::CloseAnswer::Closed)
            continue;
        // The copy quits once its close has run; wait until it is gone.
        for (int waited = 0; waited < m_closeWaitMs; waited += 250) {
            const QStringList running = m_host.RunningCaptions();
            if (std::none_of(running.cbegin(), running.cend(), IsMorvaskCaption))
                break;
            m_host.Pause(250);
        }
    }
}

// The fetch outcome is not looked at: a failed, cut or oversized fetch still yields whatever bytes
// arrived, possibly none, decoded as Windows-1252.
QString UpdaterRun::DownloadText(const QString& url)
{
    QByteArray bytes;
    Fetch(url, Str(kAgent), {m_timeoutMs, kTextOverallMs, kMaxTextBytes}, [&bytes](const QByteArray& block) {
        bytes += block;
        return true;
    });
    return TextFile::FromWindows1252(bytes);
}

std::optional<QString> UpdaterRun::DownloadIniFile(const QString& url)
{
    QByteArray bytes;
    const FetchOutcome outcome =
        Fetch(url, Str(kAgent), {m_timeoutMs, kTextOverallMs, kMaxTextBytes}, [&bytes](const QByteArray& block) {
            bytes += block;
            return true;
        });
    // An error page, a cut or oversized answer or nothing at all never replaces the local copy, which also
    // holds the item-page addresses of the main program.
    QString why;
    // The tests run in order, so only the first reason found is logged: no HTTP answer, too large,
    // broken off, a status outside 200 to 299 such as 404, then an empty body.
    if (!outcome.Opened)
        why = Str(kOpenUrlFailed);
    else if (outcome.TooLarge)
        why = u"The answer is too large"_s;
    else if (outcome.Broken)
        why = u"The answer broke off"_s;
    else if (outcome.Status < 200 || outcome.Status > 299)
        why = u"HTTP status "_s + QString::number(outcome.Status);
    else if (bytes.isEmpty())
        why = u"The answer was empty"_s;
    if (!why.isEmpty()) {
        LogIt(Str(kIniErrorContext), Str(kIniError) + why);
        return std::nullopt;
    }
    return TextFile::FromWindows1252(bytes);
}

// The text is stored as Windows-1252 with a CRLF added at the end. A file under 3 bytes is still
// kept and is only logged as a size error; leadingBlank only indents the log line. The plain
// MorvaskError thrown here is not retried by FileStep.
void UpdaterRun::WriteIniCopy(const QString& text, bool leadingBlank)
{
    const QString ctx = Str(kIniContext);
    const QString path = ProgramFileName(Str(kIniFile));
    // Replaced in one step: a failure leaves the old copy whole.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(TextFile::ToWindows1252(text) + "\r\n") < 0 ||
        !file.commit())
        throw MorvaskError(kFileErrorNumber, ctx, u"Path/File access error"_s);
    const qint64 size = QFileInfo(path).size();
    const QString lead = leadingBlank ? u" "_s : QString();
    if (size < 3)
        LogIt(ctx, lead + Str(kIniSizeError) + QString::number(size));
    else
        LogIt(ctx, lead + Str(kIniRetrieved));
}

// An absent signature is turned down without calling Verify. The manifest is read from the same
// file as the signature, so any changed version, size, digest or address in it makes verification
// fail.
bool UpdaterRun::ManifestVerifies(const QString& iniPath) const
{
    const QString signature =
        ReadIniValueFrom(iniPath, u"Application"_s, QString::fromUtf16(UpdateSignature::kSignatureKey));
    return !signature.isEmpty() && UpdateSignature::Verify(UpdateSignature::ManifestText(
                                                               UpdateSignature::ReadManifest(iniPath)),
                                                           signature, m_trustedKey);
}

// Each failure here is only logged: a download that fails returns early and a write error is
// caught, so the local copy stays as it was and GetFiles works from whatever copy exists. A stored
// address, when set, wins over the built-in default.
void UpdaterRun::GetNewIniFile()
{
    const QString ctx = Str(kIniContext);
    try {
        const QString stored = GetSetting(u"URLs"_s, u"IniFile"_s).trimmed();
        const QString address = stored.isEmpty() ? m_defaultIniUrl : stored;
        LogIt(ctx, Str(kRetrievingIni));
        const std::optional<QString> text = DownloadIniFile(address);
        if (!text)
            return;
        WriteIniCopy(*text, true);
        // The file names its own address; a new one is read at once.
        const QString copy = ProgramFileName(Str(kIniFile));
        const QString moved = ReadIniValueFrom(copy, u"URLs"_s, u"IniFile"_s).trimmed();
        // Only one hop is followed; if fetching the named address fails, the copy written from the
        // first address stays. The address is saved only when the second file names that same
        // address again, so a file that points on elsewhere is not kept.
        if (!moved.isEmpty() && moved != address) {
            const std::optional<QString> again = DownloadIniFile(moved);
            if (!again)
                return;
            WriteIniCopy(*again, false);
            // Kept for later runs only when the maker signed it: anyone on the line could name an address.
            if (ManifestVerifies(copy) && ReadIniValueFrom(copy, u"URLs"_s, u"IniFile"_s).trimmed() == moved)
                SaveSetting(u"URLs"_s, u"IniFile"_s, moved);
            else
                LogIt(ctx, Str(kMovedNotKept) + moved);
        }
    } catch (const MorvaskError& e) {
        // WriteIniCopy's MorvaskError is logged here and not rethrown, so a write failure does not
        // end the update run by itself.
        LogIt(Str(kIniErrorContext), Str(kIniError) + e.Description());
    }
}

QString UpdaterRun::RunningVersion() const
{
    // The higher of this updater's own version and the one the running Morvask reported: an updater left
    // from an older release must not take a version between the two for an update.
    const std::optional<qint64> own = VersionNumber(m_version);
    // When VersionNumber gives nothing for the reported version, this updater's own version is
    // used; when it gives nothing for its own version but a number for the reported one, the
    // reported one wins. With own 2.1.0 and a reported version whose number is higher, such as
    // 2.3.0, 2.3.0 is returned.
    const std::optional<qint64> reported = VersionNumber(m_runningVersion);
    return reported && (!own || *reported > *own) ? m_runningVersion.trimmed() : m_version;
}

// Always returns false, so a caller can return its result directly; the log line and the message
// shown may differ.
bool UpdaterRun::Refuse(const QString& logLine, const QString& message)
{
    LogIt(Str(kGetFilesContext), logLine);
    m_host.Message(Str(kDownloadErrorTitle), message, UpdaterHost::Icon::Critical);
    return false;
}

// Each FileError is followed by a one-second pause and another try. m_fileErrors is not reset per
// step, so all steps in one GetFiles call share the kMaxFileErrors budget; with a budget of 3, the
// fourth failure is rethrown as a plain MorvaskError, which this loop does not catch.
void UpdaterRun::FileStep(const std::function<void()>& step)
{
    for (;;) {
        try {
            step();
            return;
        } catch (const FileError& e) {
            if (++m_fileErrors > kMaxFileErrors)
                throw MorvaskError(e.Number(), Str(kRetryContext), e.Description());
            LogIt(Str(kRetryContext), Str(kFilePathError) + QString::number(m_fileErrors));
            m_host.Pause(1000);
        }
    }
}

// Returns true or throws; it never returns false. A running copy is treated as a file error, so
// FileStep waits and tries again until the copy is gone or the budget is spent.
bool UpdaterRun::Swap()
{
    // A running Morvask still holds its executable: the same as a file in use.
    const QStringList running = m_host.RunningCaptions();
    if (std::any_of(running.cbegin(), running.cend(), IsMorvaskCaption))
        throw FileError(Str(kStillRunning));
    const QString program = InstallFile(Str(kProgram));
    const QString previous = InstallFile(Str(kPrevious));
    const QString download = InstallFile(Str(kDownloadFile));
    // The previous copy is removed first because link fails when its target already exists.
    if (QFileInfo::exists(previous) && !QFile::remove(previous))
        throw FileError(u"Path/File access error: "_s + previous);
    // A fresh install starts from owner read-write and read for all; an existing executable hands
    // on its own permissions. Execute for all and owner read are added either way.
    QFile::Permissions mode = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther;
    if (QFileInfo::exists(program)) {
        mode = QFileInfo(program).permissions();
        // The old executable stays in place until the new one replaces it in one rename.
        if (::link(QFile::encodeName(program).constData(), QFile::encodeName(previous).constData()) != 0 &&
            !QFile::copy(program, previous))
            throw FileError(u"Path/File access error: "_s + previous);
    }
    mode |= QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther | QFile::ReadOwner;
    if (!QFile::setPermissions(download, mode))
        throw FileError(u"Path/File access error: "_s + download);
    // std::rename replaces an existing target atomically on POSIX, so the program path names a
    // whole file throughout.
    if (std::rename(QFile::encodeName(download).constData(), QFile::encodeName(program).constData()) != 0)
        throw FileError(u"Path/File access error: "_s + program);
    return true;
}

// Returns false after a refusal or a size mismatch, both already shown to the user. Throws
// MorvaskError when the download cannot be opened or file retries run out. The scope guard resets
// the busy cursor on every exit, exceptions included.
bool UpdaterRun::GetFiles()
{
    const QString ctx = Str(kGetFilesContext);
    m_fileErrors = 0;
    m_host.SetBusyCursor(true);
    const auto pointer = qScopeGuard([this] { m_host.SetBusyCursor(false); });
    m_host.SetStatus(Str(kGettingNew));

    GetNewIniFile();
    const QString ini = ProgramFileName(Str(kIniFile));
    const QString address = ReadIniValueFrom(ini, u"URLs"_s, u"Executable"_s);
    const QString sizeText = ReadIniValueFrom(ini, u"Application"_s, u"ExecutableSize"_s);
    bool isNumber = false;
    // Read as a 32-bit int, so a size above 2147483647 fails isNumber and is handled like a
    // missing size.
    const qint32 size = sizeText.trimmed().toInt(&isNumber);
    // No executable is empty: a size of nothing means the description could not be fetched.
    if (!isNumber || size <= 0) {
        LogIt(ctx, Str(kSizeErrorLead) + sizeText.trimmed() + Str(kSizeErrorEnd));
        m_host.Message(Str(kProgramTitle), Str(kFirewall), UpdaterHost::Icon::Critical);
        return false;
    }
    // The release as the maker signed it: version, size and digest together, and newer than what runs.
    const UpdateSignature::Manifest manifest = UpdateSignature::ReadManifest(ini);
    // A file holding only the older executable signature is logged as old-style before the general
    // check; both refusals show the same message.
    if (ReadIniValueFrom(ini, u"Application"_s, QString::fromUtf16(UpdateSignature::kSignatureKey)).isEmpty() &&
        !ReadIniValueFrom(ini, u"Application"_s, QString::fromUtf16(UpdateSignature::kOldSignatureKey)).isEmpty())
        return Refuse(Str(kOldStyleSignature), Str(kNotSignedMessage));
    if (!ManifestVerifies(ini))
        return Refuse(Str(kNotSigned), Str(kNotSignedMessage));
    const QString running = RunningVersion();
    const std::optional<qint64> offered = VersionNumber(manifest.Version);
    // Refused when either version gives no number or the offered one is not higher, so an equal
    // version, offered and running both 2.1.0, is not installed again.
    if (!offered || !VersionNumber(running) || *offered <= *VersionNumber(running)) {
        const QHash<QString, QString> versions{{u"offered"_s, manifest.Version}, {u"running"_s, running}};
        return Refuse(Fill(kNotNewer, versions), Fill(kNotNewerMessage, versions));
    }
    m_host.Pause(2000);

    const QString download = InstallFile(Str(kDownloadFile));
    QFile file(download);
    // Removing any earlier download and opening the file both run inside FileStep, so either one
    // that fails is retried after a pause.
    FileStep([&] {
        if (QFileInfo::exists(download) && !QFile::remove(download))
            throw FileError(u"Path/File access error: "_s + download);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw FileError(u"Path/File access error: "_s + download);
    });
    qint64 total = 0;
    QString shown;
    // The user agent is this executable's file name without its last extension.
    const QString agent = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
    // No MaxBytes is set: the sink stops the transfer one block past the announced size, and a
    // failed write also stops it, so either case ends with total differing from size and is
    // refused below.
    const FetchOutcome outcome = Fetch(address, agent, {m_timeoutMs, kExecutableOverallMs, -1}, [&](const QByteArray& block) {
        total += block.size();
        if (file.write(block) != block.size())
            return false;
        const QString text = ProgressText(total, size);
        // The status is set only when the percentage text changes, not on every 4096-byte block.
        if (text != shown) {
            shown = text;
            m_host.SetStatus(text);
        }
        // Nothing past the announced size is of any use.
        return total <= size;
    });
    file.close();
    // Only a download that never got an answer throws, with the connect error number, and its file
    // is removed; a cut or stopped download falls through to the size check.
    if (!outcome.Opened) {
        QFile::remove(download);
        throw MorvaskError(kOpenUrlErrorNumber, Str(kRetryContext), Str(kOpenUrlFailed));
    }
    m_host.SetStatus(ProgressText(total, size));
    m_host.Pause(1000);

    // Exact equality is needed: a short answer such as 3000 of 5000 bytes and an answer past the
    // size both end here, and the downloaded file is not removed on this path.
    if (total != size) {
        m_host.Message(Str(kDownloadErrorTitle), Str(kProblem), UpdaterHost::Icon::Critical);
        LogIt(ctx, Str(kFailedEntire));
        LogIt(ctx, Str(kNewSize) + QString::number(size));
        LogIt(ctx, Str(kActualSize) + QString::number(total));
        return false;
    }

    // Only an executable the maker signed is installed.
    QByteArray bytes;
    {
        // The file is read back from disk rather than relying on the bytes the sink counted, so
        // what is hashed is what Swap installs; a file that cannot be opened gives empty bytes and
        // fails the size test.
        QFile downloaded(download);
        if (downloaded.open(QIODevice::ReadOnly))
            bytes = downloaded.readAll();
    }
    // The digest is compared with the signed manifest's value, lower-cased to match Sha256Hex's
    // output.
    if (bytes.size() != size || UpdateSignature::Sha256Hex(bytes) != manifest.Sha256.toLower()) {
        QFile::remove(download);
        return Refuse(Str(kNotSigned), Str(kNotSignedMessage));
    }

    // Swap's FileErrors, such as a copy still running, are retried within the same error budget.
    FileStep([this] { Swap(); });

    // The read-me is fetched after the swap. DownloadText does not report failures, so an
    // unreachable read-me only leaves a file holding a line break, and the update still counts as
    // done.
    const QString readMeAddress = ReadIniValueFrom(ini, u"URLs"_s, u"ReadMe"_s);
    m_host.SetStatus(Str(kGettingReadMe));
    const QString readMe = DownloadText(readMeAddress);
    FileStep([&] {
        const QString path = ProgramFileName(Str(kReadMe));
        if (QFileInfo::exists(path) && !QFile::remove(path))
            throw FileError(u"Path/File access error: "_s + path);
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly) || out.write(TextFile::ToWindows1252(readMe) + "\r\n") < 0)
            throw FileError(u"Path/File access error: "_s + path);
    });
    m_host.Pause(3000);
    return true;
}
