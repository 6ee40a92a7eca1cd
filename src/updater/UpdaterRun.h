#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// The updater's work, apart from its window: close the running Morvask, fetch the version description
// file, download the new executable, check its size and the maker's signature, swap it in, fetch the
// read-me and start Morvask again, or offer to restart the old version.

namespace UpdaterText {
inline constexpr char16_t kActivateContext[] = u"frmUpdater.Form_Activate";
inline constexpr char16_t kUnloadContext[] = u"frmUpdater.Form_Unload";
inline constexpr char16_t kKillContext[] = u"modUtil.KillAllMVSessions";
inline constexpr char16_t kGetFilesContext[] = u"frmUpdater.GetFiles";
inline constexpr char16_t kRetryContext[] = u"GetFiles";
inline constexpr char16_t kIniContext[] = u"frmUpdater.GetNewIniFile";
inline constexpr char16_t kIniErrorContext[] = u"Updater frmUpdater.GetNewIniFile";
inline constexpr char16_t kLogFailure[] = u"modUtil.LogIt";

inline constexpr char16_t kBannerLead[] = u"# UPDATER UTILITY STARTING (version ";
inline constexpr char16_t kBannerEnd[] = u") #";
inline constexpr char16_t kClosingStars[] = u"***************************";
inline constexpr char16_t kClosing[] = u"* UPDATER UTILITY CLOSING *";
inline constexpr char16_t kTerminating[] = u"Terminating currently running instance of Morvask: ";
inline constexpr char16_t kDownloading[] = u"Downloading files...";
inline constexpr char16_t kComplete[] = u"Update complete! Starting new version...";
inline constexpr char16_t kFailed[] = u"Update failed.  Offering to restart existing version.";
inline constexpr char16_t kRestartQuestion[] = u"Do you wish to restart your existing version of Morvask?";
inline constexpr char16_t kRestartTitle[] = u"Restart non-updated version of Morvask?";
inline constexpr char16_t kRestarting[] = u"Restarting existing version...";
inline constexpr char16_t kDeclined[] = u"User declined restart.";
inline constexpr char16_t kGettingNew[] = u"Getting New Version...";
inline constexpr char16_t kGettingLead[] = u"Getting New Version (";
inline constexpr char16_t kGettingEnd[] = u"%)";
inline constexpr char16_t kGettingReadMe[] = u"Getting New ReadMe file...";
inline constexpr char16_t kSizeErrorLead[] = u"ERROR: New executable file size returned \"";
inline constexpr char16_t kSizeErrorEnd[] = u"\". Connection appears to be down or updater.exe is blocked.";
inline constexpr char16_t kFirewall[] =
    u"Morvask's updater utility does not appear to be able to access the "
    u"and therefore can not download the newer version of Morvask.  "
    u"The most frequent cause of this is a firewall blocking the program \"updater.exe\" from accessing the "
    u"Internet.  The problem could also be that the Morvask web site is temporarily down.\r\n\r\n"
    u"If you are operating behind a firewall please update your firewall's configuration to allow the "
    u"program "
    u"\"updater.exe\" to access the Internet.";
inline constexpr char16_t kProblem[] = u"Problem downloading newer version. Please try again later.";
inline constexpr char16_t kDownloadErrorTitle[] = u"Download Error";
inline constexpr char16_t kFailedEntire[] = u"Failed to download entire executable:";
inline constexpr char16_t kNewSize[] = u" New EXE size:           ";
inline constexpr char16_t kActualSize[] = u" Actual bytes retrieved: ";
inline constexpr char16_t kFilePathError[] = u"File Path Error count ";
inline constexpr char16_t kInternetOpenFailed[] = u"An error occurred calling InternetOpen function";
inline constexpr char16_t kOpenUrlFailed[] = u"An error occurred calling InternetOpenUrl function";
inline constexpr char16_t kRetrievingIni[] = u"Retrieving new .ini file...";
inline constexpr char16_t kIniSizeError[] = u"ERROR: New .ini file size is ";
inline constexpr char16_t kIniRetrieved[] = u"Successfully Retrieved new .ini file";
inline constexpr char16_t kIniError[] = u"Error retrieving .ini file. ";
// An executable without the maker's signature is never installed.
inline constexpr char16_t kNotSigned[] =
    u"ERROR: The new executable does not carry the signature of the maker of Morvask. It was not installed.";
inline constexpr char16_t kNotSignedMessage[] =
    u"The downloaded version of Morvask does not carry the signature of its maker and was not installed.  "
    u"Your current version is unchanged.";
// A release signed the older way (the executable's bytes alone) says nothing of its version.
inline constexpr char16_t kOldStyleSignature[] =
    u"ERROR: The new executable is signed without its version (the older form). It was not installed.";
// Only a newer version is installed: an older signed release would bring back its faults.
inline constexpr char16_t kNotNewer[] =
    u"ERROR: The version offered ({offered}) is not newer than the version in use ({running}). It was not "
    u"installed.";
inline constexpr char16_t kNotNewerMessage[] =
    u"The version of Morvask offered by the update site ({offered}) is not newer than the version in use "
    u"({running}) and was not installed.  Your current version is unchanged.";
inline constexpr char16_t kMovedNotKept[] =
    u"The new address of the version description file is not signed by the maker and is not kept: ";
inline constexpr char16_t kStillRunning[] = u"Morvask is still running";
inline constexpr char16_t kProgramTitle[] = u"Updater";

// The updater's own agent, ten characters, sent with every text it fetches.
inline constexpr char16_t kAgent[] = u"MorvaskUpd";
// The files it works on.
#ifdef Q_OS_WIN
inline constexpr char16_t kProgram[] = u"Morvask.exe";
#else
inline constexpr char16_t kProgram[] = u"Morvask";
#endif
inline constexpr char16_t kDownloadFile[] = u"Morvask.tmp";
inline constexpr char16_t kPrevious[] = u"MorvaskLog.bak";
inline constexpr char16_t kIniFile[] = u"Morvask.ini";
inline constexpr char16_t kReadMe[] = u"ReadMe.txt";

inline constexpr int kMaxFileErrors = 10;
inline constexpr long kFileErrorNumber = 75;
} // namespace UpdaterText

