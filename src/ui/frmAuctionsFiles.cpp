// The main window's file and row commands: New, Open, Save As, the recent files, Export for Excel, and
// Delete Row(s).

#include "frmAuctions.h"

#include "AuctionGridView.h"
#include "DialogSeam.h"
#include "core/AuctionsFileLock.h"
#include "core/Log.h"
#include "core/MorvaskError.h"
#include "core/Settings.h"
#include "core/Text.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>

using namespace Qt::Literals::StringLiterals;

namespace FileText {
// Context names that tag log lines through LogIt and RunLogged. The menu handlers pass their
// RunReported context inline, except the recent-files click, which reuses kRecentContext.
inline constexpr char16_t kNewContext[] = u"frmAuctions.mnuFileNew";
inline constexpr char16_t kOpenContext[] = u"frmAuctions.mnuFileOpen";
inline constexpr char16_t kSaveAsContext[] = u"frmAuctions.mnuFileSaveAs_Click";
inline constexpr char16_t kRecentContext[] = u"frmAuctions.mnuRecentFiles_Click";
inline constexpr char16_t kAddRecentContext[] = u"frmAuctions.AddRecentlyUsedFile";
inline constexpr char16_t kRemoveRecentContext[] = u"frmAuctions.RemoveRecentlyUsedFile";
inline constexpr char16_t kPopulateRecentContext[] = u"frmAuctions.PopulateRecentlyUsedFiles";
inline constexpr char16_t kDeleteContext[] = u"mnuActionRowDelete.Click";
inline constexpr char16_t kCreating[] = u"Creating new auctions file ";
inline constexpr char16_t kOpening[] = u"Opening auctions file ";
inline constexpr char16_t kSavingAs[] = u"Saving auctions file as ";
inline constexpr char16_t kAuctionFilter[] = u"Auction Files (*.dat);;All Files (*.*)";
inline constexpr char16_t kOpenCaption[] = u"Open";
inline constexpr char16_t kSaveAsCaption[] = u"Save As";
inline constexpr char16_t kErrorTitle[] = u"Morvask";
inline constexpr char16_t kBusy[] = u"Please wait: Morvask is refreshing or bidding. Try again in a moment.";
// The number of recent files kept. StoreRecentFiles writes exactly this many settings,
// Files/RecentFile1 to RecentFile5, and AddRecentlyUsedFile drops the oldest entries beyond it.
inline constexpr int kRecentCount = 5;

inline constexpr char16_t kExportFilter[] = u"Auction Files (*.prn);;All Files (*.*)";
inline constexpr char16_t kExportCaption[] = u"Export for Excel";
inline constexpr char16_t kFileErrorTitle[] = u"File Error";
inline constexpr char16_t kSameAsAuctions[] =
    u"You can not save an export file to the save file name as the current open auctions file";
inline constexpr char16_t kOverwriteTitle[] = u"Overwrite File?";
// {file} is replaced by Fill with the chosen export path.
inline constexpr char16_t kOverwrite[] = u"The file {file} already exists. Do you wish to replace it?";
inline constexpr char16_t kExportedTitle[] = u"File Exported";
inline constexpr char16_t kExported[] =
    u"Your file has been exported to a tab-delimited file that can now be imported into Excel";
inline constexpr char16_t kExportErrorTitle[] = u"Export Error";
inline constexpr char16_t kExportError[] = u"There was a problem exporting your file.";

inline constexpr char16_t kDeleteTitle[] = u"Delete Confirmation";
// {N} is filled with the item number and {D} with its description, which is empty when the list
// has no such item.
inline constexpr char16_t kDeleteOne[] = u"Are you sure you wish to delete item {N} - {D}?";
inline constexpr char16_t kDeleteMany[] = u"Are you sure you wish to delete the following items: {N}?";
inline constexpr char16_t kRemoving[] = u"Removing auction #{N}...";
inline constexpr char16_t kRemoved[] = u"Successfully removed auction#{N}";
} // namespace FileText

using namespace FileText;

