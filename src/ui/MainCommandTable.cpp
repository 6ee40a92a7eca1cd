/*
 * Builds the main window's menus and toolbar from one static table with one QAction per Command,
 * and routes each triggered action through Run to a handler bound later. The table's order is both
 * the menu order and the index by Command, which BuildMenus asserts. Actions start disabled: Bind
 * enables one once it has a handler, EnableFor re-applies each entry's rule to a RowState, and Run
 * checks the handler and the enabled state again before running it with the entry's error context.
 * BuildMenus must run before BuildToolbar, because the toolbar adds the actions BuildMenus made.
 */
#include "MainCommandTable.h"

#include "core/Log.h"
#include "core/MorvaskError.h"
#include "core/Text.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

using namespace Qt::Literals::StringLiterals;

// To add a command: an entry here (in menu order; its Command in MainCommands.h), its handler bound by the
// window (frmAuctions::WireCommands), and its enable rule (nullptr when it is always available).
const std::array<MainCommandTable::Entry, size_t(Command::Count)>& MainCommandTable::Table()
{
    using S = QStyle;
    namespace R = EnableRule;
    // clang-format off
    static const std::array<Entry, size_t(Command::Count)> table = {{
        // Command, menu, objectName, caption, shortcut, toolbar key, toolbar tooltip, icon, placing,
        // error context, enable rule
        {Command::FileNew, Menu::File, u"mnuFileNew", u"&New", u"Ctrl+N",
         u"New", u"Create new empty auctions file", S::SP_FileIcon, Plain,
         u"frmAuctions.mnuFileNew_Click", nullptr},
        {Command::FileOpen, Menu::File, u"mnuFileOpen", u"&Open...", u"Ctrl+O",
         u"Open", u"Open auctions file...", S::SP_DialogOpenButton, Modal,
         u"frmAuctions.mnuFileOpen_Click", nullptr},
        {Command::FileSaveAs, Menu::File, u"mnuFileSaveAs", u"Save &As...", nullptr,
         u"Save", u"Save as...", S::SP_DialogSaveButton, MenuGroupEnd | ToolbarGroupEnd | Modal,
         u"frmAuctions.mnuFileSaveAs_Click", nullptr},
        {Command::FileExport, Menu::File, u"mnuFileExport", u"&Export for Excel...", nullptr,
         nullptr, nullptr, S::SP_FileIcon, Modal,
         u"frmAuctions.mnuFileExport_Click", nullptr},
        {Command::FilePrint, Menu::File, u"mnuFilePrint", u"&Print", nullptr,
         nullptr, nullptr, S::SP_FileIcon, Modal,
         u"frmAuctions.mnuFilePrint_Click", nullptr},
        {Command::FilePrintPdf, Menu::File, u"mnuFilePrintPdf", u"Print to &PDF...", nullptr,
         nullptr, nullptr, S::SP_FileIcon, RecentFilesAfter | MenuGroupEnd | Modal,
         u"frmAuctions.mnuFilePrintPdf_Click", nullptr},
        {Command::FileExit, Menu::File, u"mnuFileExit", u"E&xit", u"Ctrl+Q",
         nullptr, nullptr, S::SP_DialogCloseButton, Modal,
         u"frmAuctions.mnuFileExit_Click", nullptr},

        {Command::OpenAuctionPage, Menu::Action, u"mnuActionOpenAuctionPage", u"&Open Auction Page(s)", nullptr,
         u"OpenAuction", u"Open auction page(s)", S::SP_DirLinkIcon, Plain,
         u"frmAuctions.mnuActionOpenAuctionPage_Click",
         R::AnyListing},
        {Command::RowDelete, Menu::Action, u"mnuActionRowDelete", u"&Delete Row(s)", nullptr,
         u"Delete", u"Delete selected row(s)", S::SP_TrashIcon, Modal,
         u"frmAuctions.mnuActionRowDelete_Click", R::AnyListing},
        {Command::RowUpdate, Menu::Action, u"mnuActionRowUpdate", u"&Update Selected Row(s) Only", u"Shift+F5",
         u"UpdateRow", u"Update selected row(s) only", S::SP_BrowserReload, MenuGroupEnd | ToolbarGroupEnd,
         u"frmAuctions.mnuActionRowUpdate_Click", R::RowUpdate},
        {Command::Bid, Menu::Action, u"mnuActionBid", u"&Bid on This Auction!", nullptr,
         u"Bid", u"Bid on this auction", S::SP_ArrowUp, Modal,
         u"frmAuctions.mnuActionBid_Click", R::OpenListingRow},
        {Command::BidCancel, Menu::Action, u"mnuActionBidCancel", u"&Cancel Pending Bid", nullptr,
         nullptr, nullptr, S::SP_DialogCancelButton, Plain,
         u"frmAuctions.mnuActionBidCancel_Click", R::CancelOrClear},
        {Command::CancelBidButton, Menu::ToolbarOnly, u"CancelBid", u"Cancel pending bid", nullptr,
         u"CancelBid", u"Cancel pending bid", S::SP_DialogCancelButton, Plain,
         u"frmAuctions.Toolbar1_ButtonClick", R::PendingRow},
        {Command::ViewBid, Menu::Action, u"mnuActionViewBid", u"&View Bid Status", nullptr,
         u"BidStatus", u"View selected auction's pending bid status...", S::SP_FileDialogInfoView, ToolbarGroupEnd | Modal,
         u"frmAuctions.mnuActionViewBid_Click", R::PendingRow},
        {Command::BidHistory, Menu::Action, u"mnuActionBidHistory", u"View Auction's Bid &History Page", nullptr,
         nullptr, nullptr, S::SP_FileDialogListView, MenuGroupEnd,
         u"frmAuctions.mnuActionBidHistory_Click", R::ListingRow},
        {Command::ProfitTracking, Menu::Action, u"mnuActionProfitTracking",
         u"Update &Profit Tracking on Selected Row...", nullptr,
         u"ProfitTracking", u"Update profit tracking on selected row...", S::SP_FileDialogDetailedView, Modal,
         u"frmAuctions.mnuActionProfitTracking_Click",
         R::ListingRow},
        {Command::Notes, Menu::Action, u"mnuActionNotes", u"&Item Notes...", nullptr,
         u"Notes", u"Create/Edit Item Notes...", S::SP_FileDialogContentsView, MenuGroupEnd | Modal,
         u"frmAuctions.mnuActionNotes_Click", R::ListingRow},
        {Command::PriceHistory, Menu::Action, u"mnuActionPriceHistory", u"P&rice History...", nullptr,
         u"PriceHistory", u"Price history of the selected auction...", S::SP_FileDialogInfoView, MenuGroupEnd | Modal,
         u"frmAuctions.mnuActionPriceHistory_Click", R::ListingRow},
        {Command::MassAddEbay, Menu::Action, u"mnuActionMassAddEbay", u"Mass Add &eBay Auctions...", nullptr,
         u"MassAddEbay", u"Mass add eBay auctions...", S::SP_FileDialogNewFolder, ToolbarGroupEnd | Modal,
         u"frmAuctions.mnuActionMassAddEbay_Click", nullptr},

        {Command::ToolsSynch, Menu::Tools, u"mnuToolsSynch", u"&Synchronize Clock with eBay", nullptr,
         u"Synch", u"Synchronize PC's clock with eBay's", S::SP_MediaSeekForward, Plain,
         u"frmAuctions.mnuToolsSynch_Click", nullptr},
        {Command::ToolsCheckUpdates, Menu::Tools, u"mnuToolsCheckUpdates", u"Check For Program &Updates", nullptr,
         u"Update", u"Check for program updates", S::SP_ArrowDown, MenuGroupEnd | Modal,
         u"frmAuctions.mnuToolsCheckUpdates_Click", nullptr},
        {Command::ToolsOptions, Menu::Tools, u"mnuToolsOptions", u"&Options...", nullptr,
         u"Options", u"Change program option settings...", S::SP_ComputerIcon, ToolbarGroupEnd | Modal,
         u"frmAuctions.mnuToolsOptions_Click", nullptr},

        {Command::HelpContents, Menu::Help, u"mnuHelpContents", u"&Contents...", u"F1",
         u"Help", u"View help file", S::SP_DialogHelpButton, Plain,
         u"frmAuctions.mnuHelpContents_Click", nullptr},
        {Command::HelpIndex, Menu::Help, u"mnuHelpIndex", u"&Index...", nullptr,
         nullptr, nullptr, S::SP_DialogHelpButton, Plain,
         u"frmAuctions.mnuHelpIndex_Click", nullptr},
        {Command::HelpWeb, Menu::Help, u"mnuHelpWeb", u"Morvask Help on the &Web...", nullptr,
         nullptr, nullptr, S::SP_DialogHelpButton, MenuGroupEnd,
         u"frmAuctions.mnuHelpWeb", nullptr},
        {Command::HelpAbout, Menu::Help, u"mnuHelpAbout", u"&About Morvask...", nullptr,
         nullptr, nullptr, S::SP_MessageBoxInformation, Modal,
         u"frmAuctions.mnuHelpAbout_Click", nullptr},
    }};
    // clang-format on
    return table;
}

