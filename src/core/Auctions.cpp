/*
 * Keeps the ordered list of listings in memory and moves it to and from its fixed-record auctions
 * file. Load empties the list, passes each line through DecodeAuctionRecord into AddLoaded, counts
 * and logs the records it cannot read, copies a partly read file aside, and then fills blank snipe
 * passwords from the keyring. Save encodes every listing into 1 MiB chunks of a QSaveFile, lets
 * InFlightBids put confirmation marks back at each record's byte offset, and then commits.
 * AppendRecord and BackupBeforeRemoval work on the file in place. m_items holds the order and owns
 * the listings, m_index maps each case-folded trimmed number to the same objects, and the
 * list-changing methods keep the two in step.
 */
#include "Auctions.h"

#include "AuctionRecord.h"
#include "InFlightBids.h"
#include "Log.h"
#include "MorvaskError.h"
#include "PrivateFiles.h"
#include "ProgramFolder.h"
#include "SecretStore.h"
#include "Text.h"
#include "TextFile.h"
#include "UiHooks.h"
#include "Version.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

namespace Text {
// Contexts passed to LogIt and LogError; the char16_t texts below carry {name} placeholders that
// Fill replaces.
const QString kLoadContext = QStringLiteral("Auctions.Load");
const QString kSaveContext = QStringLiteral("Auctions.Save");
const QString kAddContext = QStringLiteral("Auctions.Add");
const QString kRemoveContext = QStringLiteral("Auctions.Remove");
const QString kTerminateContext = QStringLiteral("Auctions.Class_Terminate");
const QString kLoading = QStringLiteral("Loading auctions...");
const QString kOpening = QStringLiteral("Opening Auctions File ");
const QString kSaving = QStringLiteral("Saving auctions...");
const QString kBackingUp = QStringLiteral("Backing up auctions file to ");
const QString kDeletingOldBackup = QStringLiteral("  Deleting old back up file");
const QString kRenaming = QStringLiteral("Renaming existing auctions file from ");
const QString kCheckpointLead = QStringLiteral("  Check point before error was ");
const QString kKeptUnreadable = QStringLiteral("  Not everything was read; the file as found is kept as ");
const QString kReadingLine = QStringLiteral("reading the record on line ");
inline constexpr char16_t kLineTooLong[] = u"  Line {line} is longer than a record and was not read";
inline constexpr char16_t kLeftOut[] = u"  {count} unreadable record(s) left out";
inline constexpr char16_t kFirstLogged[] = u"; only the first {count} are logged";
inline constexpr char16_t kReportOne[] =
    u"1 record of {file} could not be read and was left out (see the log).";
inline constexpr char16_t kReportMany[] =
    u"{count} records of {file} could not be read and were left out (see the log).";
inline constexpr char16_t kReportKept[] = u" The file as it was found is kept as {copy}.";
inline constexpr char16_t kReportUntouched[] = u" The file is left as it is.";
inline constexpr char16_t kSaveFailed[] =
    u"The auctions file {file} could not be saved ({why}); the latest changes are not on disk.";
inline constexpr char16_t kNoKeyringPassword[] =
    u"  The keyring gave no password for the pending snipe on item {N}; it cannot be placed";
} // namespace Text

// A file of garbage must not bury the log: the first few unreadable records are logged one by one, the
// rest only counted.
constexpr int kUnreadableLogged = 10;

// Auctions files carry bid passwords.
constexpr QFileDevice::Permissions kOwnerOnly = PrivateFiles::kFile;

// AuctionsHost falls back to g_defaultHost while g_host is null, so a host is always at hand.
AuctionsFileHost g_defaultHost;
AuctionsFileHost* g_host = nullptr;

// Strips only spaces, not tabs or line breaks; "  12 " gives "12", and a text of spaces only gives
// an empty string.
QString TrimBlanks(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text[begin] == u' ')
        ++begin;
    while (end > begin && text[end - 1] == u' ')
        --end;
    return text.mid(begin, end - begin);
}

// Error 75 with a message of the form "Cannot open /path: reason", shared by all of the file
// operations here.
MorvaskError FileError(const QString& source, const QString& what, const QString& path, const QString& why)
{
    return MorvaskError(75, source, what + u' ' + path + QStringLiteral(": ") + why);
}

} // namespace

void AuctionsFileHost::SetCaption(const QString& caption)
{
    Ui().SetCaption(caption);
}

