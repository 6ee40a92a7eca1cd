#include "frmAuctions.h"

#include "AlertCenter.h"
#include "AuctionGridView.h"
#include "BidCommands.h"
#include "Colors.h"
#include "DesktopBrowser.h"
#include "engine/InstanceChannel.h"
#include "engine/FileChanges.h"
#include "TrayIcon.h"
#include "Twips.h"
#include "core/BidStatus.h"
#include "core/Log.h"
#include "core/MorvaskError.h"
#include "core/ProgramFlags.h"
#include "core/ShutdownSignals.h"
#include "core/Text.h"
#include "core/TextHelpers.h"
#include "core/WebPages.h"
#include "frmOptions.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

using namespace Qt::Literals::StringLiterals;

namespace {

bool g_timersManual = false;

} // namespace

void frmAuctions::SetTimersManual(bool manual)
{
    g_timersManual = manual;
}

bool frmAuctions::TimersManual()
{
    return g_timersManual;
}

frmAuctions::frmAuctions(QWidget* parent) : QMainWindow(parent), m_cycle(*this)
{
    setObjectName(u"frmAuctions"_s);
    setWindowTitle(u"Morvask"_s);
    setMinimumSize(Twips::ToPixels(9605), Twips::ToPixels(2430));
    // The icon the tray shows too.
    setWindowIcon(QApplication::windowIcon().isNull() ? style()->standardIcon(QStyle::SP_DesktopIcon)
                                                      : QApplication::windowIcon());

    m_tmrRefresh = new QTimer(this);
    m_tmrRefresh->setObjectName(u"tmrRefresh"_s);
    m_tmrRefresh->setInterval(1000);
    connect(m_tmrRefresh, &QTimer::timeout, this, &frmAuctions::tmrRefresh_Timer);
    // The countdown of the grid and the clock panel run on their own, also while tmrRefresh waits for a
    // dialog.
    m_tmrCountdown = new QTimer(this);
    m_tmrCountdown->setObjectName(u"tmrCountdown"_s);
    m_tmrCountdown->setInterval(1000);
    connect(m_tmrCountdown, &QTimer::timeout, this, &frmAuctions::tmrCountdown_Timer);

    m_scheduler = new SnipeScheduler(*this, nullptr, this);
    m_scheduler->setObjectName(u"tmrCheckSnipe"_s);
    connect(m_scheduler, &SnipeScheduler::ListChanged, this, [this] { PopulateGrid(); });

    m_alertCenter = new AlertCenter(this);
    m_alertCenter->SetRestoreFromTray([this] {
        m_skipResize = true;
        ForceForegroundWindow(this);
    });
    m_tray = new TrayIcon(this);
    connect(m_tray, &TrayIcon::RestoringFromClick, this, [this] { m_skipResize = true; });
    connect(m_tray, &TrayIcon::RefreshRequested, this, &frmAuctions::mnuSysTrayPopRefresh_Click);
    // Exit may ask about pending snipes; the tray menu's click is answered first.
    connect(m_tray, &TrayIcon::ExitRequested, this, &frmAuctions::mnuSysTrayPopExit_Click,
            Qt::QueuedConnection);

    m_bidCommands = new BidCommands(*this);
    // "&Yes" to the bid dialog's clock question.
    connect(m_bidCommands, &BidCommands::ClockSettingsRequested, this,
            [this] { OpenOptions(frmOptions::TimeSynchronization, u"chkReSynch"_s); });

    BuildMenus();
    BuildToolbar();
    BuildControls();
    ConnectGrid();
    SetUpGridColumns();
    EnableDisableRowOptions();
}

frmAuctions::~frmAuctions()
{
    m_scheduler->Stop();
    m_scheduler->SetAuctions(nullptr);
    if (m_browser && Browser() == m_browser.get())
        SetBrowserLauncher(nullptr);
    if (&Ui() == static_cast<UiHooks*>(this))
        SetUi(nullptr);
    if (m_auctionsHost && &AuctionsHost() == m_auctionsHost.get())
        SetAuctionsHost(nullptr);
    SetLogFailureAlert(nullptr);
}

// --- Building the window ------------------------------------------------------------------------------