// Everything the work needs from outside: the window, waiting, the running Morvask and starting programs.
class UpdaterHost
{
public:
    enum class Icon { Information, Critical, Question };
    enum class CloseAnswer { Closed, Kept, NoAnswer };

    virtual ~UpdaterHost() = default;
    // lblStatus, repainted at once.
    virtual void SetStatus(const QString& text) = 0;
    virtual void SetBusyCursor(bool busy) { Q_UNUSED(busy); }
    virtual void Beep() {}
    virtual void Message(const QString& title, const QString& text, Icon icon) = 0;
    virtual bool AskYesNo(const QString& title, const QString& text) = 0;
    // Waits, keeping the window painted.
    virtual void Pause(int ms) = 0;
    // The captions of the running copies of Morvask, and asking the running copy to close (its own close
    // runs, questions included, before the answer comes).
    virtual QStringList RunningCaptions() = 0;
    virtual CloseAnswer AskToClose() = 0;
    // Starts a program without arguments; false when it could not be started.
    virtual bool StartProgram(const QString& path) = 0;
};

class UpdaterRun
{
public:
    struct Folders
    {
        QString Install; // where Morvask and the updater live: the download, the swap
        QString Program; // the program folder: "Morvask.ini", "ReadMe.txt", the log
    };

    // trustedKey: the maker's public key (raw bytes); defaultIniUrl: the update host's "/Morvask.ini".
    UpdaterRun(UpdaterHost& host, Folders folders, QByteArray trustedKey, QString defaultIniUrl,
               QString version);

    // The work of the window's first activation, start to end; the window closes afterwards.
    void FirstActivation();
    // The closing banner.
    void Unload();

    // The steps, for the window and tests.
    void KillAllMVSessions();
    bool GetFiles();
    void GetNewIniFile();
    // The whole answer as text (Windows-1252); empty when nothing came.
    QString DownloadText(const QString& url);

    // Whether a window caption is a running Morvask's ("Morvask* - *.*").
    static bool IsMorvaskCaption(const QString& caption);
    // "Getting New Version (42%)" for total of size bytes, never above 100 %.
    static QString ProgressText(qint64 total, qint64 size);

    // The longest the updater waits for a closing Morvask to end, in milliseconds (tests shorten it).
    void SetCloseWaitMs(int ms) { m_closeWaitMs = ms; }
    // Inactivity time-out of a download.
    void SetTimeoutMs(int ms) { m_timeoutMs = ms; }
    // The version of the Morvask in use as it reported it when it started the updater (empty: unknown).
    // Only a newer version than this and the updater's own is installed.
    void SetRunningVersion(const QString& version) { m_runningVersion = version; }
    QString RunningVersion() const;

private:
    QString InstallFile(const QString& name) const;
    QString ProgramFileName(const QString& name) const;
    void WriteIniCopy(const QString& text, bool leadingBlank);
    // The description file's text: only a whole, successful, non-empty answer; nullopt (logged) otherwise.
    std::optional<QString> DownloadIniFile(const QString& url);
    // Whether the copy's manifest carries the maker's signature.
    bool ManifestVerifies(const QString& iniPath) const;
    // Logs the reason, tells the user and gives false.
    bool Refuse(const QString& logLine, const QString& message);
    bool Swap();
    // Runs a file step again after a file error, one second apart, up to ten errors in one GetFiles.
    void FileStep(const std::function<void()>& step);
    void Start(const QString& path);

    UpdaterHost& m_host;
    Folders m_folders;
    QByteArray m_trustedKey;
    QString m_defaultIniUrl;
    QString m_version;
    QString m_runningVersion;
    int m_fileErrors = 0;
    int m_closeWaitMs = 30000;
    int m_timeoutMs = 60001;
};