// The default remembers nothing; the settings layer's host overrides this.
void AuctionsFileHost::RecordLastFile(const QString& path, bool deluxe)
{
    Q_UNUSED(path);
    Q_UNUSED(deluxe);
}

// Deliberately silent by default, since callers check Save's result themselves.
void AuctionsFileHost::SaveFailed(const QString& message, bool again)
{
    Q_UNUSED(message);
    Q_UNUSED(again);
}

AuctionsFileHost& AuctionsHost()
{
    return g_host ? *g_host : g_defaultHost;
}

void SetAuctionsHost(AuctionsFileHost* host)
{
    g_host = host;
}

// completeBaseName drops only the last suffix, so "MorvaskDeluxe.exe" matches; the comparison is
// case-sensitive.
bool IsDeluxeProgram()
{
    if (!QCoreApplication::instance())
        return false;
    return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName() == u"MorvaskDeluxe";
}

QString AuctionsCaption(const QString& path)
{
    const QString version = ProgramVersion();
    return (IsDeluxeProgram() ? QStringLiteral("Morvask Deluxe v") : QStringLiteral("Morvask v")) + version +
           QStringLiteral(" - ") + QFileInfo(path).fileName();
}

// The destructor must not throw, so a failing Save is only logged. A failed Load skips the save,
// which keeps a half-read list from overwriting its file.
Auctions::~Auctions()
{
    if (!m_saveOnDiscard || m_loadFailed || m_readOnly || m_fileName.isEmpty())
        return;
    try {
        Save();
    } catch (const std::exception& e) {
        LogError(Text::kTerminateContext, e);
    }
}

// --- The file ---

bool Auctions::Load(const QString& path)
{
    const QString& ctx = Text::kLoadContext;
    try {
        LogIt(ctx, Text::kLoading);
        // The name is set before anything can fail. m_loadFailed then stops the destructor from
        // saving a half-read list over it.
        m_fileName = path;
        Clear();
        m_skipped = 0;
        m_unreadableCopy.clear();
        m_loadFailed = false;
        // Only this list's record of keyring entries is cleared; the keyring itself keeps them.
        m_keyringPasswords.clear();
        const bool existed = QFile::exists(path);
        if (existed) {
            LogIt(ctx, Text::kOpening + path);
            // A folder, pipe or device would fail, block or never end.
            if (!QFileInfo(path).isFile())
                throw FileError(ctx, QStringLiteral("Cannot open"), path,
                                QStringLiteral("not a regular file"));
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly))
                throw FileError(ctx, QStringLiteral("Cannot open"), path, file.errorString());
            // The separator is read once, so every record of one load uses the same one.
            const QString separator = LocaleDecimalSeparator();
            const bool read =
                ReadAuctionRecordLines(file, [&](qsizetype lineNumber, const QString& line, bool tooLong) {
                    // A blank line holds nothing to lose.
                    if (!tooLong && TrimBlanks(line).isEmpty())
                        return;
                    // Decided before the count grows, so with kUnreadableLogged at 10 the skips
                    // numbered 0 to 9 are logged and later ones only counted.
                    const bool logIt = m_skipped < kUnreadableLogged;
                    if (tooLong) {
                        // Two records joined, or no record at all: guessing where one ends could lose both.
                        ++m_skipped;
                        if (logIt)
                            LogIt(ctx, Fill(Text::kLineTooLong, {{u"line"_s, QString::number(lineNumber)}}));
                        return;
                    }
                    try {
                        // A duplicate number makes AddLoaded throw 457, so it is counted and
                        // logged like any unreadable record.
                        AddLoaded(DecodeAuctionRecord(line, separator));
                    } catch (const std::exception& e) {
                        ++m_skipped;
                        if (logIt)
                            LogError(ctx, e, Text::kReadingLine + QString::number(lineNumber));
                    }
                });
            // A read error discards nothing already added, but the catch below marks the load as
            // failed.
            if (!read)
                throw FileError(ctx, QStringLiteral("Cannot read"), path, file.errorString());
            file.close();
            // Runs after every record is in, because it looks at all pending snipes at once.
            TakeKeyringPasswords();
            if (m_skipped > 0) {
                QString leftOut = Fill(Text::kLeftOut, {{u"count"_s, QString::number(m_skipped)}});
                if (m_skipped > kUnreadableLogged)
                    leftOut += Fill(Text::kFirstLogged, {{u"count"_s, QString::number(kUnreadableLogged)}});
                LogIt(ctx, leftOut);
                // If the copy cannot be made, the readable records stay in the list. m_loadFailed
                // still blocks the destructor's save, so the damaged file survives.
                if (!KeepUnreadableCopy()) {
                    m_loadFailed = true;
                    return false;
                }
            }
        }
        // The caption is set even for a missing file, but only an existing one is recorded as the
        // last file.
        AuctionsHost().SetCaption(AuctionsCaption(path));
        if (existed)
            AuctionsHost().RecordLastFile(path, IsDeluxeProgram());
        return true;
    } catch (const std::exception& e) {
        LogError(ctx, e);
        m_loadFailed = true;
        return false;
    }
}