void frmAuctions::BuildMenus()
{
    const auto addMenu = [this](const QString& caption, const QString& name) {
        QMenu* menu = menuBar()->addMenu(caption);
        menu->setObjectName(name);
        return menu;
    };
    m_mnuFile = addMenu(u"&File"_s, u"mnuFile"_s);
    m_mnuAction = addMenu(u"&Action"_s, u"mnuAction"_s);
    m_mnuTools = addMenu(u"&Tools"_s, u"mnuTools"_s);
    m_mnuHelp = addMenu(u"&Help"_s, u"mnuHelp"_s);
    // Opening the menu brings its items up to date with the selection.
    connect(m_mnuAction, &QMenu::aboutToShow, this,
            [this] { RunLogged(u"frmAuctions.mnuAction_Click"_s, [this] { EnableDisableRowOptions(); }); });
    m_mnuToolsURLs = m_mnuTools->addMenu(u"&Open URL"_s);
    m_mnuToolsURLs->setObjectName(u"mnuToolsURLs"_s);
    m_mnuToolsURLs->menuAction()->setObjectName(u"mnuToolsURLs"_s);
    m_mnuToolsURLs->setEnabled(false);
    // The first shortcut's item always exists; LoadURLMenuItems adds the others.
    QAction* firstShortcut = m_mnuToolsURLs->addAction(u"(none)"_s);
    firstShortcut->setObjectName(u"mnuToolsURL0"_s);
    connect(firstShortcut, &QAction::triggered, this, [this] { mnuToolsURL_Click(0); });
    m_mnuToolsURL << firstShortcut;

    for (size_t i = 0; i < CommandTable().size(); ++i) {
        const CommandSpec& spec = CommandTable()[i];
        // The table is indexed by its commands.
        Q_ASSERT(size_t(spec.Id) == i);
        auto* action = new QAction(Str(spec.Caption), this);
        action->setObjectName(Str(spec.Name));
        if (spec.Shortcut)
            action->setShortcut(QKeySequence(Str(spec.Shortcut)));
        if (spec.ToolTip)
            action->setToolTip(Str(spec.ToolTip));
        action->setIcon(style()->standardIcon(spec.Icon));
        // Menus show captions only; the icons belong to the toolbar.
        action->setIconVisibleInMenu(false);
        action->setEnabled(spec.Handler != nullptr);
        // A command that opens a modal window runs from the event loop, so whoever chose it (a menu item
        // clicked through the desktop's accessibility interface, a toolbar button) has its answer before the
        // window waits for the user.
        connect(
            action, &QAction::triggered, this, [this, id = spec.Id] { Run(id); },
            spec.Placing & Modal ? Qt::QueuedConnection : Qt::AutoConnection);
        m_actions[size_t(spec.Id)] = action;

        QMenu* menu = nullptr;
        switch (spec.Where) {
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
        case Menu::ToolbarOnly:
            break;
        }
        if (!menu)
            continue;
        menu->addAction(action);
        if (spec.Placing & RecentFilesAfter) {
            m_mnuRecentFilesSep = menu->addSeparator();
            m_mnuRecentFilesSep->setObjectName(u"mnuRecentFilesSep"_s);
            m_mnuRecentFilesSep->setVisible(false);
            for (int i = 0; i < 5; ++i) {
                auto* item = menu->addAction(QString());
                item->setObjectName(u"mnuRecentFiles"_s + QString::number(i));
                item->setVisible(false);
                connect(item, &QAction::triggered, this, [this, i] { mnuRecentFiles_Click(i); });
                m_mnuRecentFiles << item;
            }
        }
        if (spec.Placing & MenuGroupEnd)
            menu->addSeparator();
    }
}

void frmAuctions::BuildToolbar()
{
    m_toolbar = addToolBar(u"Toolbar1"_s);
    m_toolbar->setObjectName(u"Toolbar1"_s);
    m_toolbar->setMovable(false);
    m_toolbar->setIconSize(QSize(16, 16));
    m_toolbar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    for (const CommandSpec& spec : CommandTable()) {
        if (!spec.Key)
            continue;
        QAction* action = Action(spec.Id);
        m_toolbar->addAction(action);
        // The button carries its key as its name, for the desktop's accessibility interface too.
        if (QWidget* button = m_toolbar->widgetForAction(action)) {
            button->setObjectName(Str(spec.Key));
            button->setAccessibleName(Str(spec.Key));
        }
        if (spec.Placing & ToolbarGroupEnd)
            m_toolbar->addSeparator();
    }
}

