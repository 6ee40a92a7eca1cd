// The main window's pages in the browser: listings and bid histories, the web shortcuts of the Tools menu,
// help and the About box; and the live grid with the clock panel of the status bar.

#include "frmAuctions.h"

#include "AuctionGridView.h"
#include "DialogSeam.h"
#include "core/Clock.h"
#include "core/Formats.h"
#include "core/Log.h"
#include "core/MorvaskError.h"
#include "core/ProgramFolder.h"
#include "core/Settings.h"
#include "core/Text.h"
#include "core/WebPages.h"
#include "frmAbout.h"
#include "web/ApiQuota.h"
#include "web/ListingSource.h"
#include "web/Sites.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QTimeZone>
#include <QUrl>

using namespace Qt::Literals::StringLiterals;

namespace WebText {
// The context strings name where a log line or an error comes from. The other strings are texts
// the user sees, and Fill replaces their {name} fields.
inline constexpr char16_t kOpenAuctionContext[] = u"frmAuctions.OpenAuction";
inline constexpr char16_t kOpeningAuction[] = u"Opening auction page ";
inline constexpr char16_t kLoadUrlsContext[] = u"modMain.LoadURLMenuItems";
inline constexpr char16_t kUrlClickContext[] = u"frmAuctions.mnuToolsURL_Click";
inline constexpr char16_t kNoShortcut[] = u"(none)";
inline constexpr char16_t kHelpWebContext[] = u"frmAuctions.mnuHelpWeb_Click";
inline constexpr char16_t kOpeningHelp[] = u"Opening Morvask Help page ";
inline constexpr char16_t kHelpFolder[] = u"help";
inline constexpr char16_t kContentsPage[] = u"index.html";
inline constexpr char16_t kIndexPage[] = u"keywords.html";
inline constexpr char16_t kHelpMissingTitle[] = u"Morvask Help";
inline constexpr char16_t kHelpMissing[] = u"The help page {page} could not be found.";
// UpdateClockPanel fills all four fields on every countdown tick. The middle dot is a plain
// separator between the eBay time and the computer clock's offset.
inline constexpr char16_t kClockPanel[] = u"eBay {time} {zone} \u00b7 clock {offset} s ({synch})";
inline constexpr char16_t kNotSynchronised[] = u"not synchronised";
inline constexpr char16_t kSynchFailed[] = u"failed {time}";
inline constexpr char16_t kPanelTime[] = u"hh:mm:ss";
inline constexpr char16_t kPanelSynchTime[] = u"hh:mm";
} // namespace WebText

using namespace WebText;

namespace {

// The shipped help pages: in the program folder, beside the executable, or in the installed share folder.
QString HelpPagePath(const QString& page)
{
    // An empty result tells ShowHelpPage that the page is missing. A folder with the page's name
    // also gives empty, because only a regular file passes isFile.
    const QFileInfo found(ShippedFile(Str(kHelpFolder) + u'/' + page));
    return found.isFile() ? QDir::cleanPath(found.absoluteFilePath()) : QString();
}

// "PST" or "PDT" for a wall-clock time of the US Pacific coast; the label only, no time is converted.
QString PacificZoneName(const DateTime& ebayTime)
{
    // The zone is built once per run. Without zone data for it, every time is labelled PST.
    static const QTimeZone pacific("America/Los_Angeles");
    if (!pacific.isValid())
        return u"PST"_s;
    // The shown date and time are read as Pacific local time, so the label follows the clock face:
    // a July afternoon gives PDT, a January one PST.
    const QDateTime at(ebayTime.Date(), ebayTime.Time(), pacific);
    return pacific.isDaylightTime(at) ? u"PDT"_s : u"PST"_s;
}

} // namespace

// --- Listings in the browser ------------------------------------------------------------------------------

void frmAuctions::OpenAuction(const Auction& auction, std::optional<bool> oneBrowser)
{
    RunLogged(Str(kOpenAuctionContext), [&] {
        // Without loaded listings the call does nothing, even though an auction was passed in.
        if (!m_auctions || m_auctions->Count() == 0)
            return;
        const Settings& settings = CurrentSettings();
        // The trimmed item number and the preferred site together give the item page address.
        const QString url = SiteItemPageUrl(settings.PreferredEbaySite, auction.Number().trimmed());
        LogIt(Str(kOpenAuctionContext), Str(kOpeningAuction) + url);
        // A value passed by the caller overrides the setting. nullopt falls back to
        // UseOneBrowserInstance.
        OpenWebPage(url, oneBrowser.value_or(settings.UseOneBrowserInstance));
    });
}

void frmAuctions::mnuActionOpenAuctionPage_Click()
{
    if (!m_auctions || m_auctions->Count() == 0)
        return;
    // Every selected row is opened. A number that has left the list meanwhile is skipped by the
    // Contains check below.
    const QStringList numbers = SelectedItemNumbers();
    // Several pages open each in a browser window of its own.
    const std::optional<bool> oneBrowser = numbers.size() > 1 ? std::optional<bool>(false) : std::nullopt;
    for (const QString& number : numbers) {
        if (const Auction* a = m_auctions->Contains(number) ? m_auctions->Item(number) : nullptr)
            OpenAuction(*a, oneBrowser);
    }
}

void frmAuctions::mnuActionBidHistory_Click()
{
    const Settings& settings = CurrentSettings();
    // The number comes from the grid's current row, not from the selection that
    // mnuActionOpenAuctionPage_Click uses.
    const QString number = m_grid->ItemNumberAt(m_grid->currentRow());
    OpenWebPage(BidHistoryUrl(settings.PreferredEbaySite, number), settings.UseOneBrowserInstance);
}

