#include "frmAuctions.h"

#include "AlertCenter.h"
#include "Colors.h"
#include "InstanceChannel.h"
#include "TrayIcon.h"
#include "Twips.h"
#include "core/Log.h"
#include "core/MorvaskError.h"
#include "core/ProgramFlags.h"
#include "core/ShutdownSignals.h"
#include "core/TextHelpers.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFontMetrics>
#include <QFrame>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QStyle>
#include <QTableWidget>
#include <QTimer>
#include <QToolBar>

using namespace Qt::Literals::StringLiterals;

namespace {

QString Str(const char16_t* s)
{
    return QString::fromUtf16(s);
}

// The toolbar's buttons in order: key, tooltip, the menu item whose command they run, the icon, and whether
// a separator follows.
struct ButtonSpec
{
    const char16_t* Key;
    const char16_t* ToolTip;
    const char16_t* Command;
    QStyle::StandardPixmap Icon;
    bool GroupEnd;
};

constexpr ButtonSpec kButtons[] = {
    {u"New", u"Create new empty auctions file", u"mnuFileNew", QStyle::SP_FileIcon, false},
    {u"Open", u"Open auctions file...", u"mnuFileOpen", QStyle::SP_DialogOpenButton, false},
    {u"Save", u"Save as...", u"mnuFileSaveAs", QStyle::SP_DialogSaveButton, true},
    {u"OpenAuction", u"Open auction page(s)", u"mnuActionOpenAuctionPage", QStyle::SP_DirLinkIcon, false},
    {u"Delete", u"Delete selected row(s)", u"mnuActionRowDelete", QStyle::SP_TrashIcon, false},
    {u"UpdateRow", u"Update selected row(s) only", u"mnuActionRowUpdate", QStyle::SP_BrowserReload, true},
    {u"Bid", u"Bid on this auction", u"mnuActionBid", QStyle::SP_ArrowUp, false},
    {u"CancelBid", u"Cancel pending bid", u"mnuActionBidCancel", QStyle::SP_DialogCancelButton, false},
    {u"BidStatus", u"View selected auction's pending bid status...", u"mnuActionViewBid",
     QStyle::SP_FileDialogInfoView, true},
    {u"ProfitTracking", u"Update profit tracking on selected row...", u"mnuActionProfitTracking",
     QStyle::SP_FileDialogDetailedView, false},
    {u"Notes", u"Create/Edit Item Notes...", u"mnuActionNotes", QStyle::SP_FileDialogContentsView, false},
    {u"MassAddEbay", u"Mass add eBay auctions...", u"mnuActionMassAddEbay", QStyle::SP_FileDialogNewFolder,
     true},
    {u"Synch", u"Synchronize PC's clock with eBay's", u"mnuToolsSynch", QStyle::SP_MediaSeekForward, false},
    {u"Update", u"Check for program updates", u"mnuToolsCheckUpdates", QStyle::SP_ArrowDown, false},
    {u"Options", u"Change program option settings...", u"mnuToolsOptions", QStyle::SP_ComputerIcon, true},
    {u"Help", u"View help file", u"mnuHelpContents", QStyle::SP_DialogHelpButton, false},
};

// The small note drawn in the description cell of a listing with notes (15 x 15 pixels).
QPixmap NotesPixmap()
{
    QPixmap pixmap(15, 15);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setPen(QColor(0x80, 0x60, 0x00));
    p.setBrush(QColor(0xFF, 0xF1, 0x76));
    p.drawRect(1, 1, 12, 12);
    for (int y = 4; y <= 10; y += 3)
        p.drawLine(4, y, 10, y);
    return pixmap;
}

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
    connect(m_tray, &TrayIcon::ExitRequested, this, &frmAuctions::mnuSysTrayPopExit_Click);

    BuildMenus();
    BuildToolbar();
    BuildControls();
    SetUpGridColumns();
    EnableDisableRowOptions();
}