void frmAuctions::BuildControls()
{
    auto* central = new QWidget(this);
    central->setObjectName(u"frmAuctionsClient"_s);
    setCentralWidget(central);

    m_line1 = new QFrame(central);
    m_line1->setObjectName(u"Line1"_s);
    m_line1->setFrameShape(QFrame::HLine);
    m_line1->setFrameShadow(QFrame::Sunken);
    m_line2 = new QFrame(central);
    m_line2->setObjectName(u"Line2"_s);
    m_line2->setFrameShape(QFrame::HLine);
    m_line2->setFrameShadow(QFrame::Plain);

    m_grid = new AuctionGridView(central);
    m_grid->setAccessibleName(u"Auctions"_s);

    m_txtItemNumber = new QLineEdit(central);
    m_txtItemNumber->setObjectName(u"txtItemNumber"_s);
    // The box has no label of its own; its button says what it is for.
    m_txtItemNumber->setAccessibleName(u"eBay item number"_s);
    m_txtItemNumber->installEventFilter(this);
    connect(m_txtItemNumber, &QLineEdit::textChanged, this, &frmAuctions::txtItemNumber_Change);
    connect(m_txtItemNumber, &QLineEdit::returnPressed, this, [this] {
        if (m_cmdAddAuction->isEnabled())
            cmdAddAuction_Click();
        else if (m_cmdRefresh->isEnabled())
            cmdRefresh_Click();
    });

    m_cmdAddAuction = new QPushButton(u"&Add eBay Auction"_s, central);
    m_cmdAddAuction->setObjectName(u"cmdAddAuction"_s);
    m_cmdAddAuction->setEnabled(false);
    connect(m_cmdAddAuction, &QPushButton::clicked, this, &frmAuctions::cmdAddAuction_Click);

    m_cmdRefresh = new QPushButton(u"&Refresh Now"_s, central);
    m_cmdRefresh->setObjectName(u"cmdRefresh"_s);
    m_cmdRefresh->setDefault(true);
    connect(m_cmdRefresh, &QPushButton::clicked, this, &frmAuctions::cmdRefresh_Click);

    m_fraDisplay = new QFrame(central);
    m_fraDisplay->setObjectName(u"fraDisplay"_s);
    m_fraDisplay->setFrameShape(QFrame::NoFrame);
    auto* label = new QLabel(u"Display:"_s, m_fraDisplay);
    label->setObjectName(u"lblDisplay"_s);
    m_optShowAll = new QRadioButton(u"&All Items"_s, m_fraDisplay);
    m_optShowAll->setObjectName(u"optShowAll"_s);
    m_optShowAll->setChecked(true);
    m_optShowOpen = new QRadioButton(u"Only &Open Items"_s, m_fraDisplay);
    m_optShowOpen->setObjectName(u"optShowOpen"_s);
    m_optShowClosed = new QRadioButton(u"Only &Closed Items"_s, m_fraDisplay);
    m_optShowClosed->setObjectName(u"optShowClosed"_s);
    int x = 0;
    const int frameHeight = m_optShowAll->sizeHint().height();
    for (QWidget* w : {static_cast<QWidget*>(label), static_cast<QWidget*>(m_optShowAll),
                       static_cast<QWidget*>(m_optShowOpen), static_cast<QWidget*>(m_optShowClosed)}) {
        const QSize hint = w->sizeHint();
        w->setGeometry(x, (frameHeight - hint.height()) / 2, hint.width(), hint.height());
        x += hint.width() + 6;
    }
    m_fraDisplay->resize(x, frameHeight);
    connect(m_optShowAll, &QRadioButton::clicked, this,
            [this] { OnFilterClicked(DisplayFilter::All, u"frmAuctions.optShowAll_Click"_s); });
    connect(m_optShowOpen, &QRadioButton::clicked, this,
            [this] { OnFilterClicked(DisplayFilter::Open, u"frmAuctions.optShowOpen_Click"_s); });
    connect(m_optShowClosed, &QRadioButton::clicked, this,
            [this] { OnFilterClicked(DisplayFilter::Closed, u"frmAuctions.optShowClosed_Click"_s); });

    // The current row colours, kept as the backgrounds of four hidden labels, and the notes picture.
    const auto colorLabel = [central](const QString& name) {
        auto* l = new QLabel(central);
        l->setObjectName(name);
        l->setAutoFillBackground(true);
        l->hide();
        return l;
    };
    m_lblPendingColor = colorLabel(u"lblPendingColor"_s);
    m_lblOutBidColor = colorLabel(u"lblOutBidColor"_s);
    m_lblBelowReserveColor = colorLabel(u"lblBelowReserveColor"_s);
    m_lblHighBidderColor = colorLabel(u"lblHighBidderColor"_s);
    const GridColors defaults;
    SetRowColor(RowColor::Pending, defaults.Pending);
    SetRowColor(RowColor::OutBid, defaults.OutBid);
    SetRowColor(RowColor::BelowReserve, defaults.BelowReserve);
    SetRowColor(RowColor::HighBidder, defaults.HighBidder);
    m_imgNotes = new QLabel(central);
    m_imgNotes->setObjectName(u"imgNotes"_s);
    m_imgNotes->setPixmap(AuctionGridView::NotesPixmap());
    m_imgNotes->hide();

    auto* status = statusBar();
    status->setObjectName(u"StatusBar1"_s);
    m_panel1 = new QLabel(status);
    m_panel1->setObjectName(u"StatusBar1Panel1"_s);
    m_panel1->setFrameShape(QFrame::StyledPanel);
    m_panel1->setFrameShadow(QFrame::Sunken);
    m_panel2 = new QLabel(status);
    m_panel2->setObjectName(u"StatusBar1Panel2"_s);
    m_panel2->setFrameShape(QFrame::StyledPanel);
    m_panel2->setFrameShadow(QFrame::Sunken);
    // 2060 twips, or what the countdown needs in the desktop's font.
    m_panel2->setFixedWidth(std::max(
        Twips::ToPixels(2060), m_panel2->fontMetrics().horizontalAdvance(u"Refresh Countdown: 00:00"_s) +
                                   3 * m_panel2->fontMetrics().averageCharWidth()));
    // eBay time and the program clock's offset, in sight.
    m_panel3 = new QLabel(status);
    m_panel3->setObjectName(u"StatusBar1Panel3"_s);
    m_panel3->setFrameShape(QFrame::StyledPanel);
    m_panel3->setFrameShadow(QFrame::Sunken);
    m_panel3->setFixedWidth(m_panel3->fontMetrics().horizontalAdvance(
                                u"eBay 00:00:00 PDT \u00b7 clock +000.0 s (not synchronised)"_s) +
                            4 * m_panel3->fontMetrics().averageCharWidth());
    // The panels are named by what they show; the descriptions say what that is.
    m_panel1->setAccessibleDescription(u"Status"_s);
    m_panel2->setAccessibleDescription(u"Refresh countdown"_s);
    m_panel3->setAccessibleDescription(u"eBay time and the program clock"_s);
    status->addWidget(m_panel1, 1);
    status->addPermanentWidget(m_panel3);
    status->addPermanentWidget(m_panel2);
}