// The window is the Qt parent, so the table is deleted with it. The menus come first because the
// toolbar reuses their actions.
MainCommandTable::MainCommandTable(QMainWindow& window) : QObject(&window)
{
    setObjectName(u"CommandTable"_s);
    BuildMenus(window);
    BuildToolbar(window);
}

void MainCommandTable::BuildMenus(QMainWindow& window)
{
    const auto addMenu = [&window](const QString& caption, const QString& name) {
        QMenu* menu = window.menuBar()->addMenu(caption);
        menu->setObjectName(name);
        return menu;
    };
    m_mnuFile = addMenu(u"&File"_s, u"mnuFile"_s);
    m_mnuAction = addMenu(u"&Action"_s, u"mnuAction"_s);
    m_mnuTools = addMenu(u"&Tools"_s, u"mnuTools"_s);
    m_mnuHelp = addMenu(u"&Help"_s, u"mnuHelp"_s);
    // Opening the menu brings its items up to date with the selection.
    connect(m_mnuAction, &QMenu::aboutToShow, this, &MainCommandTable::ActionMenuOpening);
    // The Open URL submenu starts empty and disabled; nothing in this file fills or enables it.
    m_mnuToolsURLs = m_mnuTools->addMenu(u"&Open URL"_s);
    m_mnuToolsURLs->setObjectName(u"mnuToolsURLs"_s);
    m_mnuToolsURLs->menuAction()->setObjectName(u"mnuToolsURLs"_s);
    m_mnuToolsURLs->setEnabled(false);

    for (size_t i = 0; i < Table().size(); ++i) {
        const Entry& entry = Table()[i];
        // The table is indexed by its commands.
        Q_ASSERT(size_t(entry.Id) == i);
        // Actions are children of the window rather than a menu, so the action of a ToolbarOnly
        // entry has an owner too.
        auto* action = new QAction(Str(entry.Caption), &window);
        action->setObjectName(Str(entry.Name));
        if (entry.Shortcut)
            action->setShortcut(QKeySequence(Str(entry.Shortcut)));
        if (entry.ToolTip)
            action->setToolTip(Str(entry.ToolTip));
        action->setIcon(window.style()->standardIcon(entry.Icon));
        // Menus show captions only; the icons belong to the toolbar.
        action->setIconVisibleInMenu(false);
        // Enabled once it has a handler.
        action->setEnabled(false);
        // A command that opens a modal window runs from the event loop, so whoever chose it (a menu item
        // clicked through the desktop's accessibility interface, a toolbar button) has its answer before the
        // window waits for the user. The call is the window's own event, as the click's was.
        connect(
            action, &QAction::triggered, &window, [this, id = entry.Id] { Run(id); },
            entry.Placing & Modal ? Qt::QueuedConnection : Qt::AutoConnection);
        m_actions[size_t(entry.Id)] = action;

        QMenu* menu = nullptr;
        switch (entry.Where) {
        case Menu::File:
            menu = m_mnuFile;
            break;
        case Menu::Action:
            menu = m_mnuAction;
            break;
        case Menu::Tools:
            menu = m_mnuTools;
            break;
        case Menu::Help:
            menu = m_mnuHelp;
            break;
        // ToolbarOnly entries get no menu; the continue below also skips the separators and
        // recent-file items for them.
        case Menu::ToolbarOnly:
            break;
        }
        if (!menu)
            continue;
        menu->addAction(action);
        // Only the Print to PDF entry carries this flag, so m_mnuRecentFilesSep is set once. It is
        // followed by five hidden, captionless items named mnuRecentFiles0 to mnuRecentFiles4.
        if (entry.Placing & RecentFilesAfter) {
            m_mnuRecentFilesSep = menu->addSeparator();
            m_mnuRecentFilesSep->setObjectName(u"mnuRecentFilesSep"_s);
            m_mnuRecentFilesSep->setVisible(false);
            for (int r = 0; r < 5; ++r) {
                auto* item = menu->addAction(QString());
                item->setObjectName(u"mnuRecentFiles"_s + QString::number(r));
                item->setVisible(false);
                m_mnuRecentFiles << item;
            }
        }
        // The group separator comes after the recent-file items, so in the File menu it separates
        // them from Exit.
        if (entry.Placing & MenuGroupEnd)
            menu->addSeparator();
    }
}