// Before the next Save can overwrite a file that was not read whole, keep it as it was found. Every copy
// gets a name of its own: a second damaged load must not destroy what the first one rescued.
bool Auctions::KeepUnreadableCopy()
{
    // A list that never writes its file leaves it as it is; there is nothing to rescue it from.
    if (m_readOnly)
        return true;
    try {
        QFile original(m_fileName);
        QString copy;
        // Tries "{file}.unreadable", then "{file}.unreadable-2", "-3" and on, until a copy
        // succeeds.
        for (int n = 1;; ++n) {
            copy = m_fileName + QStringLiteral(".unreadable");
            if (n > 1)
                copy += u'-' + QString::number(n);
            if (QFile::exists(copy))
                continue;
            // Copying never replaces a file: one made meanwhile by another program only moves us on.
            if (original.copy(copy))
                break;
            // A failed copy whose target now exists was beaten by another writer, so the loop
            // moves on. Otherwise the failure is real.
            if (!QFile::exists(copy))
                throw FileError(Text::kLoadContext, QStringLiteral("Cannot copy to"), copy,
                                original.errorString());
        }
        // The copy holds bid passwords, just as the original does.
        QFile::setPermissions(copy, kOwnerOnly);
        LogIt(Text::kLoadContext, Text::kKeptUnreadable + copy);
        m_unreadableCopy = copy;
        return true;
    } catch (const std::exception& e) {
        LogError(Text::kLoadContext, e);
        return false;
    }
}

QString Auctions::PartialLoadReport() const
{
    if (m_skipped == 0)
        return QString();
    // Chooses the singular text for exactly one skipped record. When the copy failed on a writable
    // list, no tail is added, since Load already returned false.
    QString report = Fill(m_skipped == 1 ? Text::kReportOne : Text::kReportMany,
                          {{u"count"_s, QString::number(m_skipped)}, {u"file"_s, m_fileName}});
    if (!m_unreadableCopy.isEmpty())
        report += Fill(Text::kReportKept, {{u"copy"_s, m_unreadableCopy}});
    else if (m_readOnly)
        report += Str(Text::kReportUntouched);
    return report;
}

