#pragma once

#include "Auction.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <memory>
#include <vector>

// What loading and saving an auctions file tells the program around it. The default sets the main
// window's caption through Ui() and remembers nothing; the settings layer installs one that records the
// last used file.
class AuctionsFileHost
{
public:
    virtual ~AuctionsFileHost() = default;
    virtual void SetCaption(const QString& caption);
    // Remember the file as the last used one (Files/LastFile; under Hollin2 instead of Hollin when deluxe).
    virtual void RecordLastFile(const QString& path, bool deluxe);
    // A save failed and the list's changes are not on disk. message is the text for the user; again is
    // true while every save since the last good one has failed. The default tells nobody: the programs
    // that check Save's result report it themselves.
    virtual void SaveFailed(const QString& message, bool again);
};

// The program-wide host; SetAuctionsHost(nullptr) restores the default.
AuctionsFileHost& AuctionsHost();
void SetAuctionsHost(AuctionsFileHost* host);

// True when the running executable is named "MorvaskDeluxe" (false when there is no application object).
bool IsDeluxeProgram();
// "Morvask v{major}.{minor}.{revision} - {file name}" ("Morvask Deluxe v..." for the deluxe executable).
// Other copies of the program and the updater recognise a running copy by this form.
QString AuctionsCaption(const QString& path);

// The ordered list of listings, keyed by trimmed item number (keys unique without regard to letter case),
// and its file. The list owns its listings; references stay valid until the listing is removed.
//
// Files are written atomically and readable by their owner only, since they hold bid passwords. A record
// that cannot be read (a line longer than a record among them) is skipped, the first few of them logged,
// and the file as found is kept beside it before anything can overwrite it: as "{file}.unreadable", or
// "{file}.unreadable-2" and on when earlier copies are there (a copy is never written over). A list that
// never writes its file (read-only) keeps no copy.
//
// A snipe's password is kept exactly: in the file's password column when it fits there, otherwise in the
// keyring (the secret store) under the listing's number, the column then left blank.
//
// When the list is destroyed with a file name set, it saves itself first, unless SetSaveOnDiscard(false)
// was called or the last Load could not read its file.
class Auctions
{
public:
    Auctions() = default;
    ~Auctions();
    Auctions(const Auctions&) = delete;
    Auctions& operator=(const Auctions&) = delete;

    // --- The file ---
    QString AuctionsFileName() const { return m_fileName; }
    void SetAuctionsFileName(const QString& path) { m_fileName = path; }

    // Replaces the list by the file's listings (a missing file gives an empty list). False when the file
    // exists but could not be read at all, or the copy of a partly unreadable file could not be made. A
    // pending snipe whose password column is blank takes its password from the keyring.
    bool Load(const QString& path);
    // Records skipped by the last Load.
    int SkippedOnLoad() const { return m_skipped; }
    // Where the last Load kept the file as found when it skipped records; empty otherwise.
    QString UnreadableCopy() const { return m_unreadableCopy; }
    // What the user is told after a Load that skipped records: how many, the file and the kept copy.
    // Empty after a whole load.
    QString PartialLoadReport() const;
    // Writes the whole list, to path when given (which becomes the list's file once it is written). False
    // on any error: the previous file is then left as it was, the list keeps its file, and the host is told
    // (SaveFailed).
    bool Save(const QString& path = QString());
    // Adds one listing's record to the end of the file (creating it), leaving the other records alone.
    bool AppendRecord(Auction& auction);
    // Moves the file aside to "{file}.bak" before a listing is removed; the next Save writes it again.
    bool BackupBeforeRemoval();
    // The first "Auctions{n}.dat" in the program folder that is missing or empty.
    static QString NextFreeAuctionsFileName();

    // Makes sure a snipe about to be set on the listing gets its password back exactly: the file's column
    // takes one that fits (BidPasswordFitsColumn), the keyring any other. False when the keyring does not
    // take it either: the snipe is then to be refused. Call before the snipe is stored.
    bool KeepSnipePassword(const QString& number, const QString& password);
    // The keyring's key of a listing's snipe password.
    static QString SnipePasswordKey(const QString& number);

