/*
 * Owns the auction grid view and the controls around it (the display filter buttons, hidden row
 * colour labels and an empty-list hint), and turns the view's signals into the main window's row
 * commands. PopulateGrid rebuilds every row from the document's list using the current filter and
 * row colours. It then saves a non-empty list and updates the hint and the row options. Sorting,
 * filter clicks and flag toggles all change the list or the filter and then go through that
 * rebuild or a direct save. The sort column, its direction and whether any sort has happened live
 * here and are drawn on the header.
 */
#include "GridController.h"

#include "AlertCenter.h"
#include "AuctionGridView.h"
#include "AuctionsDocument.h"
#include "Colors.h"
#include "MainCommandTable.h"
#include "MainWindowShell.h"
#include "SoundPlayer.h"
#include "core/BidStatus.h"
#include "core/Log.h"
#include "core/MorvaskError.h"
#include "core/ProgramFlags.h"
#include "core/Settings.h"
#include "core/Text.h"
#include "core/UiHooks.h"

#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

GridController::GridController(const Parts& parts, QWidget* area) : QObject(area), m_parts(parts)
{
    // The view is a child of area, like this controller, so both are destroyed with it.
    m_grid = new AuctionGridView(area);
    m_grid->setAccessibleName(u"Auctions"_s);
    // Tab leaves the grid for the next control; the arrow keys move within it.
    m_grid->setTabKeyNavigation(false);
    // An empty list says how to begin.
    m_emptyHint = new QLabel(Str(GridText::kEmptyHint), m_grid->viewport());
    m_emptyHint->setObjectName(u"lblEmptyList"_s);
    m_emptyHint->setWordWrap(true);
    m_emptyHint->setAlignment(Qt::AlignCenter);
    // Caps the width so word wrap keeps the text in a narrow block even on a wide grid.
    m_emptyHint->setMaximumWidth(480);
    // Dark grey on the grid's own white, whatever the desktop's theme.
    QPalette hintPalette = m_emptyHint->palette();
    hintPalette.setColor(QPalette::WindowText, QColor(0x40, 0x40, 0x40));
    m_emptyHint->setPalette(hintPalette);
    auto* hintLayout = new QVBoxLayout(m_grid->viewport());
    hintLayout->addWidget(m_emptyHint, 0, Qt::AlignCenter);
    Connect();
}

void GridController::BuildBelowGrid(QWidget* area)
{
    m_fraDisplay = new QFrame(area);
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
    // Each widget is centred on the radio button's height. For example, a 16-pixel label in a
    // 20-pixel row gets y = (20 - 16) / 2 = 2.
    const int frameHeight = m_optShowAll->sizeHint().height();
    for (QWidget* w : {static_cast<QWidget*>(label), static_cast<QWidget*>(m_optShowAll),
                       static_cast<QWidget*>(m_optShowOpen), static_cast<QWidget*>(m_optShowClosed)}) {
        const QSize hint = w->sizeHint();
        w->setGeometry(x, (frameHeight - hint.height()) / 2, hint.width(), hint.height());
        // Each widget is followed by a 6-pixel gap, so the final x, and with it the frame's width,
        // includes one trailing gap.
        x += hint.width() + 6;
    }
    m_fraDisplay->resize(x, frameHeight);
    connect(m_optShowAll, &QRadioButton::clicked, this,
            [this] { OnFilterClicked(DisplayFilter::All, u"frmAuctions.optShowAll_Click"_s); });
    connect(m_optShowOpen, &QRadioButton::clicked, this,
            [this] { OnFilterClicked(DisplayFilter::Open, u"frmAuctions.optShowOpen_Click"_s); });
    connect(m_optShowClosed, &QRadioButton::clicked, this,
            [this] { OnFilterClicked(DisplayFilter::Closed, u"frmAuctions.optShowClosed_Click"_s); });

    // The current row colours, kept as the backgrounds of four hidden labels (in RowColor's order), and the
    // notes picture.
    const char16_t* names[] = {u"lblPendingColor", u"lblOutBidColor", u"lblBelowReserveColor",
                               u"lblHighBidderColor"};
    // SetRowColor finds a label by int(which), so the order of names must follow RowColor's
    // values.
    for (int i = 0; i < 4; ++i) {
        auto* l = new QLabel(area);
        l->setObjectName(Str(names[i]));
        l->setAutoFillBackground(true);
        l->hide();
        m_colorLabels[i] = l;
    }
    // The labels must exist before these calls. Otherwise SetRowColor stores the colour but has no
    // label to paint.
    const GridColors defaults;
    SetRowColor(RowColor::Pending, defaults.Pending);
    SetRowColor(RowColor::OutBid, defaults.OutBid);
    SetRowColor(RowColor::BelowReserve, defaults.BelowReserve);
    SetRowColor(RowColor::HighBidder, defaults.HighBidder);
    auto* imgNotes = new QLabel(area);
    imgNotes->setObjectName(u"imgNotes"_s);
    imgNotes->setPixmap(AuctionGridView::NotesPixmap());
    imgNotes->hide();
}