void frmAuctions::SetUpGridColumns()
{
    m_grid->SetUpColumns();
}

void frmAuctions::ConnectGrid()
{
    m_grid->SetEbayClock([this] { return EbayNow(); });
    connect(m_grid, &AuctionGridView::HeadingClicked, this, [this](int column) {
        RunLogged(u"frmAuctions.mfgAuctions_Click"_s, [&] { SortByColumn(column); });
    });
    connect(m_grid, &AuctionGridView::RowClicked, this, &frmAuctions::mfgAuctions_Click);
    connect(m_grid, &AuctionGridView::RowDoubleClicked, this, &frmAuctions::mfgAuctions_DblClick);
    connect(m_grid, &AuctionGridView::ContextMenuWanted, this, [this](const QPoint& globalPos) {
        RunLogged(u"frmAuctions.mfgAuctions_Click"_s, [&] { ShowActionPopup(globalPos); });
    });
    connect(m_grid, &AuctionGridView::DeleteKeyPressed, this,
            [this] { RunLogged(u"frmAuctions.mfgAuctions_KeyDown"_s, [this] { Run(Command::RowDelete); }); });
    connect(m_grid, &AuctionGridView::RowEntered, this, [this] {
        RunLogged(u"frmAuctions.mfgAuctions_EnterCell"_s, [this] { EnableDisableRowOptions(); });
    });
}