    void SetSaveOnDiscard(bool on) { m_saveOnDiscard = on; }
    // A list opened read-only (another program holds its file) never writes its file: Save, AppendRecord and
    // BackupBeforeRemoval return false and the list does not save itself when discarded.
    void SetReadOnly(bool on) { m_readOnly = on; }
    bool ReadOnly() const { return m_readOnly; }

    // --- The list ---
    qsizetype Count() const { return static_cast<qsizetype>(m_items.size()); }
    // 0-based; throws MorvaskError 9 when out of range.
    Auction& Item(qsizetype index);
    const Auction& Item(qsizetype index) const;
    // The listing stored under the trimmed number (letter case ignored), or nullptr. A number that is not
    // in a non-empty list is logged as an error (context "Auctions.Item").
    Auction* Item(const QString& number);
    const Auction* Item(const QString& number) const;
    qsizetype IndexOf(const QString& number) const;
    // Whether a listing is stored under the trimmed number, letter case ignored.
    bool Contains(const QString& number) const { return m_index.contains(KeyOf(number)); }
    // Whether some listing's Number equals the text exactly (letter case and blanks count).
    bool Exists(const QString& number) const;

    // Appends under the listing's trimmed Number. Throws MorvaskError 457 when that key is taken.
    Auction& AddLoaded(Auction auction);
    // Removes the listing stored under the trimmed number; nothing else (no backup, no save, no log).
    bool RemoveKey(const QString& number);
    void Clear();
    // Puts the listings in a new order: order[i] is the current index of the listing that goes to i.
    // Throws MorvaskError 5 unless order is a permutation of 0..Count()-1.
    void Reorder(const QList<qsizetype>& order);

    // --- List operations ---
    // Logs, moves the file aside (BackupBeforeRemoval), then removes the listing stored under the trimmed
    // number; the caller saves afterwards. When the backup fails the listing stays. False when nothing was
    // removed.
    bool Remove(const QString& number);
    // Reorders the list by "Number", "Description", "CurrentPrice", "Bids", "Quantity", "Proxy", "EndTime"
    // or "CurrentProfit" (see SortText); ascending when direction is "ASC", descending for anything else.
    // Listings with equal keys are ordered by item number. Another field name orders by item number alone.
    void Sort(const QString& fieldName, const QString& direction);
    // The text Sort orders a listing by: the field's key, then the item number right-aligned in 15
    // characters. Compared without regard to letter case by the locale's collation.
    static QString SortText(Auction& auction, const QString& fieldName);

    // Writes the list as tab-delimited text with a header line, for spreadsheets (replacing the file).
    // False when something failed; the error is logged and the lines written so far stay.
    bool ExportToExcel(const QString& path);

    // Range-for over the listings in order.
    template <typename Inner, typename Value> class Iterator
    {
    public:
        explicit Iterator(Inner it) : m_it(it) {}
        Value& operator*() const { return **m_it; }
        Value* operator->() const { return m_it->get(); }
        Iterator& operator++()
        {
            ++m_it;
            return *this;
        }
        bool operator==(const Iterator& o) const { return m_it == o.m_it; }

    private:
        Inner m_it;
    };
    using Items = std::vector<std::unique_ptr<Auction>>;
    auto begin() { return Iterator<Items::iterator, Auction>(m_items.begin()); }
    auto end() { return Iterator<Items::iterator, Auction>(m_items.end()); }
    auto begin() const { return Iterator<Items::const_iterator, const Auction>(m_items.cbegin()); }
    auto end() const { return Iterator<Items::const_iterator, const Auction>(m_items.cend()); }

private:
    static QString KeyOf(const QString& number);
    bool KeepUnreadableCopy();
    void TakeKeyringPasswords();
    void ForgetKeyringPasswords();

    QString m_fileName;
    Items m_items;
    QHash<QString, Auction*> m_index;
    int m_skipped = 0;
    QString m_unreadableCopy;
    bool m_saveOnDiscard = true;
    bool m_readOnly = false;
    bool m_loadFailed = false;
    bool m_saveFailing = false;
    // Listings (by key) whose snipe password the keyring holds for this list.
    QSet<QString> m_keyringPasswords;
};
