#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class Auctions;

// Adding many listings at once: the item numbers of a seller's listed items, of the items a bidder has bid
// on, or of the user's own watch list on My eBay, offered to the user and added one by one.

// Where the numbers come from; the values are those stored as Preference/MassAdd.
enum class MassAddSource { Seller = 0, Bidder = 1, WatchList = 2 };

// The source a stored Preference/MassAdd value stands for: the seller for anything but 1 and 2.
MassAddSource MassAddSourceFromSetting(int value);

// The limit list of the dialog, in order; "All" stands for 10000.
const QStringList& MassAddLimitTexts();
int MassAddLimitFromText(const QString& text);

// Whether a number is already known (in the list of listings); the readers skip those.
using KnownItem = std::function<bool(const QString&)>;

// The readers, pure functions of the page text as it came.
namespace MassAddReaders {

// The item numbers linked from a seller's or a bidder's list page: every link text after ";item=" up to
// the next double quote (line breaks removed, cut before a "#"), reduced to its number; only links up to the
// page's last "</TR>", so what follows the table (other sellers' featured items) is left out. Numbers that
// are empty, repeated or known are skipped; the search stops once `limit` numbers are kept.
QStringList ListedItemNumbers(const QString& page, int limit, const KnownItem& known);

// The full address of the bidding-on page linked from the My eBay account page (cleaned, blanks removed),
// with "&amp;" turned into "&"; nullopt when the page has no such link.
std::optional<QString> BiddingOnLink(const QString& accountPage);

// The item numbers of the watch-list section of the bidding-on page: after "Items I'm Watching</font>" (or
// "</span>"), up to the first "selected items", each "&amp;item=" up to the next "&". Numbers that are not
// all digits, repeated or known are skipped; at most `limit`. nullopt when the page has no watch-list
// heading.
std::optional<QStringList> WatchListItemNumbers(const QString& page, int limit, const KnownItem& known);

} // namespace MassAddReaders

// What the command reaches outside the list: the main window's refresh timer, pointer and grid, and the
// dialog's progress label. The defaults do nothing (the command-line companion).
class MassAddHost
{
public:
    virtual ~MassAddHost() = default;
    virtual bool RefreshTimerRunning() const { return false; }
    virtual void SetRefreshTimerRunning(bool running) { Q_UNUSED(running); }
    // The hourglass pointer.
    virtual void SetBusy(bool busy) { Q_UNUSED(busy); }
    virtual void SetProgress(const QString& text) { Q_UNUSED(text); }
    // The listings were added: rebuild the grid (without alerts) and save the list.
    virtual void RebuildGrid() {}
    // After the final message: the row commands become available.
    virtual void EnableRowCommands() {}
};

// How one run of the command ended.
enum class MassAddOutcome {
    Added,        // the listings were offered and added (some may have failed); the dialog closes
    NothingFound, // no new numbers were found; the user was told
    Declined,     // the user said No to the question
    SignInFailed, // eBay refused the user ID or password
    Failed,       // the watch list could not be read twice
    Error,        // an unexpected error, logged
};

// The command behind the dialog's OK button and `morvask-cli mass-add`.
class MassAddEbay
{
public:
    MassAddEbay(Auctions& list, MassAddHost& host) : m_list(list), m_host(host) {}

    // Finds the numbers (two attempts for the watch list, none after eBay refused the sign-in), asks the
    // user through Ui(), adds each new listing, marks the user's own bids "PLACED" and reports what failed.
    // The refresh timer is stopped throughout; window events run between listings. Never throws.
    MassAddOutcome Run(MassAddSource source, const QString& userId, const QString& password, int limit);

    // Signs in (ordinary session), reads the account page and the bidding-on page it links, and returns the
    // watch list's new item numbers; nullopt when something failed (the last page read is then kept in the
    // program folder, readable by its owner only). A refused sign-in sets SignInFailed.
    std::optional<QStringList> GetWatchList(const QString& userId, const QString& password, int limit);
    bool SignInFailed() const { return m_signInFailed; }
    // How long finding the numbers may take in all (tests shorten it).
    void SetDiscoveryTimeoutMs(int ms) { m_discoveryMs = ms; }

    // The numbers of the last run that were offered, added and could not be added.
    const QStringList& Found() const { return m_found; }
    const QStringList& Added() const { return m_added; }
    const QStringList& NotAdded() const { return m_notAdded; }

private:
    // The numbers of a seller's or a bidder's list page; nullopt (logged) when the page could not be read.
    std::optional<QStringList> ReadListPage(const QString& url, int limit);
    MassAddOutcome AddFound(MassAddSource source, const QString& userId);
    bool Known(const QString& number) const;
    // The pointer back to normal and the refresh timer running again when it was; once per run.
    void Restore();