bool Auctions::Save(const QString& path)
{
    const QString& ctx = Text::kSaveContext;
    // Read-only refusal does not tell the host through SaveFailed.
    if (m_readOnly)
        return false;
    // The list takes the new name only once the file is written: after a failed Save As, every later save
    // still goes to the file the window names.
    const QString target = path.isEmpty() ? m_fileName : path;
    try {
        LogIt(ctx, Text::kSaving);
        if (target.isEmpty())
            throw MorvaskError(75, ctx, QStringLiteral("No auctions file name"));
        // Written beside the file and renamed over it at the end, so a failure leaves the old file whole.
        QSaveFile file(target);
        if (!file.open(QIODevice::WriteOnly))
            throw FileError(ctx, QStringLiteral("Cannot write"), target, file.errorString());
        // Restricts permissions before any record with a password is written.
        file.setPermissions(kOwnerOnly);
        const QString separator = LocaleDecimalSeparator();
        QByteArray chunk;
        // Records are gathered into 1 MiB chunks before writing. The reserve adds room for one
        // more record and its CR LF, so the append that crosses the threshold does not reallocate.
        constexpr qsizetype kChunk = 1 << 20;
        chunk.reserve(kChunk + AuctionRecord::kLength + 2);
        const auto flush = [&] {
            if (file.write(chunk) != chunk.size())
                throw FileError(ctx, QStringLiteral("Cannot write"), target, file.errorString());
            chunk.clear();
        };
        // The byte offset of each record's start, assuming every line takes kLength + 2 bytes. The
        // third record starts at 2 × 1066 = 2132.
        QHash<QString, qint64> offsets;
        qint64 written = 0;
        for (const auto& item : m_items) {
            item->CurrentProfit(); // recomputes the stored profit before it is written
            offsets.insert(InFlightBids::KeyOf(item->Number()), written);
            // The empty check skips the hash lookup in the usual case. A pending snipe whose
            // password the keyring holds and the column cannot keep is written with a blank
            // column.
            if (!m_keyringPasswords.isEmpty() && m_keyringPasswords.contains(KeyOf(item->Number())) &&
                item->BidPending() && !BidPasswordFitsColumn(item->MyBidPassword())) {
                // The keyring holds this one; the column would keep it only cut or trimmed.
                Auction withoutPassword = *item;
                // Only the copy loses its password; the listing in memory keeps it for the snipe.
                withoutPassword.SetMyBidPassword(QString());
                chunk += TextFile::ToWindows1252(EncodeAuctionRecord(withoutPassword, separator));
            } else {
                chunk += TextFile::ToWindows1252(EncodeAuctionRecord(*item, separator));
            }
            chunk += "\r\n";
            written += AuctionRecord::kLength + 2;
            if (chunk.size() >= kChunk)
                flush();
        }
        // Writes whatever is left after the loop; an empty chunk writes zero bytes and passes the
        // size check.
        flush();
        {
            // A confirmation that left meanwhile keeps its mark in the file that replaces this one.
            InFlightBids::SaveGuard marks(m_fileName);
            if (!marks.Apply(file, offsets) || !file.commit())
                throw FileError(ctx, QStringLiteral("Cannot write"), target, file.errorString());
        }
        // Reached only after commit, so a failed Save As leaves the list on its old file.
        m_fileName = target;
        m_loadFailed = false;
        m_saveFailing = false;
        // After a good save, keyring entries that the file no longer needs are dropped.
        ForgetKeyringPasswords();
        AuctionsHost().SetCaption(AuctionsCaption(m_fileName));
        AuctionsHost().RecordLastFile(m_fileName, IsDeluxeProgram());
        return true;
    } catch (const std::exception& e) {
        LogError(ctx, e);
        // A MorvaskError gives its own description; other exceptions give what(), read as local
        // 8-bit text.
        const auto* error = dynamic_cast<const MorvaskError*>(&e);
        const QString why = error ? error->Description() : QString::fromLocal8Bit(e.what());
        // again is the previous state: false on the first failure, then true until a save succeeds
        // and resets m_saveFailing.
        const bool again = std::exchange(m_saveFailing, true);
        AuctionsHost().SaveFailed(Fill(Text::kSaveFailed, {{u"file"_s, target}, {u"why"_s, why}}), again);
        return false;
    }
}

bool Auctions::AppendRecord(Auction& auction)
{
    const QString& ctx = Text::kAddContext;
    if (m_readOnly)
        return false;
    try {
        // Encodes with the user's regional separator, as the default argument gives.
        auction.CurrentProfit(); // recomputes, as Save does
        QByteArray record = TextFile::ToWindows1252(EncodeAuctionRecord(auction));
        record += "\r\n";
        QFile file(m_fileName);
        // ReadWrite together with Append lets the last byte be read back, while every write still
        // lands at the end.
        if (m_fileName.isEmpty() || !file.open(QIODevice::ReadWrite | QIODevice::Append))
            throw FileError(ctx, QStringLiteral("Cannot append to"), m_fileName, file.errorString());
        file.setPermissions(kOwnerOnly);
        // A last line left without its end (an edited file) would swallow the new record.
        const qint64 size = file.size();
        // If a file ends in "…X" with no line end, CR LF is put in front of the new record, so it
        // starts on a line of its own.
        if (size > 0 && file.seek(size - 1)) {
            char last = 0;
            if (file.read(&last, 1) == 1 && last != '\n')
                record.prepend("\r\n");
        }
        if (file.write(record) != record.size() || !file.flush())
            throw FileError(ctx, QStringLiteral("Cannot append to"), m_fileName, file.errorString());
        return true;
    } catch (const std::exception& e) {
        LogError(ctx, e);
        return false;
    }
}

