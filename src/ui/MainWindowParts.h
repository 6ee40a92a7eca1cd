#pragma once

class AddAuctionBox;
class AlertCenter;
class AuctionsDocument;
class BusyCounter;
class BidCommands;
class ClockController;
class DialogCommands;
class GridController;
class ListCommands;
class MainCommandTable;
class MainStatusBar;
class RefreshController;
class ShutdownSequence;
class SnipeScheduler;
class StartupSequence;
class TrayIcon;
class UpdateCommands;
class WebCommands;

// The main window's collaborators, each with one job; the window makes them, owns them (as its children)
// and wires them together. docs/architecture.md shows who talks to whom.
struct MainWindowParts
{
    MainCommandTable* Commands = nullptr;  // menus, toolbar, the table of commands and their enable rules
    MainStatusBar* Status = nullptr;       // the status bar's panels
    AuctionsDocument* Document = nullptr;  // the open auctions file: list, lock, New/Open/Save As, recent files
    GridController* Grid = nullptr;        // the grid: rebuild, filter, sort, colours, clicks
    AddAuctionBox* AddBox = nullptr;       // the add box and the Add and Refresh Now buttons
    ClockController* Clock = nullptr;      // eBay time, synchronisation, the clock panel, tmrCountdown
    RefreshController* Refresh = nullptr;  // tmrRefresh, the countdown, Refresh Now, the snipe timer's switch
    SnipeScheduler* Scheduler = nullptr;   // tmrCheckSnipe and the snipe engine
    AlertCenter* Alerts = nullptr;         // the alert list and window, sounds
    TrayIcon* Tray = nullptr;              // the notification-area icon and its menu
    UpdateCommands* Updates = nullptr;     // update checks and starting the updater
    WebCommands* Web = nullptr;            // pages in the browser, web shortcuts, help, About
    DialogCommands* Dialogs = nullptr;     // options, notes and sale options dialogs
    ListCommands* Lists = nullptr;         // Delete Row(s), Mass Add, the printed report
    BidCommands* Bids = nullptr;           // the pending-bid commands and the bid dialog's host
    StartupSequence* Startup = nullptr;    // the start-up steps, geometry, splash, single instance
    ShutdownSequence* Shutdown = nullptr;  // closing: the pending-snipe warning, saving, the signal close
    BusyCounter* Busy = nullptr;           // operations that let window events run, which a close waits for
};