void MainCommandTable::BuildToolbar(QMainWindow& window)
{
    m_toolbar = window.addToolBar(u"Toolbar1"_s);
    m_toolbar->setObjectName(u"Toolbar1"_s);
    m_toolbar->setMovable(false);
    // Buttons show only 16×16 icons, so the tooltip and the accessible name set below are their
    // only text.
    m_toolbar->setIconSize(QSize(16, 16));
    m_toolbar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    for (const Entry& entry : Table()) {
        // Entries without a toolbar key, such as Export or Print, stay off the toolbar. The
        // ToolbarOnly Cancel pending bid button appears only here.
        if (!entry.Key)
            continue;
        QAction* action = Action(entry.Id);
        m_toolbar->addAction(action);
        // The button carries its key as its object's name; a screen reader says what it does, its tooltip.
        if (QWidget* button = m_toolbar->widgetForAction(action)) {
            button->setObjectName(Str(entry.Key));
            button->setAccessibleName(Str(entry.ToolTip));
        }
        // A separator follows only the entries marked ToolbarGroupEnd; with MenuGroupEnd they
        // control where the two groupings split.
        if (entry.Placing & ToolbarGroupEnd)
            m_toolbar->addSeparator();
    }
}

void MainCommandTable::Bind(Command command, std::function<void()> handler)
{
    // An empty function clears the handler and disables the action. A non-empty one enables it
    // whatever its rule says, until the next EnableFor.
    m_handlers[size_t(command)] = std::move(handler);
    Action(command)->setEnabled(bool(m_handlers[size_t(command)]));
}

