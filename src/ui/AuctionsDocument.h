#pragma once

#include "core/Auctions.h"
#include "core/AuctionsFileLock.h"
#include "core/UiHooks.h"
#include "engine/FileChanges.h"

#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>

class AuctionsFileHost;
class HeldFileChannel;
class MainWindowShell;
class QAction;
class SnipeScheduler;

// The open auctions file as a document: its list and lock, New, Open, Save As, the recent files and Export
// for Excel, and the report of a file read only in part. A file another program holds is opened read-only.
// A file it holds takes the changes other programs send it (morvask-cli's snipe, add, bid and cancel).
class AuctionsDocument : public QObject, public HeldFileHost
{
    Q_OBJECT
public:
    AuctionsDocument(MainWindowShell& shell, UiHooks& window, QObject* parent = nullptr);
    ~AuctionsDocument() override;

    // The open list; nullptr before one is loaded and after Close.
    Auctions* List() const { return m_auctions.get(); }
    QString CurrentAuctionsFile() const { return m_currentAuctionsFile; }
    void SetCurrentAuctionsFile(const QString& path) { m_currentAuctionsFile = path; }

    // The list's host that records the file in use as the last used one (start-up installs it).
    void InstallAuctionsHost();
    // Opens an auctions file into a fresh list, locked for this program; the list it replaces saves itself
    // to its own file first and gives up that file's lock.
    void OpenAuctionsList(const QString& path);
    // Lets the list go (it saves itself) with its lock.
    void Close();

    void mnuFileNew_Click();
    void mnuFileOpen_Click();
    void mnuFileSaveAs_Click();
    void mnuFileExport_Click();
    void mnuRecentFiles_Click(int index);

    // Where the file dialogs open: the folder of the open auctions file, else the program folder that keeps
    // them.
    QString FilesFolder() const;

    // The recent files, oldest first; the File menu's items show them newest first.
    const QStringList& RecentFiles() const { return m_recentFiles; }
    void SetRecentFiles(const QStringList& paths) { m_recentFiles = paths; }
    void SetRecentFilesMenu(QAction* separator, const QList<QAction*>& items);
    void AddRecentlyUsedFile(const QString& path);
    void RemoveRecentlyUsedFile(const QString& path);
    void PopulateRecentlyUsedFiles();

    // While something that lets window events run uses the list, a command that replaces or removes listings
    // is refused with a beep and a word in the status bar; true then.
    bool RefuseWhileInUse();

    // The engine that arms a snipe another program sends and places its immediate bids.
    void SetScheduler(SnipeScheduler* scheduler) { m_scheduler = scheduler; }
    // HeldFileHost
    Auctions* HeldList() override;
    bool ListFree() const override;
    void ListChanged() override;
    int PlaceBidNow(Auction& bid) override;

signals:
    // The list the snipe scheduler is to watch: nullptr before the list goes and for one shown read-only.
    void ArmedListChanged(Auctions* list);

private:
    // Before another file replaces this one: its pending bids would not be placed, so the user is asked as on
    // closing; true when the switch may go ahead.
    bool ConfirmLeavingPendingSnipes();
    // Replaces the list by the listings of the file and shows them.
    void OpenAuctionsFile(const QString& path);
    // Tells the user that the list just loaded left records out, before anything saves over the file.
    void ReportPartialLoad();
    // Runs a file command; an error is logged under context and its description shown in a message box.
    void RunReported(const QString& context, const std::function<void()>& handler);
    void StoreRecentFiles();
    // Takes the held file's channel; changes sent to it are made on this list.
    void ListenForChanges(const QString& path);

    MainWindowShell& m_shell;
    UiHooks& m_window;
    std::unique_ptr<Auctions> m_auctions;
    std::unique_ptr<AuctionsFileLock> m_fileLock;
    std::unique_ptr<HeldFileChannel> m_heldFile;
    SnipeScheduler* m_scheduler = nullptr;
    std::unique_ptr<AuctionsFileHost> m_auctionsHost;
    QString m_currentAuctionsFile;
    QStringList m_recentFiles;
    QList<QAction*> m_mnuRecentFiles;
    QAction* m_mnuRecentFilesSep = nullptr;
};