bool Auctions::BackupBeforeRemoval()
{
    const QString& ctx = Text::kRemoveContext;
    if (m_readOnly)
        return false;
    QString checkpoint;
    try {
        const QString backup = m_fileName + QStringLiteral(".bak");
        LogIt(ctx, Text::kBackingUp + backup + QStringLiteral("..."));
        // Each step names itself in checkpoint, and the catch logs the one that was running.
        checkpoint = QStringLiteral("checking for existence of auctions file");
        // After an earlier removal the file is already aside; the backup is then the only copy, so it stays.
        if (!QFile::exists(m_fileName))
            return true;
        checkpoint = QStringLiteral("checking for existence of previous backup file");
        // The old backup is removed first because QFile::rename does not replace an existing file.
        if (QFile::exists(backup)) {
            LogIt(ctx, Text::kDeletingOldBackup);
            checkpoint = QStringLiteral("deleting previous backup file");
            if (!QFile::remove(backup))
                throw FileError(ctx, QStringLiteral("Cannot delete"), backup,
                                QStringLiteral("remove failed"));
        }
        const QString renaming = Text::kRenaming + m_fileName + QStringLiteral(" to ") + backup;
        LogIt(ctx, QStringLiteral("  ") + renaming);
        checkpoint = renaming;
        QFile file(m_fileName);
        if (!file.rename(backup))
            throw FileError(ctx, QStringLiteral("Cannot rename"), m_fileName, file.errorString());
        QFile::setPermissions(backup, kOwnerOnly);
        return true;
    } catch (const std::exception& e) {
        LogError(ctx, e, checkpoint, Text::kCheckpointLead);
        return false;
    }
}

QString Auctions::NextFreeAuctionsFileName()
{
    // Checks Auctions1.dat, Auctions2.dat and on; an existing file of zero bytes counts as free.
    for (int n = 1;; ++n) {
        const QString path =
            ProgramFile(QStringLiteral("Auctions") + QString::number(n) + QStringLiteral(".dat"));
        const QFileInfo info(path);
        if (!info.exists() || info.size() == 0)
            return path;
    }
}

// --- Snipe passwords ---

QString Auctions::SnipePasswordKey(const QString& number)
{
    // Trims but keeps letter case, unlike KeyOf; " A12 " gives "Snipes/A12".
    return QStringLiteral("Snipes/") + TrimBlanks(number);
}

bool Auctions::KeepSnipePassword(const QString& number, const QString& password)
{
    // The set is keyed by KeyOf, while the keyring uses SnipePasswordKey.
    const QString key = KeyOf(number);
    SecretStore& keyring = CurrentSecretStore();
    // A fitting password goes to the column. A keyring entry is removed only if this list had
    // recorded one for the listing.
    if (BidPasswordFitsColumn(password)) {
        if (m_keyringPasswords.remove(key))
            keyring.Remove(SnipePasswordKey(number));
        return true;
    }
    // On a keyring write failure the set is left unchanged and the caller refuses the snipe.
    if (!keyring.Write(SnipePasswordKey(number), password))
        return false;
    m_keyringPasswords.insert(key);
    return true;
}

// A pending snipe whose password column is blank had a password the column could not keep.
void Auctions::TakeKeyringPasswords()
{
    for (const auto& item : m_items) {
        Auction& a = *item;
        // Only pending snipes with a blank column can have their password in the keyring.
        if (!a.BidPending() || !a.MyBidPassword().isEmpty())
            continue;
        // An empty secret counts as missing, so the listing keeps its blank password and the gap
        // is logged.
        if (const std::optional<QString> secret = CurrentSecretStore().Read(SnipePasswordKey(a.Number()));
            secret && !secret->isEmpty()) {
            a.SetMyBidPassword(*secret);
            m_keyringPasswords.insert(KeyOf(a.Number()));
        } else {
            LogIt(Text::kLoadContext, Fill(Text::kNoKeyringPassword, {{u"N"_s, a.Number()}}));
        }
    }
}

// Once the file no longer needs them, the keyring lets go of the snipe passwords it held for this list.
void Auctions::ForgetKeyringPasswords()
{
    // erase returns the next position, so entries can be dropped while iterating.
    for (auto it = m_keyringPasswords.begin(); it != m_keyringPasswords.end();) {
        const Auction* a = m_index.value(*it, nullptr);
        // Still needed: the listing is there, pending, and its password cannot live in the column.
        if (a && a->BidPending() && !BidPasswordFitsColumn(a->MyBidPassword())) {
            ++it;
            continue;
        }
        // A removed listing has no Number, so the stored key itself names the keyring entry.
        CurrentSecretStore().Remove(SnipePasswordKey(a ? a->Number() : *it));
        it = m_keyringPasswords.erase(it);
    }
}