frmAuctions::~frmAuctions()
{
    m_scheduler->Stop();
    m_scheduler->SetAuctions(nullptr);
    if (&Ui() == static_cast<UiHooks*>(this))
        SetUi(nullptr);
    if (m_auctionsHost && &AuctionsHost() == m_auctionsHost.get())
        SetAuctionsHost(nullptr);
    SetLogFailureAlert(nullptr);
}

// --- Building the window ------------------------------------------------------------------------------

QAction* frmAuctions::AddMenuItem(QMenu* menu, const QString& name, const QString& caption)
{
    auto* action = menu->addAction(caption);
    action->setObjectName(name);
    connect(action, &QAction::triggered, this, [this, name] {
        const auto it = m_commands.constFind(name);
        if (it != m_commands.cend())
            (*it)();
    });
    return action;
}

void frmAuctions::BuildMenus()
{
    m_mnuFile = menuBar()->addMenu(u"&File"_s);
    m_mnuFile->setObjectName(u"mnuFile"_s);
    AddMenuItem(m_mnuFile, u"mnuFileNew"_s, u"&New"_s)->setShortcut(QKeySequence(u"Ctrl+N"_s));
    AddMenuItem(m_mnuFile, u"mnuFileOpen"_s, u"&Open..."_s)->setShortcut(QKeySequence(u"Ctrl+O"_s));
    AddMenuItem(m_mnuFile, u"mnuFileSaveAs"_s, u"Save &As..."_s);
    m_mnuFile->addSeparator();
    AddMenuItem(m_mnuFile, u"mnuFileExport"_s, u"&Export for Excel..."_s);
    AddMenuItem(m_mnuFile, u"mnuFilePrint"_s, u"&Print"_s);
    m_mnuRecentFilesSep = m_mnuFile->addSeparator();
    m_mnuRecentFilesSep->setObjectName(u"mnuRecentFilesSep"_s);
    for (int i = 0; i < 5; ++i) {
        QAction* item = AddMenuItem(m_mnuFile, u"mnuRecentFiles"_s + QString::number(i), QString());
        item->setVisible(false);
        m_mnuRecentFiles << item;
    }
    m_mnuFile->addSeparator();
    AddMenuItem(m_mnuFile, u"mnuFileExit"_s, u"E&xit"_s);

    m_mnuAction = menuBar()->addMenu(u"&Action"_s);
    m_mnuAction->setObjectName(u"mnuAction"_s);
    // Opening the menu brings its items up to date with the selection.
    connect(m_mnuAction, &QMenu::aboutToShow, this, &frmAuctions::EnableDisableRowOptions);
    AddMenuItem(m_mnuAction, u"mnuActionOpenAuctionPage"_s, u"&Open Auction Page(s)"_s);
    AddMenuItem(m_mnuAction, u"mnuActionRowDelete"_s, u"&Delete Row(s)"_s);
    AddMenuItem(m_mnuAction, u"mnuActionRowUpdate"_s, u"&Update Selected Row(s) Only"_s)
        ->setShortcut(QKeySequence(u"Shift+F5"_s));
    m_mnuAction->addSeparator();
    AddMenuItem(m_mnuAction, u"mnuActionBid"_s, u"&Bid on This Auction!"_s);
    AddMenuItem(m_mnuAction, u"mnuActionBidCancel"_s, u"&Cancel Pending Bid"_s);
    AddMenuItem(m_mnuAction, u"mnuActionViewBid"_s, u"&View Bid Status"_s);
    AddMenuItem(m_mnuAction, u"mnuActionBidHistory"_s, u"View Auction's Bid &History Page"_s);
    m_mnuAction->addSeparator();
    AddMenuItem(m_mnuAction, u"mnuActionProfitTracking"_s, u"Update &Profit Tracking on Selected Row..."_s);
    AddMenuItem(m_mnuAction, u"mnuActionNotes"_s, u"&Item Notes..."_s);
    m_mnuAction->addSeparator();
    AddMenuItem(m_mnuAction, u"mnuActionMassAddEbay"_s, u"Mass Add &eBay Auctions..."_s);

    m_mnuTools = menuBar()->addMenu(u"&Tools"_s);
    m_mnuTools->setObjectName(u"mnuTools"_s);
    m_mnuToolsURLs = m_mnuTools->addMenu(u"&Open URL"_s);
    m_mnuToolsURLs->setObjectName(u"mnuToolsURLs"_s);
    m_mnuToolsURLs->menuAction()->setObjectName(u"mnuToolsURLs"_s);
    AddMenuItem(m_mnuTools, u"mnuToolsSynch"_s, u"&Synchronize Clock with eBay"_s);
    AddMenuItem(m_mnuTools, u"mnuToolsCheckUpdates"_s, u"Check For Program &Updates"_s);
    m_mnuTools->addSeparator();
    AddMenuItem(m_mnuTools, u"mnuToolsOptions"_s, u"&Options..."_s);

    m_mnuHelp = menuBar()->addMenu(u"&Help"_s);
    m_mnuHelp->setObjectName(u"mnuHelp"_s);
    AddMenuItem(m_mnuHelp, u"mnuHelpContents"_s, u"&Contents..."_s);
    AddMenuItem(m_mnuHelp, u"mnuHelpIndex"_s, u"&Index..."_s);
    AddMenuItem(m_mnuHelp, u"mnuHelpWeb"_s, u"Morvask Help on the &Web..."_s);
    m_mnuHelp->addSeparator();
    AddMenuItem(m_mnuHelp, u"mnuHelpAbout"_s, u"&About Morvask..."_s);

    // The commands this window carries out; the other items wait for theirs and stay disabled.
    m_commands.insert(u"mnuFileExit"_s, [this] { mnuFileExit_Click(); });
    m_commands.insert(u"mnuActionRowUpdate"_s, [this] { mnuActionRowUpdate_Click(); });
    m_commands.insert(u"mnuToolsSynch"_s, [this] { mnuToolsSynch_Click(); });
    for (QMenu* menu : {m_mnuFile, m_mnuAction, m_mnuTools, m_mnuHelp}) {
        for (QAction* item : menu->actions()) {
            if (!m_commands.contains(item->objectName()) && !item->isSeparator() && !item->menu())
                item->setEnabled(false);
        }
    }
    m_mnuToolsURLs->setEnabled(false);
}

