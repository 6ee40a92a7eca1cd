#pragma once

#include "core/Version.h"

#include <QString>
#include <QStringList>
#include <optional>

// The main program's side of program updates: the version description file "Morvask.ini" fetched from the
// update host, the comparison of its version with the running one, the question or the alert that tells the
// user, the read-me shown once per version and the alert sounds fetched when missing. Starting the updater
// and closing the window are the caller's.

namespace UpdateText {
inline constexpr char16_t kIniFileName[] = u"Morvask.ini";
inline constexpr char16_t kUpgradeFileName[] = u"UpgradeInstructions.txt";
inline constexpr char16_t kReadMeFileName[] = u"ReadMe.txt";
inline constexpr char16_t kAlertWave[] = u"alert.wav";
inline constexpr char16_t kWinnerWave[] = u"woohoo.wav";
#ifdef Q_OS_WIN
inline constexpr char16_t kUpdaterProgram[] = u"Updater.exe";
#else
inline constexpr char16_t kUpdaterProgram[] = u"Updater";
#endif


inline constexpr char16_t kIniContext[] = u"modMain.GetNewIniFile";
inline constexpr char16_t kCheckContext[] = u"modMain.CheckForNewVersion";
inline constexpr char16_t kScheduledContext[] = u"frmAuctions.PerformScheduledUpdatesCheck";
inline constexpr char16_t kReadmeContext[] = u"modMain.CheckReadme";
inline constexpr char16_t kDownloadContext[] = u"modMain.DownloadBinary";
inline constexpr char16_t kToolsContext[] = u"frmAuctions.mnuToolsCheckUpdates_Click";

inline constexpr char16_t kRetrieving[] = u"Retrieving new .ini file...";
inline constexpr char16_t kRetrieved[] = u"Successfully Retrieved new .ini file";
inline constexpr char16_t kIniError[] = u"Error retrieving .ini file. ";
inline constexpr char16_t kCompatible[] = u"New version compatible with current version";
inline constexpr char16_t kIncompatible[] = u"New version incompatible with current version";
inline constexpr char16_t kAlreadyDisplayed[] = u"Update alert already displayed";
inline constexpr char16_t kFound[] = u"New version found: ";
inline constexpr char16_t kAlertMarker[] = u"A new version";
inline constexpr char16_t kNewVersionLead[] = u"A new version of Morvask (version ";
inline constexpr char16_t kNewVersionEnd[] = u") is now available.";
inline constexpr char16_t kUsingVersion[] = u"You are currently using version ";
inline constexpr char16_t kUpdateNowQuestion[] = u"Do you wish to update Morvask to the newest version now?";
inline constexpr char16_t kQuestionTitle[] = u"New Version Available";
inline constexpr char16_t kUninstallLine1[] = u"You must uninstall this version of Morvask and then download";
inline constexpr char16_t kUninstallLine2[] = u"and install the latest version from the following location:";
inline constexpr char16_t kToolsLine1[] = u"To update to the latest version select Check for Program Updates";
inline constexpr char16_t kToolsLine2[] = u"from the Tools menu.";
// A copy installed by the system's package manager cannot replace itself.
inline constexpr char16_t kPackageLine1[] =
    u"This copy of Morvask was installed by the system's package manager;";
inline constexpr char16_t kPackageLine2[] = u"update it through the package manager.";
inline constexpr char16_t kNoUpdates[] = u"No updates were found";
inline constexpr char16_t kUpdaterNotStarted[] =
    u"The updater ({path}) could not be started, so Morvask was not updated. Morvask keeps running with "
    u"this version.";
inline constexpr char16_t kProgramTitle[] = u"Morvask";
inline constexpr char16_t kPreparing[] = u"Preparing to download ";
inline constexpr char16_t kFinished[] = u"Finished downloading ";
inline constexpr char16_t kTotalBytes[] = u"Total bytes downloaded: ";
inline constexpr char16_t kTotalPicture[] = u"###,###,###,###,##0";
inline constexpr char16_t kInternetOpenFailed[] = u"An error occurred calling InternetOpen function";
inline constexpr char16_t kOpenUrlFailed[] = u"An error occurred calling InternetOpenUrl function";
inline constexpr int kStarLine = 80;
} // namespace UpdateText

// What CheckForNewVersion returns.
enum class UpdateResult : qint16 {
    NoUpdate = 0, // no newer version, or the check failed
    NotNow = 2,   // a newer version exists and is not being installed now
    UpdateNow = 3 // the user accepted the update: start the updater and close
};


// The outside effects of the update check; tests replace them.
class UpdateCheckHost
{
public:
    virtual ~UpdateCheckHost() = default;
    // "major.minor.revision" of the running program.
    virtual QString RunningVersion() const;
    // The folder of the running executable, where the updater replaces it.
    virtual QString InstallFolder() const;
    // Whether the updater could replace the program there; a package-managed install cannot.
    virtual bool CanReplaceProgram() const;
    // The help address the description file names.
    virtual void SetHelpAddress(const QString& url) { Q_UNUSED(url); }
    // A text file shown in the desktop's text viewer.
    virtual void OpenTextFile(const QString& path) { Q_UNUSED(path); }
    // The lines of the main window's alert list.
    virtual QStringList AlertLines() const { return {}; }
    // Starts a program without arguments; false when it could not be started.
    virtual bool StartProgram(const QString& path);
};

// Tests: the folder InstallFolder() gives for the rest of the run; empty goes back to the executable's.
void SetInstallFolderOverride(const QString& folder);

class UpdateCheck
{
public:
    explicit UpdateCheck(UpdateCheckHost& host) : m_host(host) {}

    // Refreshes the local copy of the version description file, follows a moved address and takes the
    // help address from it. An empty answer keeps the old copy.
    void GetNewIniFile();
    // The check of start-up and the Tools menu: asks when a compatible version is newer, shows the upgrade
    // instructions when it is not compatible, and fetches missing alert sounds.
    UpdateResult CheckForNewVersion();
    // The periodic check: tells of a newer version through a block of alerts, once while it is listed.
    void PerformScheduledUpdatesCheck();
    // Shows "ReadMe.txt" at the first start of each new version.
    void CheckReadme();
    // Fetches one of the two alert sounds from the description file's sound address into the program
    // folder; false when it was not fetched.
    bool DownloadBinary(const QString& fileName);
    // Starts the updater beside the running executable; false (logged) when it cannot be started.
    bool StartUpdater();

private:
    struct Versions
    {
        qint64 Running = 0;
        qint64 Current = 0;
        qint64 Earliest = 0;
        QString RunningText;
        QString CurrentText;
    };
    // The three numbers from the local copy; nullopt when a version cannot be read.
    std::optional<Versions> ReadVersions() const;
    // The description file's text; nullopt (logged) unless a whole, successful answer came.
    std::optional<QString> FetchIniFile(const QString& address) const;
    bool WriteLocalCopy(const QString& fileName, const QString& text) const;
    QString NewVersionLine(const Versions& v) const;
    void RaiseUpdateAlerts(const QStringList& lines);

    UpdateCheckHost& m_host;
};