// --- The grid -----------------------------------------------------------------------------------------

void frmAuctions::SetColumnHeadings()
{
    RunLogged(u"frmAuctions.SetColumnHeadings"_s, [this] { m_grid->SetColumnHeadings(); });
}

const QList<GridRow>& frmAuctions::ShownRows() const
{
    return m_grid->Rows();
}

void frmAuctions::PopulateGrid()
{
    const QString ctx = Str(GridText::kContext);
    BusyScope busy(*this);
    try {
        LogIt(ctx, Str(GridText::kPopulating));
        SetColumnHeadings();
        m_grid->SetRows(m_auctions ? BuildGridRows(*m_auctions, CurrentSettings(), m_filter, m_colors,
                                                   ProgramFlags::LoadingAuctions, *this)
                                   : QList<GridRow>());
        CheckScrollBar();
        if (AlertWindowVisible())
            BringAlertWindowToFront();
        if (m_auctions && m_auctions->Count() > 0)
            m_auctions->Save();
        EnableDisableRowOptions();
    } catch (const std::exception& e) {
        LogError(ctx, e);
    }
}

QList<int> frmAuctions::SelectedRows() const
{
    return m_grid->SelectedRows();
}

QStringList frmAuctions::SelectedItemNumbers() const
{
    return m_grid->SelectedItemNumbers();
}

Auction* frmAuctions::ListingOfRow(int tableRow) const
{
    if (!m_auctions)
        return nullptr;
    const QString number = m_grid->ItemNumberAt(tableRow);
    if (number.isEmpty())
        return nullptr;
    if (!m_auctions->Contains(number))
        throw StandardError(ErrorNumber::kObjectNotSet, u"frmAuctions"_s);
    return m_auctions->Item(number);
}

void frmAuctions::SortByColumn(int column)
{
    if (!m_auctions || m_auctions->Count() == 0 || column == GridColumn::Hidden)
        return;
    const QString field = SortFieldForColumn(column);
    if (field.isEmpty())
        return;
    m_sortAscending = column == m_sortColumn ? !m_sortAscending : true;
    m_auctions->Sort(field, m_sortAscending ? u"ASC"_s : u"DESC"_s);
    PopulateGrid();
    m_sortColumn = column;
}

void frmAuctions::OnFilterClicked(DisplayFilter filter, const QString& context)
{
    try {
        if (m_loadingFilter)
            return;
        SaveSetting(u"Preference"_s, u"Filter"_s, FilterSettingText(filter));
        m_filter = filter;
        PopulateGrid();
    } catch (const std::exception& e) {
        LogError(context, e);
    }
}

void frmAuctions::CheckScrollBar()
{
    RunLogged(u"frmAuctions.CheckScrollBar"_s, [this] { m_grid->CheckScrollBar(); });
}