void frmAuctions::BuildToolbar()
{
    m_toolbar = addToolBar(u"Toolbar1"_s);
    m_toolbar->setObjectName(u"Toolbar1"_s);
    m_toolbar->setMovable(false);
    m_toolbar->setIconSize(QSize(16, 16));
    for (const ButtonSpec& b : kButtons) {
        const QString key = Str(b.Key);
        const QString command = Str(b.Command);
        auto* button = m_toolbar->addAction(style()->standardIcon(b.Icon), key);
        button->setObjectName(key);
        button->setToolTip(Str(b.ToolTip));
        button->setEnabled(m_commands.contains(command));
        connect(button, &QAction::triggered, this, [this, command] {
            try {
                const auto it = m_commands.constFind(command);
                if (it != m_commands.cend())
                    (*it)();
            } catch (const std::exception& e) {
                LogError(u"frmAuctions.Toolbar1_ButtonClick"_s, e);
            }
        });
        if (b.GroupEnd)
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

    m_grid = new QTableWidget(central);
    m_grid->setObjectName(u"mfgAuctions"_s);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::ContiguousSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setWordWrap(false);
    m_grid->setCornerButtonEnabled(false);
    // The column widths in twips were laid out for 8-point rows.
    QFont gridFont = m_grid->font();
    gridFont.setPointSizeF(8);
    m_grid->setFont(gridFont);
    m_grid->verticalHeader()->setVisible(false);
    m_grid->verticalHeader()->setDefaultSectionSize(m_grid->fontMetrics().height() + 4);
    m_grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_grid->setContextMenuPolicy(Qt::NoContextMenu);
    m_grid->viewport()->setMouseTracking(true);
    m_grid->viewport()->installEventFilter(this);
    m_grid->horizontalHeader()->viewport()->installEventFilter(this);
    m_grid->installEventFilter(this);
    m_grid->setIconSize(QSize(15, 15));
    QHeaderView* header = m_grid->horizontalHeader();
    header->setSectionsClickable(true);
    header->setHighlightSections(false);
    // A heading click sorts; it does not select the column.
    QObject::disconnect(header, SIGNAL(sectionPressed(int)), m_grid, nullptr);
    QObject::disconnect(header, SIGNAL(sectionEntered(int)), m_grid, nullptr);
    connect(header, &QHeaderView::sectionClicked, this, [this](int column) {
        try {
            if (m_leftButton)
                SortByColumn(column);
        } catch (const std::exception& e) {
            LogError(u"frmAuctions.mfgAuctions_Click"_s, e);
        }
    });
    connect(header, &QHeaderView::sectionResized, this, [this](int column, int, int size) {
        if (column == GridColumn::Hidden && size > 0)
            m_grid->setColumnWidth(GridColumn::Hidden, 0);
    });
    connect(m_grid, &QTableWidget::currentCellChanged, this, [this] {
        try {
            EnableDisableRowOptions();
        } catch (const std::exception& e) {
            LogError(u"frmAuctions.mfgAuctions_EnterCell"_s, e);
        }
    });
    connect(m_grid, &QTableWidget::itemSelectionChanged, this, &frmAuctions::EnableDisableRowOptions);

    m_txtItemNumber = new QLineEdit(central);
    m_txtItemNumber->setObjectName(u"txtItemNumber"_s);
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
    m_imgNotes->setPixmap(NotesPixmap());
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
    m_panel2->setFixedWidth(Twips::ToPixels(2060));
    status->addWidget(m_panel1);
    status->addPermanentWidget(m_panel2);
}

void frmAuctions::SetUpGridColumns()
{
    m_grid->setColumnCount(GridColumn::Count);
    const auto& widths = StartupColumnWidths();
    for (int c = 0; c < GridColumn::Count; ++c)
        m_grid->setColumnWidth(c, Twips::ToPixels(widths[c]));
    // The item-number width was made for nine digits in an 8-point font; today's numbers have up to twelve
    // and desktop fonts are wider, so the column starts wide enough for them (never narrower).
    const QFontMetrics metrics(m_grid->font());
    const int itemWidth = metrics.horizontalAdvance(u"000000000000"_s) + 2 * metrics.averageCharWidth();
    if (m_grid->columnWidth(GridColumn::Number) < itemWidth)
        m_grid->setColumnWidth(GridColumn::Number, itemWidth);
    SetColumnHeadings();
}

QAction* frmAuctions::Command(const QString& name) const
{
    return findChild<QAction*>(name);
}

QAction* frmAuctions::Button(const QString& key) const
{
    for (QAction* a : m_toolbar->actions()) {
        if (a->objectName() == key)
            return a;
    }
    return nullptr;
}

void frmAuctions::SetCommandEnabled(const QString& menuItem, const QString& buttonKey, bool enabled)
{
    const bool built = m_commands.contains(menuItem);
    if (QAction* item = Command(menuItem))
        item->setEnabled(enabled && built);
    if (!buttonKey.isEmpty()) {
        if (QAction* button = Button(buttonKey))
            button->setEnabled(enabled && built);
    }
}

// --- The grid -----------------------------------------------------------------------------------------

void frmAuctions::SetColumnHeadings()
{
    try {
        const auto& headings = GridHeadings();
        for (int c = 0; c < GridColumn::Count; ++c) {
            QTableWidgetItem* item = m_grid->horizontalHeaderItem(c);
            if (!item) {
                item = new QTableWidgetItem;
                QFont bold = m_grid->horizontalHeader()->font();
                bold.setBold(true);
                item->setFont(bold);
                item->setTextAlignment((c <= GridColumn::Description ? Qt::AlignLeft : Qt::AlignRight) |
                                       Qt::AlignVCenter);
                m_grid->setHorizontalHeaderItem(c, item);
            }
            if (item->text() != headings[c])
                item->setText(headings[c]);
        }
    } catch (const std::exception& e) {
        LogError(u"frmAuctions.SetColumnHeadings"_s, e);
    }
}

frmAuctions::KeptSelection frmAuctions::KeepSelection() const
{
    KeptSelection kept;
    const QList<int> rows = SelectedRows();
    for (int r : rows) {
        if (const QTableWidgetItem* item = m_grid->item(r, GridColumn::Number))
            kept.Selected << item->text();
    }
    if (const QTableWidgetItem* current = m_grid->item(m_grid->currentRow(), GridColumn::Number))
        kept.Current = current->text();
    kept.Scroll = m_grid->verticalScrollBar()->value();
    kept.Any = !kept.Selected.isEmpty() || !kept.Current.isEmpty();
    return kept;
}

void frmAuctions::RestoreSelection(const KeptSelection& kept)
{
    QItemSelectionModel* selection = m_grid->selectionModel();
    QAbstractItemModel* model = m_grid->model();
    const QSignalBlocker blocker(selection);
    selection->clearSelection();
    selection->clearCurrentIndex();
    if (kept.Any) {
        const QSet<QString> wanted(kept.Selected.cbegin(), kept.Selected.cend());
        QItemSelection rows;
        int currentRow = -1;
        for (int r = 0; r < m_rows.size(); ++r) {
            const QString& number = m_rows[r].Text[GridColumn::Number];
            if (wanted.contains(number))
                rows.select(model->index(r, 0), model->index(r, GridColumn::Count - 1));
            if (number == kept.Current)
                currentRow = r;
        }
        if (currentRow >= 0)
            selection->setCurrentIndex(model->index(currentRow, GridColumn::Number),
                                       QItemSelectionModel::NoUpdate);
        selection->select(rows, QItemSelectionModel::Select);
    }
    m_grid->verticalScrollBar()->setValue(kept.Scroll);
    m_grid->viewport()->update();
}

void frmAuctions::ApplyRowFormat(int r, const GridRow& row)
{
    QFont normal = m_grid->font();
    QFont bold = normal;
    bold.setBold(true);
    const QColor text = Colors::FromBgr(row.TextColor);
    for (int c = GridColumn::Description; c < GridColumn::Count; ++c) {
        QTableWidgetItem* item = m_grid->item(r, c);
        if (!item)
            continue;
        item->setFont(row.Bold ? bold : normal);
        item->setForeground(text);
        if (row.Background)
            item->setBackground(Colors::FromBgr(*row.Background));
        else
            item->setBackground(QBrush());
    }
}

void frmAuctions::ApplyRows()
{
    const QFont normal = m_grid->font();
    QFont bold = normal;
    bold.setBold(true);
    const QBrush headingBrush = palette().button();
    const QIcon notesIcon(m_imgNotes->pixmap());
    const Qt::Alignment left = Qt::AlignLeft | Qt::AlignVCenter;
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;

    m_grid->setUpdatesEnabled(false);
    {
        const QSignalBlocker selectionBlocker(m_grid->selectionModel());
        const QSignalBlocker gridBlocker(m_grid);
        m_grid->clearContents();
        m_grid->setRowCount(int(m_rows.size()));
        // The cells are filled without a change signal each; the view is repainted once at the end.
        const QSignalBlocker modelBlocker(m_grid->model());
        for (int r = 0; r < m_rows.size(); ++r) {
            const GridRow& row = m_rows[r];
            const QColor text = Colors::FromBgr(row.TextColor);
            const QBrush background = row.Background ? QBrush(Colors::FromBgr(*row.Background)) : QBrush();
            for (int c = 0; c < GridColumn::Count; ++c) {
                auto* item = new QTableWidgetItem(row.Text[c]);
                item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
                item->setTextAlignment(c <= GridColumn::Description ? left : right);
                if (c == GridColumn::Number) {
                    item->setBackground(headingBrush);
                } else if (c >= GridColumn::Description) {
                    if (row.Bold)
                        item->setFont(bold);
                    item->setForeground(text);
                    if (row.Background)
                        item->setBackground(background);
                }
                if (c == GridColumn::Description && row.NotesIcon)
                    item->setIcon(notesIcon);
                if (!row.Notes.isEmpty())
                    item->setToolTip(row.Notes);
                m_grid->setItem(r, c, item);
            }
        }
    }
    m_grid->setUpdatesEnabled(true);
}

void frmAuctions::PopulateGrid()
{
    const QString ctx = Str(GridText::kContext);
    BusyScope busy(*this);
    try {
        LogIt(ctx, Str(GridText::kPopulating));
        const KeptSelection kept = KeepSelection();
        SetColumnHeadings();
        if (m_auctions)
            m_rows = BuildGridRows(*m_auctions, CurrentSettings(), m_filter, m_colors,
                                   ProgramFlags::LoadingAuctions, *this);
        else
            m_rows.clear();
        ApplyRows();
        RestoreSelection(kept);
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
    QList<int> rows;
    const QModelIndexList indexes = m_grid->selectionModel()->selectedRows();
    for (const QModelIndex& index : indexes)
        rows << index.row();
    std::sort(rows.begin(), rows.end());
    return rows;
}

QStringList frmAuctions::SelectedItemNumbers() const
{
    QStringList numbers;
    for (int r : SelectedRows()) {
        if (const QTableWidgetItem* item = m_grid->item(r, GridColumn::Number))
            numbers << item->text().trimmed();
    }
    return numbers;
}

Auction* frmAuctions::ListingOfRow(int tableRow) const
{
    if (!m_auctions)
        return nullptr;
    const QTableWidgetItem* item = m_grid->item(tableRow, GridColumn::Number);
    if (!item)
        return nullptr;
    const QString number = item->text().trimmed();
    if (!m_auctions->Contains(number))
        throw MorvaskError(91, u"frmAuctions"_s, u"Object variable or With block variable not set"_s);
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

std::array<int, GridColumn::Count> frmAuctions::ColumnWidthsTwips() const
{
    std::array<int, GridColumn::Count> widths{};
    for (int c = 0; c < GridColumn::Count; ++c)
        widths[c] = Twips::FromPixels(m_grid->columnWidth(c));
    return widths;
}

void frmAuctions::CheckScrollBar()
{
    try {
        const int gridWidth = Twips::FromPixels(m_grid->width());
        const int gridHeight = Twips::FromPixels(m_grid->height());
        const int rowHeight = Twips::FromPixels(m_grid->verticalHeader()->defaultSectionSize());
        const bool scrollBar = GridNeedsScrollBar(gridHeight, rowHeight, m_grid->rowCount() + 1);
        m_grid->setColumnWidth(GridColumn::TimeRemaining,
                               Twips::ToPixels(LastColumnWidth(gridWidth, ColumnWidthsTwips(), scrollBar)));
    } catch (const std::exception& e) {
        LogError(u"frmAuctions.CheckScrollBar"_s, e);
    }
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

        m_panel1->setFixedWidth(Twips::ToPixels(isMaximized() ? w - 2250 : w - 2625));
        m_panel2->setFixedWidth(Twips::ToPixels(2060));

        const std::array<int, GridColumn::Count> widths = ResizedColumnWidths(w - 250, ColumnWidthsTwips());
        for (int c = GridColumn::Hidden; c < GridColumn::TimeRemaining; ++c)
            m_grid->setColumnWidth(c, Twips::ToPixels(widths[c]));
        CheckScrollBar();
    } catch (const std::exception& e) {
        LogError(u"frmAuctions.ResizeControls"_s, e);
    }
}

void frmAuctions::EnableDisableRowOptions()
{
    try {
        const bool any = m_auctions && m_auctions->Count() > 0;
        const int row = m_grid->currentRow();
        const bool rowSelected = row >= 0 && m_grid->selectionModel()->isRowSelected(row, QModelIndex());
        QString number;
        if (rowSelected) {
            if (const QTableWidgetItem* item = m_grid->item(row, GridColumn::Number))
                number = item->text().trimmed();
        }
        bool numeric = false;
        number.toDouble(&numeric);

        QAction* bidCancel = Command(u"mnuActionBidCancel"_s);
        const auto listingWide = [&] {
            SetCommandEnabled(u"mnuActionOpenAuctionPage"_s, u"OpenAuction"_s, any);
            SetCommandEnabled(u"mnuActionRowDelete"_s, u"Delete"_s, any);
            SetCommandEnabled(u"mnuActionNotes"_s, u"Notes"_s, any);
        };
        if (number.isEmpty() || !numeric || !m_auctions || !m_auctions->Contains(number)) {
            SetCommandEnabled(u"mnuActionBid"_s, u"Bid"_s, false);
            SetCommandEnabled(u"mnuActionBidCancel"_s, u"CancelBid"_s, false);
            SetCommandEnabled(u"mnuActionViewBid"_s, u"BidStatus"_s, false);
            SetCommandEnabled(u"mnuActionProfitTracking"_s, u"ProfitTracking"_s, false);
            listingWide();
            SetCommandEnabled(u"mnuActionRowUpdate"_s, u"UpdateRow"_s, any);
            return;
        }
        const Auction& a = *m_auctions->Item(number);
        const QString s = a.MyBidStatus().trimmed();
        SetCommandEnabled(u"mnuActionProfitTracking"_s, u"ProfitTracking"_s, true);
        if (s == u"PENDING") {
            bidCancel->setText(u"Cancel pending bid"_s);
            SetCommandEnabled(u"mnuActionBidCancel"_s, u"CancelBid"_s, true);
            SetCommandEnabled(u"mnuActionViewBid"_s, u"BidStatus"_s, true);
        } else {
            SetCommandEnabled(u"mnuActionViewBid"_s, u"BidStatus"_s, false);
            SetCommandEnabled(QString(), u"CancelBid"_s, false);
            const QString high = a.HighBidder().trimmed();
            const bool outbid =
                s == u"OUTBID" || s == u"BAD PASSWORD" || s == u"BIDDER BLOCKED" ||
                (s == u"PLACED" && a.HighBidder().toUpper() != QStringView(GridText::kPrivateAuction) &&
                 high != a.MyBidUserID().trimmed() && high != CurrentSettings().EbayID.trimmed());
            bidCancel->setText(outbid ? u"&Clear out-bid color coding"_s : u"Cancel pending bid"_s);
            SetCommandEnabled(u"mnuActionBidCancel"_s, QString(), outbid);
        }
        const QTableWidgetItem* time = m_grid->item(row, GridColumn::TimeRemaining);
        const QString left = time ? time->text().trimmed() : QString();
        const bool ended =
            left == QStringView(GridText::kAuctionEnded) || left == QStringView(GridText::kItemEnded);
        SetCommandEnabled(u"mnuActionBid"_s, u"Bid"_s, !ended);
        SetCommandEnabled(u"mnuActionRowUpdate"_s, u"UpdateRow"_s, !ended);
        listingWide();
    } catch (const std::exception& e) {
        LogError(u"frmAuctions.EnableDisableRowOptions"_s, e);
    }
}

void frmAuctions::mfgAuctions_Click(const QPoint& pos, Qt::MouseButton button)
{
    try {
        Q_UNUSED(button);
        EnableDisableRowOptions();
        if (!m_auctions || m_auctions->Count() == 0)
            return;
        const int row = m_grid->rowAt(pos.y());
        const int column = m_grid->columnAt(pos.x());
        if (row < 0)
            return;
        const QList<int> selected = SelectedRows();
        if (m_leftButton && column == GridColumn::Number && selected.size() <= 1) {
            Auction* a = ListingOfRow(row);
            if (!a)
                return;
            a->SetFlagged(!a->Flagged());
            if (a->MyBidStatus().trimmed() != u"ERROR" && row < m_rows.size()) {
                m_rows[row].Bold = a->Flagged();
                ApplyRowFormat(row, m_rows[row]);
            }
            m_auctions->Save();
        } else if (m_rightButton) {
            ShowActionPopup(m_grid->viewport()->mapToGlobal(pos));
            m_rightButton = false;
        }
    } catch (const std::exception& e) {
        LogError(u"frmAuctions.mfgAuctions_Click"_s, e);
    }
}

void frmAuctions::ShowActionPopup(const QPoint& globalPos)
{
    EnableDisableRowOptions();
    QAction* massAdd = Command(u"mnuActionMassAddEbay"_s);
    massAdd->setVisible(false);
    m_mnuAction->exec(globalPos);
    massAdd->setVisible(true);
}

void frmAuctions::mfgAuctions_MouseMove(const QPoint& pos)
{
    try {
        const int row = m_grid->rowAt(pos.y());
        QString tip;
        if (row >= 0 && m_grid->rowCount() > 0) {
            const QTableWidgetItem* item = m_grid->item(row, GridColumn::Number);
            if (item && !item->text().trimmed().isEmpty()) {
                if (const Auction* a = ListingOfRow(row))
                    tip = a->Notes().trimmed().replace(Str(GridText::kNoteBreak), u"  "_s);
            }
        }
        if (m_grid->toolTip() != tip)
            m_grid->setToolTip(tip);
        if (m_grid->columnWidth(GridColumn::Hidden) > 0)
            m_grid->setColumnWidth(GridColumn::Hidden, 0);
    } catch (const std::exception& e) {
        LogError(u"frmAuctions.mfgAuctions_MouseMove"_s, e);
    }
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
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool typed = key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter &&
                           key->key() != Qt::Key_Tab && key->key() != Qt::Key_Escape;
        if (watched == m_txtItemNumber && typed && !key->text().isEmpty()) {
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
        if (watched == m_grid && key->key() == Qt::Key_Delete) {
            const auto it = m_commands.constFind(u"mnuActionRowDelete"_s);
            if (it != m_commands.cend())
                (*it)();
            return true;
        }
        return false;
    }
    if (watched == m_grid->viewport()) {
        switch (event->type()) {
        case QEvent::MouseButtonPress: {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            m_leftButton = mouse->button() == Qt::LeftButton;
            m_rightButton = !m_leftButton;
            break;
        }
        case QEvent::MouseButtonRelease: {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            const QPoint pos = mouse->position().toPoint();
            const Qt::MouseButton button = mouse->button();
            // After the view has moved its selection.
            QTimer::singleShot(0, this, [this, pos, button] { mfgAuctions_Click(pos, button); });
            break;
        }
        case QEvent::MouseButtonDblClick: {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            const int row = m_grid->rowAt(int(mouse->position().y()));
            const int column = m_grid->columnAt(int(mouse->position().x()));
            if (row >= 0 && column != GridColumn::Number && m_leftButton) {
                const auto it = m_commands.constFind(u"mnuActionOpenAuctionPage"_s);
                if (it != m_commands.cend())
                    (*it)();
            }
            break;
        }
        case QEvent::MouseMove:
            mfgAuctions_MouseMove(static_cast<QMouseEvent*>(event)->position().toPoint());
            break;
        default:
            break;
        }
    } else if (watched == m_grid->horizontalHeader()->viewport()) {
        if (event->type() == QEvent::MouseButtonPress) {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            m_leftButton = mouse->button() == Qt::LeftButton;
            m_rightButton = !m_leftButton;
        } else if (event->type() == QEvent::MouseMove && !m_grid->toolTip().isEmpty()) {
            m_grid->setToolTip(QString());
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
