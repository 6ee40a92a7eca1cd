#pragma once

#include "core/DateTime.h"

#include <QString>
#include <functional>

class Auction;

// The refresh of one listing from its eBay item page: fetch, recognise the kind of listing, read every field
// by eBay's markers, detect changes the user should see, store into the record.

// Where the refresh gets its pages. The default is the program's transport; morvask-cli answers every fetch
// with a saved page, tests with the simulator or canned pages.
class PageFetcher
{
public:
    virtual ~PageFetcher() = default;
    // The anonymous, blocking read.
    virtual QString GetHTML(const QString& url) = 0;
    // The read through a signed-in session; `mature` selects the mature-audiences session.
    virtual QString OpenURL(const QString& url, bool& mature) = 0;
};

// The mature-audiences login the refresh needs for listings in eBay's adult category. The sign-in installs
// the real one; until then this default fails cleanly (the refresh then reads eBay's login page and fails).
class AdultSignIn
{
public:
    virtual ~AdultSignIn() = default;
    // Signs in to the adult area with form-encoded credentials (empty ones mean the user's own).
    virtual bool AdultLogin(QString& userId, QString& password)
    {
        Q_UNUSED(userId);
        Q_UNUSED(password);
        return false;
    }
    // Both the user ID and the password of the last adult-area login are held.
    virtual bool HasMatureCredentials() const { return false; }
    // Forgets them (eBay asked for the adult login again).
    virtual void ClearMatureCredentials() {}
};

// Program-wide seams; nullptr restores the default.
PageFetcher& ThePageFetcher();
void SetPageFetcher(PageFetcher* fetcher);
AdultSignIn& TheAdultSignIn();
void SetAdultSignIn(AdultSignIn* signIn);
// Hours to add to the local time to get eBay time. The default reckons it from the settings and the
// system time zone.
float RefreshTimeDifferential();
void SetTimeDifferentialSource(std::function<float()> source);

// Refreshes the listing unless it has ended; true when it is up to date or was refreshed successfully.
// Never throws.
bool UpdateAuctionData(Auction& auction);
// The refresh itself, through the listing source the settings choose; true on success. Never throws: errors
// are logged and give false.
bool GetEbayAuctionData(Auction& auction);

// A date-time in the system's general date format (the locale's short date and its time with seconds;
// the time is left out at midnight), as alerts show dates.
QString GeneralDateText(const DateTime& value);

namespace RefreshText {
inline constexpr char16_t kContext[] = u"Auction.GetEbayAuctionData";
inline constexpr char16_t kUpdateContext[] = u"Auction.UpdateAuctionData";
inline constexpr char16_t kGetting[] = u"Getting auction data from ";
inline constexpr char16_t kRetrieved[] = u"Successfully retrieved auction data from ";
inline constexpr char16_t kEllipsis[] = u"...";
inline constexpr char16_t kProblem[] = u"Problem getting auction data from ";
inline constexpr char16_t kFirewall[] = u": Possible Firewall Error";
inline constexpr char16_t kIndicatesEnded[] = u" eBay indicates listing has ended.";
inline constexpr char16_t kDoubleChecking[] = u" Double-checking to see if listing has really ended...";
inline constexpr char16_t kTripleChecking[] = u" Triple-checking to see if listing has really ended...";
inline constexpr char16_t kGenuinelyOver[] = u" Auction appears to be genuinely over.";
inline constexpr char16_t kNotOverThird[] = u" Auction found not to be over after all (third check)!";
inline constexpr char16_t kNotOverSecond[] = u" Auction found not to be over after all (second check)!";
inline constexpr char16_t kNoCloseTime[] = u"Unable to find close time for eBay auction #";
inline constexpr char16_t kNoDescription[] = u"Unable to find description for eBay auction #";
inline constexpr char16_t kNoTimeLeft[] = u"Unable to find time left for eBay auction #";
inline constexpr char16_t kNoMinBid[] = u"Unable to find min bid for eBay auction #";
inline constexpr char16_t kEndTimeChanged[] = u"  End time changed from ";
inline constexpr char16_t kAlertingUser[] = u"  Alerting user to avoid premature snipe.";
inline constexpr char16_t kEndTimeAlert[] = u"*** End time on item ";
inline constexpr char16_t kAdjustLater[] = u"     You may need to adjust your pending snipe time on item ";
inline constexpr char16_t kAdjustLaterEnd[] = u" to a later date to avoid executing a premature snipe!";
inline constexpr char16_t kChangeEarlier[] = u"     You should change your pending snipe time on item ";
inline constexpr char16_t kChangeEarlierEnd[] = u" to an earlier date to avoid sniping too late!";
inline constexpr char16_t kInvalidDescription[] = u"** ERROR: AUCTION INVALID OR CANCELLED **";
inline constexpr char16_t kDumpPrefix[] = u"RefreshProblem";
inline constexpr char16_t kDumpStampFormat[] = u"YYYYMMDDHHMMNN";
} // namespace RefreshText
