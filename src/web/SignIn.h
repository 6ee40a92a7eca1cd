#pragma once

#include "core/DateTime.h"

#include <QString>

// Signing in to eBay on the two sessions of the transport, the adult-area login, and the record of who is
// signed in. Any thread may sign in (the snipe engine's bids run on threads of their own); sign-ins of one
// session take turns, as its one cookie allows, and the record is guarded.

// The program-wide sign-in record (not saved). User IDs and passwords are held as they were passed to the
// sign-in, which is form-encoded.
struct SignInState
{
    QString SignedInUserID;   // last successful sign-in; empty when none
    QString SignedInPassword; // its password
    DateTime SignedInTime;    // its local time; 1800-01-01 when none
    QString MatureUserID;     // current adult-area login; empty when none
    QString MaturePassword;
};

// The record itself, for code that runs alone (start-up, tests); the program reads it with SignInSnapshot.
SignInState& CurrentSignIn();
// A copy of the record, taken under its guard.
SignInState SignInSnapshot();
// "No sign-in": both texts empty and the time 1800-01-01.
void ClearSignedInState();
// Forgets the signed-in and the adult-area state (tests; a new run).
void ResetSignInState();
DateTime NoSignInTime();

// Holds the session's sign-in turn for its lifetime: a sign-in and the requests it depends on are not mixed
// with another thread's sign-in on the same session. On the application's thread the window's events run
// while it waits for its turn. A thread may take the turn again while it holds it.
class SessionSignInTurn
{
public:
    explicit SessionSignInTurn(bool mature);
    ~SessionSignInTurn();
    SessionSignInTurn(const SessionSignInTurn&) = delete;
    SessionSignInTurn& operator=(const SessionSignInTurn&) = delete;

private:
    int m_session;
    bool m_held = false;
};

// How a sign-in ended: eBay welcomed the user, eBay answered and refused, or no answer came at all.
enum class SignInOutcome { SignedIn, Refused, NoAnswer };

// Signs in on the ordinary (mature false) or the mature-audiences session. The user ID and password come
// form-encoded (UrlEncode). True when eBay welcomed the user; *outcome tells a refusal from no answer. Never
// throws.
bool eBaySignIn(const QString& userId, const QString& password, bool mature, SignInOutcome* outcome = nullptr);
// Signs out of the session and empties its cookie. Never throws.
void eBaySignOut(bool mature);
// Signs in on the mature-audiences session and passes eBay's adult-area login. Empty userId: both are
// replaced by the settings' own ID and password (form-encoded, as every caller passes them). Never throws.
bool AdultLogin(QString& userId, QString& password, SignInOutcome* outcome = nullptr);

// The options dialog's test of typed (not yet saved, not encoded) credentials on the ordinary session: signs
// in and tells the user the outcome in a message box. Returns the outcome.
bool TestEbaySignIn(const QString& userId, const QString& password);

// Makes the item page refresh use AdultLogin and this sign-in record. The program and morvask-cli call it
// once at start-up.
void InstallAdultSignIn();

// A request address with the value of every password parameter ("pass", "password") replaced by
// "********", for the log and anything else that shows addresses.
QString MaskedUrl(const QString& url);

namespace SignInText {
inline constexpr char16_t kSignInContext[] = u"modMain.eBaySignIn";
inline constexpr char16_t kSigningInContext[] = u"modMain.eBaySighIn";
inline constexpr char16_t kSignOutContext[] = u"modMain.eBaySignOut";
inline constexpr char16_t kAdultContext[] = u"Auction.AdultLogin";
inline constexpr char16_t kAdultFailContext[] = u"modMain.AdultLogin";
inline constexpr char16_t kTestContext[] = u"frmOptions.cmdTestLogin";

inline constexpr char16_t kNoUserId[] = u"User ID not passed!";
inline constexpr char16_t kSigningIn[] = u"Signing in to eBay...";
inline constexpr char16_t kSignInFailed[] = u"eBay Sign In Failed";
inline constexpr char16_t kFailureNumber[] = u"eBay Sign In Failure #";
inline constexpr char16_t kAttemptingAgain[] = u" Attempting to sign in again..";
inline constexpr char16_t kMaximumFailures[] = u"Maximum sign in attemp failures! Unable to sign in.";
inline constexpr char16_t kWelcome[] = u"Welcome to eBay,";
inline constexpr char16_t kInputError[] = u">ebay input error<";
inline constexpr char16_t kTryAgain[] = u"please try again";

inline constexpr char16_t kNoAdultCredentials[] =
    u"Unable to perform Mature Audiences login since no ID and password provided";
inline constexpr char16_t kUserIdLead[] = u"User ID ";
inline constexpr char16_t kAlreadyLoggedIn[] = u" already logged in.";
inline constexpr char16_t kValidatingAdult[] = u"Validating access to eBay adult areas...";
inline constexpr char16_t kAuthorized[] = u"You are now authorized to visit all of the listings on eBay";
inline constexpr char16_t kAskedAgain[] = u"Enter your User ID and Password";
inline constexpr char16_t kAdultFailed[] = u"Unable to log in to Mature Audiences Area";

inline constexpr char16_t kSignInErrorFile[] = u"SignInError.htm";
inline constexpr char16_t kMatureErrorFile[] = u"MatureLoginErrors.htm";
inline constexpr char16_t kSignInEntryTail[] = u" eBay Sign-in</h3><br><br>";
inline constexpr char16_t kAdultEntryTail[] = u" Adult Login</h3><br><br>";

inline constexpr char16_t kTestTitle[] = u"Test Sign In Result";
inline constexpr char16_t kTestSucceeded[] =
    u"eBay sign in succeeded using the supplied user ID and password.";
inline constexpr const char16_t* kTestFailedLines[] = {
    u"Morvask was unable to sign in to eBay using the supplied user ID and password.",
    u"Possible reasons may be:",
    u"- incorrect ID or password entered",
    u"- incorrect proxy server settings on the Proxy Server tab of the Options screen",
    u"- a problem with the computer's Internet connection",
    u"- a problem on eBay's site",
};
} // namespace SignInText