    Auctions& m_list;
    MassAddHost& m_host;
    bool m_signInFailed = false;
    bool m_timerWasRunning = false;
    // Reading the lists (both attempts, sign-in included) ends within this time.
    int m_discoveryMs = 120000;
    QStringList m_found;
    QStringList m_added;
    QStringList m_notAdded;
};

namespace MassAddText {
inline constexpr char16_t kOkContext[] = u"frmMassAddEbay.cmdOK_Click";
inline constexpr char16_t kWatchContext[] = u"frmMassAddEbay.GetWatchList";
inline constexpr char16_t kLoadContext[] = u"frmMassAddEbay.Form_Load";
inline constexpr char16_t kUnloadContext[] = u"frmMassAddEbay.Form_Unload";
inline constexpr char16_t kOpenContext[] = u"frmAuctions.mnuActionMassAddEbay_Click";

inline constexpr char16_t kOpening[] = u"Opening Mass Add eBay form";
inline constexpr char16_t kDisplaying[] = u"Displaying Mass Add screen";
inline constexpr char16_t kClosing[] = u"Closing Mass Add screen";
inline constexpr char16_t kBySeller[] = u"Selecting by Seller ID";
inline constexpr char16_t kByBidder[] = u"Selecting by Bidder ID";
inline constexpr char16_t kGettingHtml[] = u"Getting HTML";
inline constexpr char16_t kDeclined[] = u"User declined to add.";
inline constexpr char16_t kAddingLead[] = u"Adding ";
inline constexpr char16_t kAddingTail[] = u" auctions...";
inline constexpr char16_t kDoneAdding[] = u"Done adding auctions";
inline constexpr char16_t kExecutingWatch[] = u"Executing GetWatchList Method";
inline constexpr char16_t kCountIs[] = u"Count is ";
inline constexpr char16_t kWritingOut[] = u"Writing out HTML to ";

inline constexpr char16_t kItemMarker[] = u";item=";
inline constexpr char16_t kRowEnd[] = u"</TR>";
inline constexpr char16_t kWatchHeadingFont[] = u"Items I'm Watching</font>";
inline constexpr char16_t kWatchHeadingSpan[] = u"Items I'm Watching</span>";
inline constexpr char16_t kWatchEnd[] = u"selected items";
inline constexpr char16_t kWatchItem[] = u"&amp;item=";
inline constexpr char16_t kDumpPrefix[] = u"WatchListPage";
inline constexpr char16_t kDumpStamp[] = u"yyyy-mm-dd_hh.mm.ss";
inline constexpr char16_t kDumpSuffix[] = u".htm";

inline constexpr char16_t kLoadTitle[] = u"Mass Load";
inline constexpr char16_t kNoneFound[] = u"Either no items were found or none were found that have not "
                                         u"already been added.";
inline constexpr char16_t kCertain[] = u"If you are certain there are items "
                                       u"that should have been found then please try again.";
inline constexpr char16_t kAskTitle[] = u"Mass Loading Auctions";
inline constexpr char16_t kOneFoundLead[] = u"One auction found (eBay Item ";
inline constexpr char16_t kOneFoundTail[] = u"). Do you wish to add this auction?";
inline constexpr char16_t kManyFoundTail[] = u" eBay items found. Do you wish to add these auctions?";
inline constexpr char16_t kLeftToAdd[] = u"Auctions left to add: ";
inline constexpr char16_t kErrorTitle[] = u"Error";
inline constexpr char16_t kUnableLead[] = u"Unable to add ";
inline constexpr char16_t kUnableTail[] = u" item(s). Possible reasons are invalid auction numbers or "
                                          u"a problem with your internet connection.:";
inline constexpr char16_t kFinishedTitle[] = u"Mass Load Successful";
inline constexpr char16_t kFinished[] = u"Finished loading auctions!";
inline constexpr char16_t kSignInTitle[] = u"Your sign-in information is not valid";
inline constexpr char16_t kSignInText[] = u"Incorrect user ID and/or password";
inline constexpr char16_t kPlaced[] = u"PLACED";
inline constexpr char16_t kCountPicture[] = u"###,###,##0";
// The list page could not be read (a failure, not a list without items).
inline constexpr char16_t kListPageUnread[] = u"The list page could not be read: ";
inline constexpr char16_t kDiscoveryTimedOut[] = u"Finding the items took too long; giving up";
} // namespace MassAddText