// --- The list ---

QString Auctions::KeyOf(const QString& number)
{
    // Two numbers differing only in case or outer spaces share a key; " Ab12 " and "ab12" both
    // give "ab12".
    return TrimBlanks(number).toCaseFolded();
}

Auction& Auctions::Item(qsizetype index)
{
    if (index < 0 || index >= Count())
        throw MorvaskError(9, QStringLiteral("Auctions"), QStringLiteral("Subscript out of range"));
    return *m_items[static_cast<size_t>(index)];
}

const Auction& Auctions::Item(qsizetype index) const
{
    // Shares the range check and error 9 of the non-const overload.
    return const_cast<Auctions*>(this)->Item(index);
}

Auction* Auctions::Item(const QString& number)
{
    return const_cast<Auction*>(std::as_const(*this).Item(number));
}

const Auction* Auctions::Item(const QString& number) const
{
    // An empty list answers nullptr without logging an error.
    if (m_items.empty())
        return nullptr;
    Auction* found = m_index.value(KeyOf(number), nullptr);
    if (!found)
        LogError(QStringLiteral("Auctions.Item"),
                 MorvaskError(5, QStringLiteral("Auctions"),
                              QStringLiteral("Invalid procedure call or argument")));
    return found;
}

qsizetype Auctions::IndexOf(const QString& number) const
{
    const Auction* found = m_index.value(KeyOf(number), nullptr);
    if (!found)
        return -1;
    // The index gives the object, and a linear scan finds its position.
    for (size_t i = 0; i < m_items.size(); ++i) {
        if (m_items[i].get() == found)
            return static_cast<qsizetype>(i);
    }
    return -1;
}

bool Auctions::Exists(const QString& number) const
{
    // Looks up the case-folded text untrimmed, then requires an exact match. With a stored "AB1",
    // Exists("AB1") is true and Exists("ab1") is false.
    const Auction* found = m_index.value(number.toCaseFolded(), nullptr);
    return found && found->Number() == number;
}

Auction& Auctions::AddLoaded(Auction auction)
{
    const QString key = KeyOf(auction.Number());
    // The check comes before the move, so a refused listing never enters m_items.
    if (m_index.contains(key))
        throw MorvaskError(
            457, QStringLiteral("Auctions"),
            QStringLiteral("This key is already associated with an element of this collection: ") +
                auction.Number());
    // Each listing sits behind its own unique_ptr, so the pointers in m_index stay valid as the
    // vector grows or is reordered.
    m_items.push_back(std::make_unique<Auction>(std::move(auction)));
    Auction* stored = m_items.back().get();
    m_index.insert(key, stored);
    return *stored;
}

bool Auctions::RemoveKey(const QString& number)
{
    // take removes the index entry; erasing the unique_ptr then destroys the listing.
    Auction* found = m_index.take(KeyOf(number));
    if (!found)
        return false;
    const auto it =
        std::find_if(m_items.begin(), m_items.end(), [&](const auto& p) { return p.get() == found; });
    m_items.erase(it);
    return true;
}

void Auctions::Clear()
{
    m_index.clear();
    m_items.clear();
}

// Only m_items changes, since m_index points at the same objects.
void Auctions::Reorder(const QList<qsizetype>& order)
{
    const qsizetype n = Count();
    std::vector<bool> seen(static_cast<size_t>(n), false);
    bool ok = order.size() == n;
    for (qsizetype k = 0; ok && k < order.size(); ++k) {
        const qsizetype i = order[k];
        // Each position must be in range and must not repeat. Together with the size check this
        // makes order a permutation.
        ok = i >= 0 && i < n && !seen[static_cast<size_t>(i)];
        if (ok)
            seen[static_cast<size_t>(i)] = true;
    }
    if (!ok)
        throw MorvaskError(5, QStringLiteral("Auctions"),
                           QStringLiteral("Invalid procedure call or argument"));
    Items reordered;
    reordered.reserve(static_cast<size_t>(n));
    for (const qsizetype i : order)
        reordered.push_back(std::move(m_items[static_cast<size_t>(i)]));
    m_items = std::move(reordered);
}