void MainCommandTable::Run(Command command)
{
    const Entry& entry = Table()[size_t(command)];
    const std::function<void()>& handler = m_handlers[size_t(command)];
    QAction* action = Action(command);
    // A queued trigger can arrive after the action was disabled, for example by a selection change
    // in between; this check drops it.
    if (!handler || !action || !action->isEnabled())
        return;
    // The handler runs through RunLogged with the entry's context text, for example
    // "frmAuctions.mnuActionRowDelete_Click" for RowDelete.
    RunLogged(Str(entry.Context), handler);
}

void MainCommandTable::EnableFor(const RowState& state)
{
    // Enabled only with a handler and either no rule or a rule that passes. RowUpdate, for
    // example, stays disabled while R::RowUpdate returns false, even though it is bound.
    for (const Entry& entry : Table())
        Action(entry.Id)->setEnabled(m_handlers[size_t(entry.Id)] && (!entry.Enabled || entry.Enabled(state)));
    // The cancel item cancels a pending bid, or else clears a row's out-bid colour.
    if (state.ListingRow)
        Action(Command::BidCancel)
            ->setText(!state.Pending && state.OutBid ? Str(CommandText::kClearOutbidColor)
                                                     : Str(CommandText::kCancelPendingBid));
}

void MainCommandTable::ShowActionPopup(const QPoint& globalPos)
{
    // Mass add is hidden only from the pop-up. exec blocks until the menu closes, and aboutToShow
    // still runs ActionMenuOpening, so the menu bar shows the item again afterwards.
    QAction* massAdd = Action(Command::MassAddEbay);
    massAdd->setVisible(false);
    m_mnuAction->exec(globalPos);
    massAdd->setVisible(true);
}