void frmAuctions::ResizeControls()
{
    try {
        if (m_skipResize) {
            m_skipResize = false;
            return;
        }
        int w = Twips::FromPixels(width());
        int h = Twips::FromPixels(height());
        if (w < 9605 || h < 2430) {
            w = std::max(w, 9605);
            h = std::max(h, 2430);
            resize(Twips::ToPixels(w), Twips::ToPixels(h));
        }
        const QWidget* client = centralWidget();
        const int clientHeight = Twips::FromPixels(client->height());

        // The separator lines under the toolbar, then the grid below them.
        m_line1->setGeometry(0, 0, Twips::ToPixels(w - 140), 2);
        m_line2->setGeometry(0, 2, Twips::ToPixels(w - 140), 1);
        const int gridLeft = 120;
        const int gridTop = 60;
        const int addHeight = Twips::FromPixels(m_cmdAddAuction->sizeHint().height());
        // Below the grid: the add box and the buttons 65 twips under it, and as much again to the status bar.
        const int gridHeight = std::max(300, clientHeight - gridTop - 65 - addHeight - 65);
        m_grid->setGeometry(Twips::ToPixels(gridLeft), Twips::ToPixels(gridTop), Twips::ToPixels(w - 250),
                            Twips::ToPixels(gridHeight));
        m_toolbar->setFixedWidth(Twips::ToPixels(w - 15));

        const int below = gridTop + gridHeight + 65;
        const QSize boxHint = m_txtItemNumber->sizeHint();
        const int boxWidth = 1500;
        m_txtItemNumber->setGeometry(Twips::ToPixels(gridLeft), Twips::ToPixels(below),
                                     Twips::ToPixels(boxWidth),
                                     std::max(boxHint.height(), Twips::ToPixels(addHeight)));
        const int addLeft = gridLeft + boxWidth + 60;
        const int addWidth = Twips::FromPixels(m_cmdAddAuction->sizeHint().width());
        m_cmdAddAuction->setGeometry(Twips::ToPixels(addLeft), Twips::ToPixels(below),
                                     Twips::ToPixels(addWidth), Twips::ToPixels(addHeight));
        m_fraDisplay->move(Twips::ToPixels(addLeft + addWidth + 240),
                           Twips::ToPixels(gridTop + gridHeight + 80));
        // The refresh button sits 1425 twips from the right edge, or further left when its text needs it.
        const int refreshWidth = std::max(1305, Twips::FromPixels(m_cmdRefresh->sizeHint().width()));
        const int refreshLeft = std::min(w - 1425, w - 120 - refreshWidth);
        m_cmdRefresh->setGeometry(Twips::ToPixels(refreshLeft), Twips::ToPixels(below),
                                  Twips::ToPixels(refreshWidth), Twips::ToPixels(addHeight));

        // The clock panel sits between the two panels of the design and takes its width from the first, and
        // so does the countdown's panel where the font makes it wider than 2060 twips.
        const int beside = Twips::FromPixels(m_panel3->width()) + Twips::FromPixels(m_panel2->width()) - 2060;
        m_panel1->setFixedWidth(
            Twips::ToPixels(std::max(600, (isMaximized() ? w - 2250 : w - 2625) - beside)));

        m_grid->ResizeColumns();
    } catch (const std::exception& e) {
        LogError(u"frmAuctions.ResizeControls"_s, e);
    }
}

RowState frmAuctions::CurrentRowState() const
{
    const Auction* current = nullptr;
    const QString number = m_grid->ItemNumberAt(m_grid->SelectedCurrentRow());
    if (m_auctions && !number.isEmpty() && m_auctions->Contains(number))
        current = m_auctions->Item(number);
    return RowStateOf(m_auctions.get(), current, CurrentSettings().EbayID);
}

void frmAuctions::EnableDisableRowOptions()
{
    RunLogged(u"frmAuctions.EnableDisableRowOptions"_s, [this] {
        const RowState state = CurrentRowState();
        for (const CommandSpec& spec : CommandTable())
            Action(spec.Id)->setEnabled(spec.Handler && (!spec.Enabled || spec.Enabled(state)));
        // The cancel item cancels a pending bid, or else clears a row's out-bid colour.
        if (state.ListingRow)
            Action(Command::BidCancel)
                ->setText(!state.Pending && state.OutBid ? Str(CommandText::kClearOutbidColor)
                                                         : Str(CommandText::kCancelPendingBid));
    });
}

void frmAuctions::mfgAuctions_Click(int row, int column)
{
    RunLogged(u"frmAuctions.mfgAuctions_Click"_s, [&] {
        EnableDisableRowOptions();
        if (!m_auctions || m_auctions->Count() == 0)
            return;
        // A click on the item number marks the row: bold, saved, no rebuild.
        if (column != GridColumn::Number || SelectedRows().size() > 1)
            return;
        Auction* a = ListingOfRow(row);
        if (!a)
            return;
        a->SetFlagged(!a->Flagged());
        if (!BidStatus::Is(*a, BidStatus::kError))
            m_grid->SetRowBold(row, a->Flagged());
        m_auctions->Save();
    });
}

