#pragma once

#include "AuctionGrid.h"
#include "core/DateTime.h"
#include "core/Settings.h"

#include <QString>
#include <QStringList>
#include <array>

class Auctions;
class MyDictionary;
class QWidget;

// The options dialog's rules without its widgets: the site and country lists, the corrections of the boxes,
// the buttons' states, the affected pending snipes and their message, and what decides a grid rebuild.

namespace OptionsText {
inline constexpr char16_t kCaption[] = u"Options";
inline constexpr char16_t kLoadContext[] = u"frmOptions.Form_Load";
inline constexpr char16_t kUnloadContext[] = u"frmOptions.Form_Unload";
inline constexpr char16_t kOkContext[] = u"frmOptions.cmdOK_Click";
inline constexpr char16_t kCancelContext[] = u"frmOptions.cmdCancel_Click";
inline constexpr char16_t kButtonsContext[] = u"frmOptions.EnableDisableButtons";
inline constexpr char16_t kNeedToRefreshContext[] = u"frmOptions.NeedToRefresh";
inline constexpr char16_t kCountryContext[] = u"frmOptions.CountryCodeToListPosition";
inline constexpr char16_t kPositionContext[] = u"frmOptions.ListPositionToCountryCode";
inline constexpr char16_t kDisplaying[] = u"Displaying Options screen";
inline constexpr char16_t kClosing[] = u"Closing Options screen";

inline constexpr char16_t kEmailTitle[] = u"eBay ID";
inline constexpr char16_t kEmailWarning[] =
    u"Please use your eBay ID and not your email address.  Morvask will "
    u"not be able to correctly determine if you have won an auction if you "
    u"identify yourself to Morvask only by your email address.";
inline constexpr char16_t kAffectedTitle[] = u"Password or ID Change";
inline constexpr char16_t kAffectedOneLead[] =
    u"You have changed the eBay ID or password that is scheduled to be used in the snipe set "
    u"up for auction ";
inline constexpr char16_t kAffectedOneTail[] =
    u"If you wish to use the changed ID or password in this snipe you will need to cancel and set up the "
    u"snipe again.";
inline constexpr char16_t kAffectedManyLead[] =
    u"You have changed the eBay ID or password that is scheduled to be used in the following auctions' "
    u"pending snipes:";
inline constexpr char16_t kAffectedManyTail[] =
    u"If you wish to use the changed ID or password in these snipes you will need to cancel and set up the "
    u"snipes again.";
inline constexpr char16_t kWaveFilter[] = u"Wave Files (*.wav)";
} // namespace OptionsText

// What the options dialog reaches of the main window and the engine behind it.
class OptionsHost
{
public:
    virtual ~OptionsHost() = default;
    // The colours the grid shows and their new values at OK.
    virtual const GridColors& RowColors() const = 0;
    virtual void SetRowColor(RowColor which, quint32 color) = 0;
    // The open list (nullptr when none): its pending snipes may use the changed identity.
    virtual Auctions* AuctionsList() const = 0;
    virtual void PopulateGrid() = 0;
    // The countdown to the next full refresh starts again from the full period.
    virtual void RestartRefreshCountdown() = 0;
    virtual void SetNextReSynchTime(const DateTime& when) = 0;
    virtual void SetNextUpdateCheckTime(const DateTime& when) = 0;
    // The options have been stored: the transport's proxy, the clock's time-zone settings and the snipe
    // timer take up the new values.
    virtual void OptionsChanged() = 0;
    // The web shortcuts, and the number of entries under Tools > "&Open URL".
    virtual MyDictionary& WebShortcuts() = 0;
    virtual int UrlMenuItemCount() const = 0;
    virtual void LoadURLMenuItems() = 0;
    // The add-shortcut dialog; true when a shortcut was added.
    virtual bool AddWebShortcut(QWidget* parent) = 0;
    // Opens a shortcut's page in the browser.
    virtual void OpenWebShortcut(const QString& url, bool oneBrowserInstance) = 0;
};

namespace OptionsRules {

// The preferred-site list: captions by position; the position of a (trimmed) code, 0 when unknown.
const QStringList& SiteCaptions();
int SiteListPosition(const QString& code);

// The country list in its order; positions count from 1.
struct Country
{
    const char16_t* Name;
    qint16 Code;
};
const std::array<Country, 38>& Countries();
// A code not in the list gives 38 (United States); a position not in the list gives 1.
int CountryCodeToListPosition(int code);
int ListPositionToCountryCode(int position);

// An interval of hours as the dialog shows it: with up to two decimals when it has a fraction, else whole.
QString IntervalText(double hours);
// The corrections when a box loses the focus.
QString CorrectedInterval(const QString& text); // re-synchronisation, update re-check
QString CorrectedOffset(const QString& text);   // the user's own offset
QString CorrectedWhole(const QString& text);    // refresh minutes and seconds
// A box's whole-number value: its leading number, rounded (no number gives 0), kept within 16 bits.
qint16 WholeNumberOf(const QString& text);

// The buttons' state.
struct ButtonInputs
{
    QString Password;
    QString PasswordVerify;
    bool ProxyOn = false;
    QString ProxyAddress;
    QString ProxyPort;
    int ShortcutRows = 0;
    bool RowClicked = false;
    int UrlMenuItems = 0;
};
struct ButtonStates
{
    bool Remove = false;
    bool Add = false;
    bool Ok = false;
    bool PasswordError = false; // "Password entries do not match" shown
    bool TestLogin = false;
};
inline constexpr int kMaxShortcuts = 25;
ButtonStates EnableDisableButtons(const ButtonInputs& in);

// The four default colours, and whether the swatches hold exactly them.
GridColors DefaultRowColors();
bool HoldsDefaultColors(const GridColors& colors);

// The proxy address as stored: trimmed, without "http=", "HTTP=", "https=" and "HTTPS=".
QString CleanProxyAddress(const QString& text);

// The item numbers, joined by ", ", of the pending snipes set up under the remembered ID, when the ID or
// the password changed (compared trimmed, ignoring letter case); empty otherwise.
QString AffectedSnipes(const Auctions* list, const QString& oldId, const QString& oldPassword,
                       const QString& newId, const QString& newPassword);
// The message for that list (one listing or several); empty for an empty list.
QString AffectedSnipesMessage(const QString& list);

// Whether the grid must be rebuilt: a colour, the notes icons or the eBay ID differs from what is stored. A
// key never stored counts as its default; a stored value that does not read gives false after logging.
bool NeedToRefresh(const GridColors& colors, bool showIcons, const QString& ebayId);

// The part of a path after its last folder separator; empty when it has none.
QString FileNamePart(const QString& path);

} // namespace OptionsRules
