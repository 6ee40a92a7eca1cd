#pragma once

#include <QList>
#include <QObject>

#include <optional>

class Auction;
class AuctionsDocument;
class GridController;
class MainWindowShell;
class MyDictionary;
class QAction;
class QMenu;
class UiHooks;
class UpdateCommands;

// The main window's pages in the browser: the selected listings' item pages and bid history, the web
// shortcuts of Tools > "&Open URL", the help pages and the About box.
class WebCommands : public QObject
{
    Q_OBJECT
public:
    struct Parts
    {
        MainWindowShell& Shell;
        UiHooks& Window;
        AuctionsDocument& Document;
        GridController& Grid;
        UpdateCommands& Updates;
    };
    // Fills Tools > "&Open URL" (urlMenu), whose first item always exists.
    WebCommands(const Parts& parts, QMenu* urlMenu, QObject* parent = nullptr);

    // Opens a listing's item page on the preferred eBay site; without oneBrowser, UseOneBrowserInstance
    // decides.
    void OpenAuction(const Auction& auction, std::optional<bool> oneBrowser = std::nullopt);
    void mnuActionOpenAuctionPage_Click();
    void mnuActionBidHistory_Click();

    // Rebuilds Tools > "&Open URL" from gdicURLS().
    void LoadURLMenuItems();
    void SetWebShortcuts(const MyDictionary& shortcuts);
    void mnuToolsURL_Click(int index);

    void mnuHelpContents_Click();
    void mnuHelpIndex_Click();
    void mnuHelpWeb_Click();
    void mnuHelpAbout_Click();

private:
    void ShowHelpPage(const QString& page);

    Parts m_parts;
    QMenu* m_mnuToolsURLs;
    QList<QAction*> m_mnuToolsURL;
};