// --- Web shortcuts --------------------------------------------------------------------------------------

void frmAuctions::LoadURLMenuItems()
{
    RunLogged(Str(kLoadUrlsContext), [this] {
        // Every menu item but the first is deleted. The first stays as the placeholder for the
        // empty case and as item 0 of the list.
        while (m_mnuToolsURL.size() > 1)
            delete m_mnuToolsURL.takeLast();
        const MyDictionary& shortcuts = gdicURLS();
        // With no shortcuts, the first item reads "(none)" and the whole submenu is switched off.
        if (shortcuts.Count() == 0) {
            m_mnuToolsURL.first()->setText(Str(kNoShortcut));
            m_mnuToolsURLs->setEnabled(false);
            return;
        }
        m_mnuToolsURLs->setEnabled(true);
        const QStringList names = shortcuts.Keys();
        const QStringList urls = shortcuts.Items();
        // Menu item i stands for key i and address i of the dictionary. mnuToolsURL_Click reads
        // Items() again by that index, so both orders must match between loading and clicking.
        for (int i = 0; i < names.size(); ++i) {
            QAction* item = i == 0 ? m_mnuToolsURL.first() : m_mnuToolsURLs->addAction(QString());
            if (i > 0) {
                item->setObjectName(u"mnuToolsURL"_s + QString::number(i));
                // Only items created here are connected. The first item's connection is not made
                // in this method.
                connect(item, &QAction::triggered, this, [this, i] { mnuToolsURL_Click(i); });
                m_mnuToolsURL << item;
            }
            // An address's ampersands are shown, not taken as the item's key.
            item->setText(UrlMenuCaption(names[i], urls[i]).replace(u'&', u"&&"_s));
        }
    });
}

void frmAuctions::mnuToolsURL_Click(int index)
{
    RunLogged(Str(kUrlClickContext), [&] {
        // An index outside the current list does nothing. That happens when the shortcuts have
        // changed since the menu was built.
        const QStringList urls = gdicURLS().Items();
        if (index >= 0 && index < urls.size())
            OpenWebPage(urls[index], CurrentSettings().UseOneBrowserInstance);
    });
}

// --- Help and About -------------------------------------------------------------------------------------

void frmAuctions::ShowHelpPage(const QString& page)
{
    const QString path = HelpPagePath(page);
    if (path.isEmpty()) {
        // The box names the page that was asked for, not a path, because no path was found.
        MessageBox(Str(kHelpMissingTitle), Fill(kHelpMissing, {{u"page"_s, page}}), Icon::Warning,
                   Buttons::Ok);
        return;
    }
    // Help pages are documents: the browser already open shows them.
    OpenWebPage(QUrl::fromLocalFile(path).toString(), true);
}

void frmAuctions::mnuHelpContents_Click()
{
    ShowHelpPage(Str(kContentsPage));
}

void frmAuctions::mnuHelpIndex_Click()
{
    ShowHelpPage(Str(kIndexPage));
}

void frmAuctions::mnuHelpWeb_Click()
{
    // m_helpUrl is the address the update check hands over through the host's SetHelpAddress.
    LogIt(Str(kHelpWebContext), Str(kOpeningHelp) + m_helpUrl);
    OpenWebPage(m_helpUrl, CurrentSettings().UseOneBrowserInstance);
}

void frmAuctions::mnuHelpAbout_Click()
{
    frmAbout about(this);
    DialogSeam::Exec(about);
}

// --- The live grid and the clock --------------------------------------------------------------------------

DateTime frmAuctions::EbayNow()
{
    // The time differential is read again on every call, so a new clock sync shows from the next
    // tick on.
    return EbayNowFor(TimeDifferential());
}

void frmAuctions::tmrCountdown_Timer()
{
    // The grid and the panel both take this one value, so both show the same second.
    const DateTime now = EbayNow();
    m_grid->UpdateCountdownAt(now);
    UpdateClockPanel(now);
}

QString frmAuctions::Panel3Text() const
{
    return m_panel3->text();
}

void frmAuctions::UpdateClockPanel(const DateTime& ebay)
{
    // The offset is in milliseconds; the panel shows seconds with one decimal. For example, -1500
    // ms gives "-1.5" and 800 ms gives "+0.8".
    const double offset = CurrentClock().OffsetMSecs() / 1000.0;
    QString synch = Str(kNotSynchronised);
    // With no sync yet the panel says "not synchronised". After a good sync it shows the hh:mm of
    // that sync, and after a failed one "failed hh:mm".
    if (m_lastSynch) {
        const QString at = Formats::FormatDate(*m_lastSynch, Str(kPanelSynchTime));
        synch = m_lastSynchOk ? at : Fill(kSynchFailed, {{u"time"_s, at}});
    }
    const QString text =
        Fill(kClockPanel,
             {{u"time"_s, Formats::FormatDate(ebay, Str(kPanelTime))},
              {u"zone"_s, PacificZoneName(ebay)},
              {u"offset"_s, (offset < 0 ? u"-"_s : u"+"_s) + QString::number(std::abs(offset), 'f', 1)},
              {u"synch"_s, synch}});
    // The label is only set when its text changes, which saves a repaint on ticks that change
    // nothing.
    if (m_panel3->text() != text)
        m_panel3->setText(text);
    // The day's eBay API calls, while listings are read through the API.
    m_panel4->setVisible(ReadingThroughApi());
    if (m_panel4->isVisible())
        m_panel4->setText(ApiQuota::StatusText());
}
