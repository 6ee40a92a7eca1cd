#pragma once

#include "OptionsRules.h"
#include "frmEbaySaleOptions.h"

#include <QObject>

class AuctionsDocument;
class GridController;
class MainWindowShell;
class RefreshController;
class SnipeScheduler;
class WebCommands;

// The main window's side of the options, notes and sale options dialogs: the commands that open them, and
// what the dialogs reach of the window (row colours, the list, the countdown and the periodic jobs, the web
// shortcuts, the selected listing).
class DialogCommands : public QObject, public OptionsHost, public SaleOptionsHost
{
    Q_OBJECT
public:
    struct Parts
    {
        MainWindowShell& Shell;
        AuctionsDocument& Document;
        GridController& Grid;
        RefreshController& Refresh;
        SnipeScheduler& Scheduler;
        WebCommands& Web;
    };
    explicit DialogCommands(const Parts& parts, QObject* parent = nullptr);

    void mnuToolsOptions_Click();
    void mnuActionNotes_Click();
    void mnuActionProfitTracking_Click();
    // Action > "P&rice History..." (PriceHistoryCommand.cpp).
    void mnuActionPriceHistory_Click();
    // The options dialog on a tab, with the focus on the named control when one is given (the bid dialog's
    // clock question opens it on the time synchronisation tab).
    void OpenOptions(int tab = 0, const QString& focusControl = QString());

    // OptionsHost and SaleOptionsHost
    const GridColors& RowColors() const override;
    void SetRowColor(RowColor which, quint32 color) override;
    Auctions* AuctionsList() const override;
    void PopulateGrid() override;
    void RestartRefreshCountdown() override;
    void SetNextReSynchTime(const DateTime& when) override;
    void SetNextUpdateCheckTime(const DateTime& when) override;
    void OptionsChanged() override;
    MyDictionary& WebShortcuts() override;
    int UrlMenuItemCount() const override;
    void LoadURLMenuItems() override;
    bool AddWebShortcut(QWidget* parent) override;
    void OpenWebShortcut(const QString& url, bool oneBrowserInstance) override;
    bool RefreshTimerEnabled() const override;
    void SetRefreshTimerEnabled(bool enabled) override;
    Auction* SelectedListing() const override;

private:
    Parts m_parts;
};