void frmAuctions::mfgAuctions_DblClick(int row, int column)
{
    RunLogged(u"frmAuctions.mfgAuctions_DblClick"_s, [&] {
        if (row >= 0 && column != GridColumn::Number)
            Run(Command::OpenAuctionPage);
    });
}

void frmAuctions::ShowActionPopup(const QPoint& globalPos)
{
    EnableDisableRowOptions();
    QAction* massAdd = Action(Command::MassAddEbay);
    massAdd->setVisible(false);
    m_mnuAction->exec(globalPos);
    massAdd->setVisible(true);
}

// The window sees keys before its controls: F5 refreshes everything, Ctrl+A adds the clipboard's item.
class frmAuctions::KeyPreview : public QObject
{
public:
    explicit KeyPreview(frmAuctions& window) : QObject(&window), m_window(window) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget || widget->window() != &m_window)
            return false;
        return m_window.Form_KeyDown(static_cast<QKeyEvent*>(event));
    }

private:
    frmAuctions& m_window;
};

void frmAuctions::InstallKeyPreview()
{
    if (!m_keyPreview) {
        m_keyPreview = new KeyPreview(*this);
        qApp->installEventFilter(m_keyPreview);
    }
}

bool frmAuctions::Form_KeyDown(QKeyEvent* key)
{
    try {
        const Qt::KeyboardModifiers mods =
            key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
        if (key->key() == Qt::Key_F5 && mods == Qt::NoModifier) {
            cmdRefresh_Click();
            return true;
        }
        if (key->key() == Qt::Key_A && mods == Qt::ControlModifier) {
            PasteAndAdd();
            return true;
        }
    } catch (const std::exception& e) {
        LogError(u"frmAuctions.Form_KeyDown"_s, e);
        return true;
    }
    return false;
}

bool frmAuctions::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_txtItemNumber && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool typed = key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter &&
                           key->key() != Qt::Key_Tab && key->key() != Qt::Key_Escape;
        const bool shortcut = key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
        if (typed && !shortcut && !key->text().isEmpty()) {
            // Only a number may be typed; Ctrl+V pastes as it is and the change rule cleans it up.
            int code = key->text().at(0).unicode();
            if (code != 22) {
                FilterOutNonNumeric(code, m_txtItemNumber->text(),
                                    int(m_txtItemNumber->selectedText().size()),
                                    QApplication::clipboard()->text());
                if (code == 0)
                    return true;
            }
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void frmAuctions::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange)
        return;
    try {
        // A minimised window lives in the notification area, when the desktop has one; without it the
        // window stays on the task bar, or it could not be reached again.
        if (isMinimized() && TrayAvailable())
            QTimer::singleShot(0, this, [this] {
                if (TrayAvailable())
                    TrayIcon::HideOnMinimise(this);
            });
    } catch (const std::exception& e) {
        LogError(u"frmAuctions.Form_Resize"_s, e);
    }
}

void frmAuctions::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    if (!isMinimized())
        ResizeControls();
}

void frmAuctions::SetRowColor(RowColor which, quint32 color)
{
    QLabel* label = nullptr;
    switch (which) {
    case RowColor::Pending:
        m_colors.Pending = color;
        label = m_lblPendingColor;
        break;
    case RowColor::OutBid:
        m_colors.OutBid = color;
        label = m_lblOutBidColor;
        break;
    case RowColor::BelowReserve:
        m_colors.BelowReserve = color;
        label = m_lblBelowReserveColor;
        break;
    case RowColor::HighBidder:
        m_colors.HighBidder = color;
        label = m_lblHighBidderColor;
        break;
    }
    QPalette palette = label->palette();
    palette.setColor(QPalette::Window, Colors::FromBgr(color));
    label->setPalette(palette);
}

QString frmAuctions::Panel1Text() const
{
    return m_panel1->text();
}

void frmAuctions::SetPanel1Text(const QString& text)
{
    m_panel1->setText(text);
}

QString frmAuctions::Panel2Text() const
{
    return m_panel2->text();
}

void frmAuctions::SetPanel2Text(const QString& text)
{
    m_panel2->setText(text);
}
