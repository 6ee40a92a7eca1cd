// The open auctions file: New, Open, Save As, the recent files, Export for Excel, and opening a file for
// start-up.

#include "AuctionsDocument.h"

#include "DialogSeam.h"
#include "MainWindowShell.h"
#include "core/BidStatus.h"
#include "core/Log.h"
#include "core/MorvaskError.h"
#include "core/ProgramFlags.h"
#include "core/ProgramFolder.h"
#include "core/Settings.h"
#include "core/Text.h"
#include "engine/SnipeScheduler.h"
#include "history/HistoryRecorder.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMainWindow>

using namespace Qt::Literals::StringLiterals;

namespace FileText {
// The context strings name the log entries that LogIt and RunLogged write for each command.
inline constexpr char16_t kNewContext[] = u"frmAuctions.mnuFileNew";
inline constexpr char16_t kOpenContext[] = u"frmAuctions.mnuFileOpen";
inline constexpr char16_t kSaveAsContext[] = u"frmAuctions.mnuFileSaveAs_Click";
inline constexpr char16_t kRecentContext[] = u"frmAuctions.mnuRecentFiles_Click";
inline constexpr char16_t kAddRecentContext[] = u"frmAuctions.AddRecentlyUsedFile";
inline constexpr char16_t kRemoveRecentContext[] = u"frmAuctions.RemoveRecentlyUsedFile";
inline constexpr char16_t kPopulateRecentContext[] = u"frmAuctions.PopulateRecentlyUsedFiles";
inline constexpr char16_t kCreating[] = u"Creating new auctions file ";
inline constexpr char16_t kOpening[] = u"Opening auctions file ";
inline constexpr char16_t kSavingAs[] = u"Saving auctions file as ";
inline constexpr char16_t kAuctionFilter[] = u"Auction Files (*.dat);;All Files (*.*)";
inline constexpr char16_t kOpenCaption[] = u"Open";
inline constexpr char16_t kSaveAsCaption[] = u"Save As";
inline constexpr char16_t kErrorTitle[] = u"Morvask";
inline constexpr char16_t kBusy[] = u"Please wait: Morvask is refreshing or bidding. Try again in a moment.";
// StoreRecentFiles writes exactly this many settings slots, and AddRecentlyUsedFile trims the list
// to it.
inline constexpr int kRecentCount = 5;

inline constexpr char16_t kOpenListContext[] = u"frmAuctions.OpenAuctionsList";
inline constexpr char16_t kReadOnly[] = u" It is open read-only here, and its pending bids are not armed.";
inline constexpr char16_t kInUseTitle[] = u"Auctions file in use";
inline constexpr char16_t kPartialLoadTitle[] = u"Unreadable Listings";
inline constexpr char16_t kNoFileChannel[] =
    u"Changes from other programs cannot be taken: the channel of the file is in use: ";
inline constexpr char16_t kPendingTitle[] = u"Warning: Pending Bid";
// {file} is filled with the file name only, not its folder.
inline constexpr char16_t kPendingSwitch[] =
    u"You have one or more pending bids in {file} that will not be placed while another auctions file is "
    u"open.\n\nAre you sure you want to leave this file now?";

inline constexpr char16_t kExportFilter[] = u"Auction Files (*.prn);;All Files (*.*)";
inline constexpr char16_t kExportCaption[] = u"Export for Excel";
inline constexpr char16_t kFileErrorTitle[] = u"File Error";
inline constexpr char16_t kSameAsAuctions[] =
    u"You can not save an export file to the save file name as the current open auctions file";
inline constexpr char16_t kOverwriteTitle[] = u"Overwrite File?";
// Here {file} is filled with the whole chosen path.
inline constexpr char16_t kOverwrite[] = u"The file {file} already exists. Do you wish to replace it?";
inline constexpr char16_t kExportedTitle[] = u"File Exported";
inline constexpr char16_t kExported[] =
    u"Your file has been exported to a tab-delimited file that can now be imported into Excel";
inline constexpr char16_t kExportErrorTitle[] = u"Export Error";
inline constexpr char16_t kExportError[] = u"There was a problem exporting your file.";
} // namespace FileText

using namespace FileText;
using Icon = UiHooks::Icon;
using Buttons = UiHooks::Buttons;
using Answer = UiHooks::Answer;