void GridController::Connect()
{
    connect(m_grid, &AuctionGridView::HeadingClicked, this, [this](int column) {
        // The sort's errors are logged under the grid click context, and the header is updated
        // whatever the outcome.
        RunLogged(u"frmAuctions.mfgAuctions_Click"_s, [&] { SortByColumn(column); });
        // The arrow stays on the column of the last sort, whether or not this click sorted.
        ShowSortIndicator();
    });
    connect(m_grid, &AuctionGridView::RowClicked, this, &GridController::mfgAuctions_Click);
    connect(m_grid, &AuctionGridView::RowDoubleClicked, this, &GridController::mfgAuctions_DblClick);
    connect(m_grid, &AuctionGridView::ContextMenuWanted, this, [this](const QPoint& globalPos) {
        RunLogged(u"frmAuctions.mfgAuctions_Click"_s, [&] {
            // The row options are updated before the popup opens, so its items reflect the row now
            // selected.
            m_parts.Shell.EnableDisableRowOptions();
            m_parts.Commands.ShowActionPopup(globalPos);
        });
    });
    connect(m_grid, &AuctionGridView::DeleteKeyPressed, this, [this] {
        RunLogged(u"frmAuctions.mfgAuctions_KeyDown"_s, [this] { m_parts.Commands.Run(Command::RowDelete); });
    });
    connect(m_grid, &AuctionGridView::RowEntered, this, [this] {
        RunLogged(u"frmAuctions.mfgAuctions_EnterCell"_s, [this] { m_parts.Shell.EnableDisableRowOptions(); });
    });
}

void GridController::SetUpColumns()
{
    m_grid->SetUpColumns();
}

void GridController::SetColumnHeadings()
{
    RunLogged(u"frmAuctions.SetColumnHeadings"_s, [this] { m_grid->SetColumnHeadings(); });
}

const QList<GridRow>& GridController::ShownRows() const
{
    return m_grid->Rows();
}

void GridController::PopulateGrid()
{
    const QString ctx = Str(GridText::kContext);
    // The busy scope lasts for the whole rebuild, including the save at the end.
    BusyScope busy(m_parts.Busy);
    try {
        LogIt(ctx, Str(GridText::kPopulating));
        SetColumnHeadings();
        Auctions* list = m_parts.Document.List();
        // With no list, the grid is emptied. The controller itself is passed in too, and its
        // RaiseAlert, PlayWave, Beep and AlertWindowVisible forward to the window, the sound
        // player and the alert centre.
        m_grid->SetRows(list ? BuildGridRows(*list, CurrentSettings(), m_filter, m_colors,
                                             ProgramFlags::LoadingAuctions, *this)
                             : QList<GridRow>());
        CheckScrollBar();
        if (AlertWindowVisible())
            m_parts.Alerts.BringAlertWindowToFront();
        list = m_parts.Document.List();
        // An empty or missing list is not saved.
        if (list && list->Count() > 0)
            list->Save();
        UpdateEmptyHint();
        m_parts.Shell.EnableDisableRowOptions();
    } catch (const std::exception& e) {
        // Any failure during the rebuild is logged here and not passed on to the caller.
        LogError(ctx, e);
    }
}

void GridController::RestoreFilter()
{
    // While this flag is set, OnFilterClicked returns at once, so setting the button cannot save
    // the setting or rebuild the grid.
    m_loadingFilter = true;
    // "1" is used when no filter has been saved; FilterFromSetting turns the stored text into a
    // DisplayFilter.
    m_filter = FilterFromSetting(GetSetting(u"Preference"_s, u"Filter"_s, u"1"_s));
    (m_filter == DisplayFilter::Open     ? m_optShowOpen
     : m_filter == DisplayFilter::Closed ? m_optShowClosed
                                         : m_optShowAll)
        ->setChecked(true);
    m_loadingFilter = false;
}

QList<int> GridController::SelectedRows() const
{
    return m_grid->SelectedRows();
}

QStringList GridController::SelectedItemNumbers() const
{
    return m_grid->SelectedItemNumbers();
}

Auction* GridController::ListingOfRow(int tableRow) const
{
    Auctions* list = m_parts.Document.List();
    if (!list)
        return nullptr;
    const QString number = m_grid->ItemNumberAt(tableRow);
    if (number.isEmpty())
        return nullptr;
    // A row whose number is not in the list throws here, whereas SelectedListing returns nullptr
    // in the same case.
    if (!list->Contains(number))
        throw StandardError(ErrorNumber::kObjectNotSet, u"frmAuctions"_s);
    return list->Item(number);
}

void GridController::SortByColumn(int column)
{
    Auctions* list = m_parts.Document.List();
    // With no rows nothing sorts, and the hidden column never does.
    if (!list || list->Count() == 0 || column == GridColumn::Hidden)
        return;
    const QString field = SortFieldForColumn(column);
    // A column with no sort field is ignored, and its direction is left as it was.
    if (field.isEmpty())
        return;
    // Clicking the same column again flips the direction, and a new column starts ascending. For
    // example, column 3 ascending, clicked again, becomes descending; clicking column 5 then gives
    // ascending.
    m_sortAscending = column == m_sortColumn ? !m_sortAscending : true;
    list->Sort(field, m_sortAscending ? u"ASC"_s : u"DESC"_s);
    PopulateGrid();
    // Set only after the rebuild, so the comparison above uses the column of the previous sort.
    m_sortColumn = column;
    m_sorted = true;
    ShowSortIndicator();
}

