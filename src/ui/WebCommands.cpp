/*
 * Opens listings, web shortcuts and help in the browser from the main window's menus. The state it
 * reads lives elsewhere: the auction list in the document, the selected numbers in the grid, the
 * shortcut names and addresses in the global dictionary gdicURLS, and the web help address in
 * UpdateCommands. The Tools shortcut submenu keeps one action per shortcut in m_mnuToolsURL. The
 * first action is made once in the constructor and reused, while LoadURLMenuItems rebuilds the
 * rest. Several handlers run inside RunLogged under a fixed context name.
 */
#include "WebCommands.h"

#include "AuctionsDocument.h"
#include "DialogSeam.h"
#include "GridController.h"
#include "AuctionGridView.h"
#include "MainWindowShell.h"
#include "UpdateCommands.h"
#include "core/Log.h"
#include "core/MorvaskError.h"
#include "core/MyDictionary.h"
#include "core/ProgramFolder.h"
#include "core/Settings.h"
#include "core/Text.h"
#include "core/UiHooks.h"
#include "core/WebPages.h"
#include "frmAbout.h"
#include "web/Sites.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QMainWindow>
#include <QMenu>
#include <QUrl>

using namespace Qt::Literals::StringLiterals;

namespace WebText {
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
inline constexpr char16_t kHelpNotShown[] =
    u"The help page {page} could not be shown: no web browser could be started to open it.";
} // namespace WebText

using namespace WebText;

namespace {

// The shipped help pages: in the program folder, beside the executable, or in the installed share folder.
QString HelpPagePath(const QString& page)
{
    // An empty path means the page is not a file where ShippedFile looks; ShowHelpPage then warns.
    const QFileInfo found(ShippedFile(Str(kHelpFolder) + u'/' + page));
    return found.isFile() ? QDir::cleanPath(found.absoluteFilePath()) : QString();
}

} // namespace

WebCommands::WebCommands(const Parts& parts, QMenu* urlMenu, QObject* parent)
    : QObject(parent), m_parts(parts), m_mnuToolsURLs(urlMenu)
{
    // The first shortcut's item always exists; LoadURLMenuItems adds the others.
    QAction* firstShortcut = m_mnuToolsURLs->addAction(Str(kNoShortcut));
    firstShortcut->setObjectName(u"mnuToolsURL0"_s);
    // Index 0 is fixed here; LoadURLMenuItems only changes this action's text.
    connect(firstShortcut, &QAction::triggered, this, [this] { mnuToolsURL_Click(0); });
    m_mnuToolsURL << firstShortcut;
}

// --- Listings in the browser ------------------------------------------------------------------------------

void WebCommands::OpenAuction(const Auction& auction, std::optional<bool> oneBrowser)
{
    RunLogged(Str(kOpenAuctionContext), [&] {
        const Auctions* list = m_parts.Document.List();
        // Nothing opens while the list is missing or empty, even for an auction passed in.
        if (!list || list->Count() == 0)
            return;
        const Settings& settings = CurrentSettings();
        const QString url = SiteItemPageUrl(settings.PreferredEbaySite, auction.Number().trimmed());
        LogIt(Str(kOpenAuctionContext), Str(kOpeningAuction) + url);
        // A given oneBrowser wins over the UseOneBrowserInstance setting.
        OpenWebPage(url, oneBrowser.value_or(settings.UseOneBrowserInstance));
    });
}

void WebCommands::mnuActionOpenAuctionPage_Click()
{
    Auctions* list = m_parts.Document.List();
    if (!list || list->Count() == 0)
        return;
    const QStringList numbers = m_parts.Grid.SelectedItemNumbers();
    // Several pages open each in a browser window of its own.
    const std::optional<bool> oneBrowser = numbers.size() > 1 ? std::optional<bool>(false) : std::nullopt;
    for (const QString& number : numbers) {
        // The list is fetched again for each number, and the number is checked with Contains, so a
        // number no longer in the list is skipped.
        list = m_parts.Document.List();
        if (const Auction* a = list && list->Contains(number) ? list->Item(number) : nullptr)
            OpenAuction(*a, oneBrowser);
    }
}