namespace {

// A case-insensitive text comparison that does not resolve paths, so "C:\A.dat" matches "c:\a.dat"
// but not a relative spelling of the same file.
bool SamePath(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The same file, however its path is spelled.
bool SameFile(const QString& a, const QString& b)
{
    if (a == b)
        return true;
    // canonicalFilePath is empty for a file that does not exist, so a new export path only matches
    // when spelled exactly like the auctions file.
    const QString ca = QFileInfo(a).canonicalFilePath();
    // The emptiness check stops two missing files, both with empty canonical paths, from counting
    // as the same file.
    return !ca.isEmpty() && ca == QFileInfo(b).canonicalFilePath();
}

} // namespace

// Runs a command and reports any std::exception: it is logged under the context, then shown with
// MorvaskError's Description or else what() decoded as local 8-bit text. Other exception types are
// not caught here.
void frmAuctions::RunReported(const QString& context, const std::function<void()>& handler)
{
    try {
        handler();
    } catch (const std::exception& e) {
        LogError(context, e);
        const auto* error = dynamic_cast<const MorvaskError*>(&e);
        MessageBox(Str(kErrorTitle), error ? error->Description() : QString::fromLocal8Bit(e.what()),
                   Icon::None, Buttons::Ok);
    }
}

bool frmAuctions::ListInUse() const
{
    // True while a refresh or rebuild holds m_busyDepth above zero, or while the scheduler's tick
    // is running.
    return m_busyDepth > 0 || m_scheduler->TickRunning();
}

// Returns true after beeping and showing the busy text in panel 1; callers then return without
// changing anything.
bool frmAuctions::RefuseWhileInUse()
{
    if (!ListInUse())
        return false;
    Beep();
    SetPanel1Text(Str(kBusy));
    return true;
}

// m_currentAuctionsFile changes only after OpenAuctionsList returns, so if loading throws, the
// window still names the old file.
void frmAuctions::OpenAuctionsFile(const QString& path)
{
    // The list that goes saves itself to its own file first, and gives up that file's lock.
    OpenAuctionsList(path);
    m_currentAuctionsFile = path;
    PopulateGrid();
}

// --- New, Open, Save As -----------------------------------------------------------------------------------

void frmAuctions::mnuFileNew_Click()
{
    RunReported(u"frmAuctions.mnuFileNew_Click"_s, [this] {
        if (RefuseWhileInUse())
            return;
        // The file being left becomes the newest recent file; an empty current name is ignored by
        // AddRecentlyUsedFile.
        AddRecentlyUsedFile(m_currentAuctionsFile);
        PopulateRecentlyUsedFiles();
        const QString path = Auctions::NextFreeAuctionsFileName();
        LogIt(Str(kNewContext), Str(kCreating) + path);
        OpenAuctionsFile(path);
        RecordLastUsedFile(path);
    });
}

void frmAuctions::mnuFileOpen_Click()
{
    RunReported(u"frmAuctions.mnuFileOpen_Click"_s, [this] {
        if (RefuseWhileInUse())
            return;
        RefreshPause pause(*this);
        const QString path = DialogSeam::GetOpenFileName(this, Str(kOpenCaption), Str(kAuctionFilter));
        // A cancelled dialog gives an empty path, which leaves the list, file and recent menu as
        // they were.
        if (path.isEmpty())
            return;
        // Captured before OpenAuctionsFile overwrites the current name. It is added to the recent
        // list only after the open succeeded.
        const QString old = m_currentAuctionsFile;
        LogIt(Str(kOpenContext), Str(kOpening) + path);
        OpenAuctionsFile(path);
        AddRecentlyUsedFile(old);
        PopulateRecentlyUsedFiles();
    });
}

void frmAuctions::mnuFileSaveAs_Click()
{
    RunReported(u"frmAuctions.mnuFileSaveAs_Click"_s, [this] {
        RefreshPause pause(*this);
        const QString chosen =
            DialogSeam::GetSaveFileName(this, Str(kSaveAsCaption), Str(kAuctionFilter), true).trimmed();
        // With no list loaded there is nothing to save, so the choice is dropped.
        if (chosen.isEmpty() || !m_auctions)
            return;
        const QString old = m_currentAuctionsFile;
        // A file another program works on is not written over; the list's lock moves with it.
        auto lock = std::make_unique<AuctionsFileLock>(chosen);
        // True when the chosen path shares the lock of the file already held, for example saving
        // as the current file itself. A fresh TryLock would then meet this program's own lock, so
        // the held lock is kept.
        const bool same = m_fileLock && AuctionsFileLock::LockPathFor(chosen) == AuctionsFileLock::LockPathFor(m_fileLock->File());
        // A lock that cannot be made at all is left to the save, which reports the folder's fault.
        if (!same && !lock->TryLock() && !lock->Holder().isEmpty()) {
            // Reached only when the lock fails and names a holder; nothing has been saved or
            // changed yet.
            MessageBox(Str(kSaveAsCaption), lock->InUseText(), Icon::Warning, Buttons::Ok);
            return;
        }
        LogIt(Str(kSaveAsContext), Str(kSavingAs) + chosen);
        // A list that could not be written goes on with its old file, and the user is told.
        if (!m_auctions->Save(chosen))
            throw StandardError(ErrorNumber::kFileAccess, u"frmAuctions"_s);
        // The new lock replaces the old one only after a successful save, which releases the old
        // file's lock. On failure the new lock is destroyed with the lambda.
        if (!same)
            m_fileLock = std::move(lock);
        m_currentAuctionsFile = chosen;
        PopulateGrid();
        // The previous file is recorded only once the save and rename have succeeded.
        AddRecentlyUsedFile(old);
        PopulateRecentlyUsedFiles();
    });
}

// --- Recent files ---------------------------------------------------------------------------------------

void frmAuctions::StoreRecentFiles()
{
    // Every slot is written, unused ones as empty strings, so a shorter list clears stale
    // settings. The oldest path goes to RecentFile1 and the newest last.
    for (int i = 0; i < kRecentCount; ++i)
        SaveSetting(u"Files"_s, u"RecentFile"_s + QString::number(i + 1),
                    i < m_recentFiles.size() ? m_recentFiles[i] : QString());
}

// The list is kept oldest first. The path is trimmed, and a blank path, such as an unnamed current
// file, is ignored.
void frmAuctions::AddRecentlyUsedFile(const QString& path)
{
    RunLogged(Str(kAddRecentContext), [&] {
        const QString trimmed = path.trimmed();
        if (trimmed.isEmpty())
            return;
        // Any earlier case-insensitive copy is removed so the path appears once, now as the
        // newest.
        m_recentFiles.removeIf([&](const QString& known) { return SamePath(known, trimmed); });
        m_recentFiles.append(trimmed);
        // Example: five stored paths plus a new sixth leaves six, and the loop removes the first
        // (oldest), leaving five.
        while (m_recentFiles.size() > kRecentCount)
            m_recentFiles.removeFirst();
        StoreRecentFiles();
    });
}

// A path not in the list leaves it unchanged, but the five settings are still rewritten.
void frmAuctions::RemoveRecentlyUsedFile(const QString& path)
{
    RunLogged(Str(kRemoveRecentContext), [&] {
        const QString trimmed = path.trimmed();
        m_recentFiles.removeIf([&](const QString& known) { return SamePath(known, trimmed); });
        StoreRecentFiles();
    });
}

void frmAuctions::PopulateRecentlyUsedFiles()
{
    RunLogged(Str(kPopulateRecentContext), [this] {
        for (int i = 0; i < m_mnuRecentFiles.size(); ++i) {
            QAction* item = m_mnuRecentFiles[i];
            // Menu item i shows the i-th newest path. With three stored paths, item 0 shows index
            // 2, item 2 shows index 0, and items 3 and 4 get a negative index and are hidden.
            const qsizetype newest = m_recentFiles.size() - 1 - i;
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
        // The separator is shown only when at least one recent path exists.
        m_mnuRecentFilesSep->setVisible(!m_recentFiles.isEmpty());
    });
}

// index is the menu item's position, read with the same newest-first mapping as
// PopulateRecentlyUsedFiles.
void frmAuctions::mnuRecentFiles_Click(int index)
{
    RunReported(Str(kRecentContext), [&] {
        const qsizetype newest = m_recentFiles.size() - 1 - index;
        // An index past the stored paths maps below zero and is ignored, as is a click while the
        // list is in use.
        if (newest < 0 || RefuseWhileInUse())
            return;
        const QString old = m_currentAuctionsFile;
        // Copied before AddRecentlyUsedFile and RemoveRecentlyUsedFile change the list.
        const QString path = m_recentFiles[newest];
        LogIt(Str(kRecentContext), Str(kOpening) + path);
        OpenAuctionsFile(path);
        AddRecentlyUsedFile(old);
        // The opened file leaves the recent list because it is now the current file; the file left
        // behind took its place first.
        RemoveRecentlyUsedFile(path);
        PopulateRecentlyUsedFiles();
    });
}

// --- Export for Excel -----------------------------------------------------------------------------------

void frmAuctions::mnuFileExport_Click()
{
    RunReported(u"frmAuctions.mnuFileExport_Click"_s, [this] {
        RefreshPause pause(*this);
        const QString path =
            DialogSeam::GetSaveFileName(this, Str(kExportCaption), Str(kExportFilter), false).trimmed();
        if (path.isEmpty() || !m_auctions)
            return;
        // Written over, the auctions file would lose every listing and bid.
        if (SameFile(path, m_currentAuctionsFile)) {
            MessageBox(Str(kFileErrorTitle), Str(kSameAsAuctions), Icon::Critical, Buttons::Ok);
            return;
        }
        // Only an existing file prompts the question, and any answer but Yes cancels the export.
        if (QFileInfo::exists(path) && MessageBox(Str(kOverwriteTitle), Fill(kOverwrite, {{u"file"_s, path}}),
                                                  Icon::Warning, Buttons::YesNo) != Answer::Yes)
            return;
        // ExportToExcel's result alone chooses between the success and error messages.
        if (m_auctions->ExportToExcel(path))
            MessageBox(Str(kExportedTitle), Str(kExported), Icon::Information, Buttons::Ok);
        else
            MessageBox(Str(kExportErrorTitle), Str(kExportError), Icon::Critical, Buttons::Ok);
    });
}

// --- Delete Row(s) --------------------------------------------------------------------------------------

void frmAuctions::mnuActionRowDelete_Click()
{
    if (!m_auctions || RefuseWhileInUse())
        return;
    // The wait cursor is set before any early return, so Restore's destructor clears it on every
    // path out, including an empty selection, a refused confirmation or an exception.
    SetWaitCursor(true);
    struct Restore
    {
        frmAuctions& w;
        ~Restore() { w.SetWaitCursor(false); }
    } restore{*this};

    // Item numbers, not row positions, so sorting the grid after selection does not change which
    // listings are removed.
    const QStringList numbers = SelectedItemNumbers();
    if (numbers.isEmpty())
        return;
    // With ConfirmDelete off, the selected listings are removed without asking.
    if (CurrentSettings().ConfirmDelete) {
        QString question;
        if (numbers.size() == 1) {
            const Auction* a = m_auctions->Item(numbers.first());
            question =
                Fill(kDeleteOne, {{u"N"_s, numbers.first()}, {u"D"_s, a ? a->Description() : QString()}});
        } else {
            // Several numbers are listed together, for example "12, 40, 7".
            question = Fill(kDeleteMany, {{u"N"_s, numbers.join(u", "_s)}});
        }
        if (MessageBox(Str(kDeleteTitle), question, Icon::Warning, Buttons::YesNo) != Answer::Yes)
            return;
    }
    // The selection survives sorts and filter changes, so its rows need not be together: the listings go
    // by number, and the grid is rebuilt from what the list then holds.
    for (const QString& number : numbers) {
        LogIt(Str(kDeleteContext), Fill(kRemoving, {{u"N"_s, number}}));
        // A listing whose file could not be backed up stays.
        if (!m_auctions->Remove(number))
            break;
        LogIt(Str(kDeleteContext), Fill(kRemoved, {{u"N"_s, number}}));
    }
    // Rebuilt even after a stopped loop, so the grid shows exactly what the list still holds.
    PopulateGrid();
    // The rebuild saves a list that still has listings; an emptied one is written here.
    if (m_auctions->Count() == 0)
        m_auctions->Save();
    m_grid->ClearCurrentRow();
    // Row commands are re-enabled or disabled only after the current row has been cleared.
    EnableDisableRowOptions();
}