namespace {

// A case-insensitive text comparison, so "C:/A.dat" and "c:/a.dat" are one recent file. Relative
// paths and links are not resolved.
bool SamePath(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The same file, however its path is spelled.
bool SameFile(const QString& a, const QString& b)
{
    // Identical strings match at once, which also covers a file that does not exist yet.
    if (a == b)
        return true;
    // canonicalFilePath is empty for a missing file. The emptiness check keeps two missing files
    // from matching on their empty results.
    const QString ca = QFileInfo(a).canonicalFilePath();
    return !ca.isEmpty() && ca == QFileInfo(b).canonicalFilePath();
}

} // namespace

AuctionsDocument::AuctionsDocument(MainWindowShell& shell, UiHooks& window, QObject* parent)
    : QObject(parent), m_shell(shell), m_window(window)
{
    setObjectName(u"AuctionsDocument"_s);
}

AuctionsDocument::~AuctionsDocument()
{
    // The global host is cleared only while it is still this document's own, so a host installed
    // by someone else stays.
    if (m_auctionsHost && &AuctionsHost() == m_auctionsHost.get())
        SetAuctionsHost(nullptr);
}

void AuctionsDocument::InstallAuctionsHost()
{
    m_auctionsHost = std::make_unique<SettingsAuctionsHost>();
    // The document owns the host and the global setting only points at it, which is why the
    // destructor clears it.
    SetAuctionsHost(m_auctionsHost.get());
}

void AuctionsDocument::OpenAuctionsList(const QString& path)
{
    // Teardown order: the channel that applies outside changes to the list goes first, then the
    // scheduler is told to watch nothing before the list it watched is destroyed, and the lock is
    // released last.
    m_heldFile.reset();
    emit ArmedListChanged(nullptr);
    m_auctions.reset();
    // The old lock is released before the new one is tried, so reopening the same file does not
    // find it held by this program.
    m_fileLock.reset();
    auto lock = std::make_unique<AuctionsFileLock>(path);
    // A blank path needs no lock and counts as held. Otherwise the list is held only if TryLock
    // succeeds.
    const bool held = path.trimmed().isEmpty() || lock->TryLock();
    m_auctions = std::make_unique<Auctions>();
    // Another program works on the file and fires its snipes: here it is only shown, and a copy of a file
    // read in part is that program's to keep.
    m_auctions->SetReadOnly(!held);
    m_auctions->Load(path);
    // The report comes straight after Load, before the list is armed or listened to.
    ReportPartialLoad();
    // The program that holds the file keeps its price history.
    History::RecordFor(held ? path : QString());
    if (held) {
        // The lock is kept only for a held file. On the read-only path it is used only for
        // InUseText and goes out of scope on return.
        m_fileLock = std::move(lock);
        // Only a held list is given to the scheduler; a read-only one keeps the nullptr sent
        // above.
        emit ArmedListChanged(m_auctions.get());
        ListenForChanges(path);
        return;
    }
    // The holder's description and the read-only note go to the log, the status bar and a warning
    // box.
    const QString text = lock->InUseText() + Str(kReadOnly);
    LogIt(Str(kOpenListContext), text);
    m_window.SetStatusText(text);
    m_window.MessageBox(Str(kInUseTitle), text, Icon::Warning, Buttons::Ok);
}

void AuctionsDocument::Close()
{
    // Same teardown order as OpenAuctionsList. m_currentAuctionsFile is left as it was.
    m_heldFile.reset();
    emit ArmedListChanged(nullptr);
    m_auctions.reset();
    m_fileLock.reset();
    History::RecordFor(QString());
}

void AuctionsDocument::ReportPartialLoad()
{
    // With no list there is no report and no box.
    const QString report = m_auctions ? m_auctions->PartialLoadReport() : QString();
    if (!report.isEmpty())
        m_window.MessageBox(Str(kPartialLoadTitle), report, Icon::Warning, Buttons::Ok);
}

void AuctionsDocument::RunReported(const QString& context, const std::function<void()>& handler)
{
    // Only std::exception is caught; anything else leaves the command. A MorvaskError shows its
    // Description, and any other exception shows what() decoded as local 8-bit text.
    try {
        handler();
    } catch (const std::exception& e) {
        LogError(context, e);
        const auto* error = dynamic_cast<const MorvaskError*>(&e);
        m_window.MessageBox(Str(kErrorTitle), error ? error->Description() : QString::fromLocal8Bit(e.what()),
                            Icon::None, Buttons::Ok);
    }
}

QString AuctionsDocument::FilesFolder() const
{
    // The blank check keeps an empty name from resolving to the working folder. "D:/bids/x.dat"
    // gives "D:/bids" while that folder exists, else the program folder.
    const QFileInfo current(m_currentAuctionsFile);
    return !m_currentAuctionsFile.trimmed().isEmpty() && current.dir().exists() ? current.absolutePath()
                                                                                  : QDir(ProgramFolder()).absolutePath();
}

bool AuctionsDocument::RefuseWhileInUse()
{
    // false means the command may go ahead.
    if (!m_shell.ListInUse())
        return false;
    m_window.Beep();
    m_window.SetStatusText(Str(kBusy));
    return true;
}

bool AuctionsDocument::ConfirmLeavingPendingSnipes()
{
    // A list shown read-only leaves its snipes to the program that holds its file; the warning is the close
    // warning's, and goes with its setting.
    if (!m_auctions || m_auctions->ReadOnly() || !CurrentSettings().WarnOfSnipesOnExit)
        return true;
    bool pending = false;
    // One pending listing is enough. After that, || skips IsPending for the rest.
    for (const Auction& a : *m_auctions)
        pending = pending || BidStatus::IsPending(a);
    if (!pending)
        return true;
    const QString name = QFileInfo(m_currentAuctionsFile).fileName();
    // Only Yes lets the switch go ahead; any other answer keeps the current file.
    return m_window.MessageBox(Str(kPendingTitle), Fill(kPendingSwitch, {{u"file"_s, name}}), Icon::Warning,
                               Buttons::YesNo) == Answer::Yes;
}

void AuctionsDocument::OpenAuctionsFile(const QString& path)
{
    // The list that goes saves itself to its own file first, and gives up that file's lock.
    OpenAuctionsList(path);
    // Set also for a file opened read-only, so the file dialogs still start in its folder and
    // Export still refuses it as a target.
    m_currentAuctionsFile = path;
    m_shell.PopulateGrid();
}

// --- New, Open, Save As -----------------------------------------------------------------------------------

void AuctionsDocument::mnuFileNew_Click()
{
    // The busy check and the confirmation come before anything changes. The old file joins the
    // recent list before the new one is opened.
    RunReported(u"frmAuctions.mnuFileNew_Click"_s, [this] {
        if (RefuseWhileInUse() || !ConfirmLeavingPendingSnipes())
            return;
        AddRecentlyUsedFile(m_currentAuctionsFile);
        PopulateRecentlyUsedFiles();
        // New opens a fresh, unused file name like any other file and then records it as the last
        // used one.
        const QString path = Auctions::NextFreeAuctionsFileName();
        LogIt(Str(kNewContext), Str(kCreating) + path);
        OpenAuctionsFile(path);
        RecordLastUsedFile(path);
    });
}

void AuctionsDocument::mnuFileOpen_Click()
{
    RunReported(u"frmAuctions.mnuFileOpen_Click"_s, [this] {
        // The busy check comes before the dialog. The pending-bid question comes only once a path
        // is chosen, so cancelling the dialog asks nothing.
        if (RefuseWhileInUse())
            return;
        // Held for the whole command, dialog included.
        RefreshPause pause(m_shell);
        const QString path =
            DialogSeam::GetOpenFileName(m_shell.Window(), Str(kOpenCaption), Str(kAuctionFilter), FilesFolder());
        if (path.isEmpty() || !ConfirmLeavingPendingSnipes())
            return;
        // The old name is taken before OpenAuctionsFile replaces it and is added to the recent
        // files afterwards.
        const QString old = m_currentAuctionsFile;
        LogIt(Str(kOpenContext), Str(kOpening) + path);
        OpenAuctionsFile(path);
        AddRecentlyUsedFile(old);
        PopulateRecentlyUsedFiles();
    });
}

void AuctionsDocument::mnuFileSaveAs_Click()
{
    RunReported(u"frmAuctions.mnuFileSaveAs_Click"_s, [this] {
        RefreshPause pause(m_shell);
        const QString chosen =
            DialogSeam::GetSaveFileName(m_shell.Window(), Str(kSaveAsCaption), Str(kAuctionFilter), true,
                                        FilesFolder())
                .trimmed();
        // No chosen name or no list: nothing happens.
        if (chosen.isEmpty() || !m_auctions)
            return;
        const QString old = m_currentAuctionsFile;
        // A file another program works on is not written over; the list's lock moves with it.
        auto lock = std::make_unique<AuctionsFileLock>(chosen);
        // The held lock's path is compared with the chosen file's lock path. Saving to the file
        // already held keeps that lock rather than trying to lock it a second time.
        const bool same = m_fileLock && AuctionsFileLock::LockPathFor(chosen) == AuctionsFileLock::LockPathFor(m_fileLock->File());
        // A lock that cannot be made at all is left to the save, which reports the folder's fault.
        if (!same && !lock->TryLock() && !lock->Holder().isEmpty()) {
            m_window.MessageBox(Str(kSaveAsCaption), lock->InUseText(), Icon::Warning, Buttons::Ok);
            return;
        }
        LogIt(Str(kSaveAsContext), Str(kSavingAs) + chosen);
        // A list that could not be written goes on with its old file, and the user is told.
        if (!m_auctions->Save(chosen))
            throw StandardError(ErrorNumber::kFileAccess, u"frmAuctions"_s);
        // Only after a successful save does the new lock replace the old one and the channel move.
        // When Save fails, the exception leaves the old lock and channel in place, and the new
        // lock object is destroyed.
        if (!same) {
            m_fileLock = std::move(lock);
            ListenForChanges(chosen);
        }
        // History, the current name, the grid and the recent files all follow the new file only
        // once it is written.
        History::RecordFor(chosen);
        m_currentAuctionsFile = chosen;
        m_shell.PopulateGrid();
        AddRecentlyUsedFile(old);
        PopulateRecentlyUsedFiles();
    });
}

// --- Changes other programs send -----------------------------------------------------------------------

void AuctionsDocument::ListenForChanges(const QString& path)
{
    // The old channel is always dropped first, so a blank path leaves no channel at all.
    m_heldFile.reset();
    if (path.trimmed().isEmpty())
        return;
    m_heldFile = std::make_unique<HeldFileChannel>(*this, path);
    // A channel that cannot listen is only logged; the file stays open and held.
    if (!m_heldFile->Listen())
        LogIt(Str(kOpenListContext), Str(kNoFileChannel) + path);
}

Auctions* AuctionsDocument::HeldList()
{
    // nullptr with no list or a read-only one, so outside changes have no list to act on.
    return m_auctions && !m_auctions->ReadOnly() ? m_auctions.get() : nullptr;
}

bool AuctionsDocument::ListFree() const
{
    // Not while a refresh, a rebuild, a bid or a dialog works on the list.
    return !m_shell.ListInUse() && !ProgramFlags::LoadingAuctions && QApplication::activeModalWidget() == nullptr;
}

void AuctionsDocument::ListChanged()
{
    // The scheduler hears of the change before the grid is rebuilt.
    if (m_scheduler)
        m_scheduler->PendingChanged();
    // The flag is set around the rebuild, so ListFree reports the list busy while the grid is
    // repopulated.
    ProgramFlags::LoadingAuctions = true;
    m_shell.PopulateGrid();
    ProgramFlags::LoadingAuctions = false;
}

int AuctionsDocument::PlaceBidNow(Auction& bid)
{
    // 0 when no scheduler has been set.
    return m_scheduler ? m_scheduler->PlaceBidAndWait(bid) : 0;
}

// --- Recent files ---------------------------------------------------------------------------------------

void AuctionsDocument::SetRecentFilesMenu(QAction* separator, const QList<QAction*>& items)
{
    // Item i captures its own index. Index 0 is the newest file, as PopulateRecentlyUsedFiles lays
    // them out.
    m_mnuRecentFilesSep = separator;
    m_mnuRecentFiles = items;
    for (int i = 0; i < items.size(); ++i)
        connect(items[i], &QAction::triggered, this, [this, i] { mnuRecentFiles_Click(i); });
}

void AuctionsDocument::StoreRecentFiles()
{
    // Every slot is written. With two files, RecentFile1 is the older, RecentFile2 the newer, and
    // 3 to 5 are blank.
    for (int i = 0; i < kRecentCount; ++i)
        SaveSetting(u"Files"_s, u"RecentFile"_s + QString::number(i + 1),
                    i < m_recentFiles.size() ? m_recentFiles[i] : QString());
}

void AuctionsDocument::AddRecentlyUsedFile(const QString& path)
{
    RunLogged(Str(kAddRecentContext), [&] {
        const QString trimmed = path.trimmed();
        if (trimmed.isEmpty())
            return;
        // A file already listed in any letter case is moved to the newest end: [a, b, c] plus "B"
        // gives [a, c, B].
        m_recentFiles.removeIf([&](const QString& known) { return SamePath(known, trimmed); });
        m_recentFiles.append(trimmed);
        // Past five entries, the oldest are dropped from the front.
        while (m_recentFiles.size() > kRecentCount)
            m_recentFiles.removeFirst();
        StoreRecentFiles();
    });
}

void AuctionsDocument::RemoveRecentlyUsedFile(const QString& path)
{
    RunLogged(Str(kRemoveRecentContext), [&] {
        const QString trimmed = path.trimmed();
        // Matching is case-insensitive, and the settings are rewritten even when nothing matched.
        m_recentFiles.removeIf([&](const QString& known) { return SamePath(known, trimmed); });
        StoreRecentFiles();
    });
}

void AuctionsDocument::PopulateRecentlyUsedFiles()
{
    RunLogged(Str(kPopulateRecentContext), [this] {
        for (int i = 0; i < m_mnuRecentFiles.size(); ++i) {
            QAction* item = m_mnuRecentFiles[i];
            // Item i shows entry size-1-i. With three files, item 0 shows entry 2, item 2 shows
            // entry 0, and items 3 and 4 are hidden.
            const qsizetype newest = m_recentFiles.size() - 1 - i;
            // The text reads "&1 path", so the leading digit is the item's keyboard key.
            if (newest >= 0) {
                // A path's own ampersands are shown, not taken as the item's key.
                item->setText(u'&' + QString::number(i + 1) + u' ' +
                              QString(m_recentFiles[newest]).replace(u'&', u"&&"_s));
                item->setVisible(true);
            } else {
                item->setText(QString());
                item->setVisible(false);
            }
        }
        // The separator shows only while there is at least one recent file.
        if (m_mnuRecentFilesSep)
            m_mnuRecentFilesSep->setVisible(!m_recentFiles.isEmpty());
    });
}

void AuctionsDocument::mnuRecentFiles_Click(int index)
{
    RunReported(Str(kRecentContext), [&] {
        // Same newest-first mapping as the menu; an index past the list's end does nothing.
        const qsizetype newest = m_recentFiles.size() - 1 - index;
        if (newest < 0 || RefuseWhileInUse() || !ConfirmLeavingPendingSnipes())
            return;
        const QString old = m_currentAuctionsFile;
        // Copied before AddRecentlyUsedFile and RemoveRecentlyUsedFile shift the list's entries.
        const QString path = m_recentFiles[newest];
        LogIt(Str(kRecentContext), Str(kOpening) + path);
        OpenAuctionsFile(path);
        AddRecentlyUsedFile(old);
        // The old file is added first, then the file just opened is taken out, since it is now the
        // current one.
        RemoveRecentlyUsedFile(path);
        PopulateRecentlyUsedFiles();
    });
}

// --- Export for Excel -----------------------------------------------------------------------------------

void AuctionsDocument::mnuFileExport_Click()
{
    RunReported(u"frmAuctions.mnuFileExport_Click"_s, [this] {
        RefreshPause pause(m_shell);
        const QString path =
            DialogSeam::GetSaveFileName(m_shell.Window(), Str(kExportCaption), Str(kExportFilter), false,
                                        FilesFolder())
                .trimmed();
        if (path.isEmpty() || !m_auctions)
            return;
        // Written over, the auctions file would lose every listing and bid.
        if (SameFile(path, m_currentAuctionsFile)) {
            m_window.MessageBox(Str(kFileErrorTitle), Str(kSameAsAuctions), Icon::Critical, Buttons::Ok);
            return;
        }
        // The question comes only for a file that exists; any answer but Yes stops the export.
        if (QFileInfo::exists(path) &&
            m_window.MessageBox(Str(kOverwriteTitle), Fill(kOverwrite, {{u"file"_s, path}}), Icon::Warning,
                                Buttons::YesNo) != Answer::Yes)
            return;
        // Success and failure each get their own box, decided by ExportToExcel's result alone.
        if (m_auctions->ExportToExcel(path))
            m_window.MessageBox(Str(kExportedTitle), Str(kExported), Icon::Information, Buttons::Ok);
        else
            m_window.MessageBox(Str(kExportErrorTitle), Str(kExportError), Icon::Critical, Buttons::Ok);
    });
}