void WebCommands::mnuActionBidHistory_Click()
{
    const Settings& settings = CurrentSettings();
    const AuctionGridView* grid = m_parts.Grid.View();
    // The number comes from the grid's current row, not from the selection.
    const QString number = grid->ItemNumberAt(grid->currentRow());
    OpenWebPage(BidHistoryUrl(settings.PreferredEbaySite, number), settings.UseOneBrowserInstance);
}

// --- Web shortcuts --------------------------------------------------------------------------------------

void WebCommands::SetWebShortcuts(const MyDictionary& shortcuts)
{
    // Replaces the whole dictionary; the menu changes only on the next LoadURLMenuItems.
    gdicURLS() = shortcuts;
}

void WebCommands::LoadURLMenuItems()
{
    RunLogged(Str(kLoadUrlsContext), [this] {
        // Every action but the first is deleted, which also takes it out of the submenu.
        while (m_mnuToolsURL.size() > 1)
            delete m_mnuToolsURL.takeLast();
        const MyDictionary& shortcuts = gdicURLS();
        // With no shortcuts, the first item shows "(none)" and the submenu is disabled.
        if (shortcuts.Count() == 0) {
            m_mnuToolsURL.first()->setText(Str(kNoShortcut));
            m_mnuToolsURLs->setEnabled(false);
            return;
        }
        m_mnuToolsURLs->setEnabled(true);
        const QStringList names = shortcuts.Keys();
        const QStringList urls = shortcuts.Items();
        // Names and addresses are paired by position. Example: three shortcuts give mnuToolsURL0
        // to mnuToolsURL2, and clicking item 2 opens the third address.
        for (int i = 0; i < names.size(); ++i) {
            QAction* item = i == 0 ? m_mnuToolsURL.first() : m_mnuToolsURLs->addAction(QString());
            if (i > 0) {
                item->setObjectName(u"mnuToolsURL"_s + QString::number(i));
                // i is captured by value, so each item keeps its own index.
                connect(item, &QAction::triggered, this, [this, i] { mnuToolsURL_Click(i); });
                m_mnuToolsURL << item;
            }
            // An address's ampersands are shown, not taken as the item's key.
            item->setText(UrlMenuCaption(names[i], urls[i]).replace(u'&', u"&&"_s));
        }
    });
}

void WebCommands::mnuToolsURL_Click(int index)
{
    RunLogged(Str(kUrlClickContext), [&] {
        const QStringList urls = gdicURLS().Items();
        // The addresses are read at click time; an index beyond the current list does nothing.
        if (index >= 0 && index < urls.size())
            OpenWebPage(urls[index], CurrentSettings().UseOneBrowserInstance);
    });
}

// --- Help and About -------------------------------------------------------------------------------------

void WebCommands::ShowHelpPage(const QString& page)
{
    const QString path = HelpPagePath(page);
    // A page that cannot be found is named as asked; a page that could not be opened is named by
    // its full path.
    if (path.isEmpty()) {
        m_parts.Window.MessageBox(Str(kHelpMissingTitle), Fill(kHelpMissing, {{u"page"_s, page}}),
                                  UiHooks::Icon::Warning, UiHooks::Buttons::Ok);
        return;
    }
    // Help pages are documents: the browser already open shows them. Without one the user is told, not only
    // the log.
    if (!OpenWebPage(QUrl::fromLocalFile(path).toString(), true))
        m_parts.Window.MessageBox(Str(kHelpMissingTitle), Fill(kHelpNotShown, {{u"page"_s, path}}),
                                  UiHooks::Icon::Critical, UiHooks::Buttons::Ok);
}

void WebCommands::mnuHelpContents_Click()
{
    ShowHelpPage(Str(kContentsPage));
}

void WebCommands::mnuHelpIndex_Click()
{
    ShowHelpPage(Str(kIndexPage));
}

void WebCommands::mnuHelpWeb_Click()
{
    // Whatever address UpdateCommands holds, whether a check set it or ReadHelpAddress read it
    // from URLs/HelpURL.
    const QString url = m_parts.Updates.HelpAddress();
    LogIt(Str(kHelpWebContext), Str(kOpeningHelp) + url);
    OpenWebPage(url, CurrentSettings().UseOneBrowserInstance);
}

void WebCommands::mnuHelpAbout_Click()
{
    // The dialog lives on the stack, so it is destroyed when DialogSeam::Exec returns and the
    // method ends.
    frmAbout about(m_parts.Shell.Window());
    DialogSeam::Exec(about);
}