void GridController::ShowSortIndicator()
{
    QHeaderView* header = m_grid->horizontalHeader();
    // Until the first sort, the header shows no arrow.
    header->setSortIndicatorShown(m_sorted);
    if (m_sorted)
        header->setSortIndicator(m_sortColumn, m_sortAscending ? Qt::AscendingOrder : Qt::DescendingOrder);
}

void GridController::UpdateEmptyHint()
{
    const Auctions* list = m_parts.Document.List();
    m_emptyHint->setVisible(!list || list->Count() == 0);
}

void GridController::OnFilterClicked(DisplayFilter filter, const QString& context)
{
    try {
        if (m_loadingFilter)
            return;
        // The choice is saved first, then it becomes the filter and the grid is rebuilt with it.
        SaveSetting(u"Preference"_s, u"Filter"_s, FilterSettingText(filter));
        m_filter = filter;
        PopulateGrid();
    } catch (const std::exception& e) {
        LogError(context, e);
    }
}

void GridController::CheckScrollBar()
{
    RunLogged(u"frmAuctions.CheckScrollBar"_s, [this] { m_grid->CheckScrollBar(); });
}

RowState GridController::CurrentRowState() const
{
    const Auction* current = SelectedListing();
    RowState state = RowStateOf(m_parts.Document.List(), current, CurrentSettings().EbayID);
    // The rule reads the row's "Time Remaining" cell, which the countdown moves on between refreshes.
    if (state.ListingRow) {
        // With no current row the cell can be null, and it then leaves Ended as it was.
        const QTableWidgetItem* cell = m_grid->item(m_grid->SelectedCurrentRow(), GridColumn::TimeRemaining);
        // The cell can only turn Ended on, never off.
        state.Ended = state.Ended || (cell && ListingRules::IsEndedText(cell->text()));
    }
    return state;
}

Auction* GridController::SelectedListing() const
{
    Auctions* list = m_parts.Document.List();
    const QString number = m_grid->ItemNumberAt(m_grid->SelectedCurrentRow());
    // A missing list, a row with no number or a number the list lacks all give nullptr, with no
    // error.
    if (!list || number.isEmpty() || !list->Contains(number))
        return nullptr;
    return list->Item(number);
}

void GridController::mfgAuctions_Click(int row, int column)
{
    RunLogged(u"frmAuctions.mfgAuctions_Click"_s, [&] {
        m_parts.Shell.EnableDisableRowOptions();
        Auctions* list = m_parts.Document.List();
        if (!list || list->Count() == 0)
            return;
        // A click on the item number marks the row: bold, saved, no rebuild.
        if (column != GridColumn::Number || SelectedRows().size() > 1)
            return;
        Auction* a = ListingOfRow(row);
        if (!a)
            return;
        a->SetFlagged(!a->Flagged());
        // A row in the error state keeps its look, but its flag still changes and is saved.
        if (!BidStatus::Is(*a, BidStatus::kError))
            m_grid->SetRowBold(row, a->Flagged());
        // Saved at once, because no rebuild follows to save it.
        list->Save();
    });
}

void GridController::mfgAuctions_DblClick(int row, int column)
{
    RunLogged(u"frmAuctions.mfgAuctions_DblClick"_s, [&] {
        // A negative row and the number column, whose single click toggles the flag, do nothing on
        // a double click.
        if (row >= 0 && column != GridColumn::Number)
            m_parts.Commands.Run(Command::OpenAuctionPage);
    });
}

void GridController::SetRowColor(RowColor which, quint32 color)
{
    switch (which) {
    case RowColor::Pending:
        m_colors.Pending = color;
        break;
    case RowColor::OutBid:
        m_colors.OutBid = color;
        break;
    case RowColor::BelowReserve:
        m_colors.BelowReserve = color;
        break;
    case RowColor::HighBidder:
        m_colors.HighBidder = color;
        break;
    }
    QLabel* label = m_colorLabels[int(which)];
    // Before BuildBelowGrid has created the labels, only m_colors changes.
    if (!label)
        return;
    QPalette palette = label->palette();
    // FromBgr reads 0x00BBGGRR, so 0xFF0000 paints blue and a value with the top bit set takes a
    // palette colour.
    palette.setColor(QPalette::Window, Colors::FromBgr(color));
    label->setPalette(palette);
}

void GridController::RaiseAlert(const QString& message)
{
    // These four forward to the window, the sound player and the alert centre, which keeps the
    // grid code apart from them.
    m_parts.Window.RaiseAlert(message);
}

bool GridController::PlayWave(const QString& path)
{
    return Sounds().PlayWave(path);
}

void GridController::Beep()
{
    m_parts.Window.Beep();
}

bool GridController::AlertWindowVisible() const
{
    return m_parts.Alerts.AlertWindowVisible();
}
