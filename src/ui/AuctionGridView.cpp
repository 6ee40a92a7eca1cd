/*
 * Shows the rows a grid rebuild produced in a Qt table and turns what the user does into the
 * class's signals. SetRows keeps the selected and current item numbers and the scroll position,
 * refills every cell from the stored rows with signals held back, selects the same listings again
 * by item number and then brings the countdown up to date. The stored rows stay the source after
 * filling: UpdateCountdownAt rewrites only the time-remaining cells of rows on screen, and
 * ToolTipAt reads notes, group and snipe time from them. Column widths are reckoned in twips by
 * the shared layout functions and converted to pixels here.
 */
#include "AuctionGridView.h"

#include "Colors.h"
#include "Twips.h"
#include "core/Clock.h"
#include "core/Text.h"

#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyle>
#include <QToolTip>

using namespace Qt::Literals::StringLiterals;

namespace {

// The fixed first column is drawn like the headings, in the light grey of a classic grid's fixed cells.
const QColor kFixedCell(0xF0, 0xF0, 0xF0);

// Columns 0 to 2 (item number, the hidden column, description) are left-aligned; every later
// column is right-aligned, both in the headings and in the cells.
bool IsLeft(int column)
{
    return column <= GridColumn::Description;
}

} // namespace

AuctionGridView::AuctionGridView(QWidget* parent) : QTableWidget(parent)
{
    setObjectName(u"mfgAuctions"_s);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    // Whole rows are selected, so QItemSelectionModel::selectedRows, which reports only rows with
    // every column selected, finds each selected listing in SelectedRows.
    setSelectionMode(QAbstractItemView::ContiguousSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    setContextMenuPolicy(Qt::CustomContextMenu);
    setIconSize(QSize(15, 15));

    // The grid is white with black text on every theme; the row colours were chosen against white.
    QPalette p = palette();
    // All three colour groups are set so an unfocused or disabled grid keeps the same white and
    // black.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        p.setColor(group, QPalette::Base, Colors::FromBgr(Colors::kWhite));
        p.setColor(group, QPalette::AlternateBase, Colors::FromBgr(Colors::kWhite));
        p.setColor(group, QPalette::Text, Colors::FromBgr(Colors::kBlack));
    }
    setPalette(p);

    // The column widths in twips were laid out for 8-point rows.
    QFont gridFont = font();
    gridFont.setPointSizeF(8);
    setFont(gridFont);
    verticalHeader()->setVisible(false);
    // A fixed row height of the font height plus 4 pixels; CheckScrollBar reads this default size
    // as the height of every row.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);

    QHeaderView* header = horizontalHeader();
    header->setSectionsClickable(true);
    header->setHighlightSections(false);
    // A heading click sorts; it does not select the column.
    QObject::disconnect(header, SIGNAL(sectionPressed(int)), this, nullptr);
    QObject::disconnect(header, SIGNAL(sectionEntered(int)), this, nullptr);
    connect(header, &QHeaderView::sectionClicked, this, &AuctionGridView::HeadingClicked);
    connect(header, &QHeaderView::sectionResized, this, [this](int column, int, int size) {
        // The empty column stays closed even when the user drags it open.
        if (column == GridColumn::Hidden && size > 0)
            setColumnWidth(GridColumn::Hidden, 0);
    });

    connect(this, &QTableWidget::cellClicked, this, &AuctionGridView::RowClicked);
    connect(this, &QTableWidget::cellDoubleClicked, this, [this](int row, int column) {
        // m_lastButton comes from the last press, so a right-button double click emits nothing.
        if (m_lastButton == Qt::LeftButton)
            emit RowDoubleClicked(row, column);
    });
    connect(this, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        // rowAt gives -1 below the last row, so a right click on the empty area opens no menu.
        if (rowAt(pos.y()) >= 0)
            emit ContextMenuWanted(viewport()->mapToGlobal(pos));
    });
    // RowEntered follows both the current cell and the selection, so one click can emit it twice.
    connect(this, &QTableWidget::currentCellChanged, this, &AuctionGridView::RowEntered);
    connect(this, &QTableWidget::itemSelectionChanged, this, &AuctionGridView::RowEntered);
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &AuctionGridView::FollowSelection);
    // Rows scrolled into view show the time left at once rather than at the next tick.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &AuctionGridView::UpdateCountdown);
}

// A 15 x 15 pale yellow square with three lines at y = 4, 7 and 10, the size the constructor gives
// to icons.
QPixmap AuctionGridView::NotesPixmap()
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

QPixmap AuctionGridView::GroupPixmap(bool withNotes)
{
    // Two linked rings; beside the notes mark when the listing has notes too.
    QPixmap pixmap(withNotes ? 30 : 15, 15);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    if (withNotes)
        p.drawPixmap(0, 0, NotesPixmap());
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x1F, 0x5F, 0xBF), 2));
    p.setBrush(Qt::NoBrush);
    const int x = withNotes ? 15 : 0;
    p.drawEllipse(QRectF(x + 1.5, 4.5, 7, 7));
    p.drawEllipse(QRectF(x + 6.5, 4.5, 7, 7));
    return pixmap;
}

void AuctionGridView::SetUpColumns()
{
    setColumnCount(GridColumn::Count);
    const auto& widths = StartupColumnWidths();
    for (int c = 0; c < GridColumn::Count; ++c)
        setColumnWidth(c, Twips::ToPixels(widths[c]));
    // The item-number width was made for nine digits in an 8-point font; today's numbers have up to twelve
    // and desktop fonts are wider, so the column starts wide enough for them (never narrower).
    const QFontMetrics metrics(font());
    // Twelve digits plus two average characters of padding; the start-up width is only ever
    // widened to this, never narrowed.
    const int itemWidth = metrics.horizontalAdvance(u"000000000000"_s) + 2 * metrics.averageCharWidth();
    if (columnWidth(GridColumn::Number) < itemWidth)
        setColumnWidth(GridColumn::Number, itemWidth);
    SetColumnHeadings();
}

void AuctionGridView::SetColumnHeadings()
{
    const auto& headings = GridHeadings();
    for (int c = 0; c < GridColumn::Count; ++c) {
        QTableWidgetItem* item = horizontalHeaderItem(c);
        if (!item) {
            item = new QTableWidgetItem;
            QFont bold = horizontalHeader()->font();
            bold.setBold(true);
            item->setFont(bold);
            item->setTextAlignment((IsLeft(c) ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter);
            setHorizontalHeaderItem(c, item);
        }
        // Only a changed text is written to the heading.
        if (item->text() != headings[c])
            item->setText(headings[c]);
    }
}

void AuctionGridView::SetRows(QList<GridRow> rows)
{
    // The selection is kept by item-number text, not by row index, because a rebuild can move, add
    // or drop listings and an old index would point at another one.
    const KeptSelection kept = KeepSelection();
    m_rows = std::move(rows);
    FillRows();
    RestoreSelection(kept);
    // Filling writes the rebuild's time-left text, which may lag the clock, so the countdown is
    // applied at once.
    UpdateCountdown();
}

void AuctionGridView::FillRows()
{
    const QFont normal = font();
    QFont bold = normal;
    bold.setBold(true);
    const QIcon notesIcon(NotesPixmap());
    const QIcon groupIcon(GroupPixmap(false));
    const QIcon notesGroupIcon(GroupPixmap(true));

    setUpdatesEnabled(false);
    {
        // Selection and grid signals are held back so clearing and resizing the table emit no
        // RowEntered for the passing empty state.
        const QSignalBlocker selectionBlocker(selectionModel());
        const QSignalBlocker gridBlocker(this);
        clearContents();
        setRowCount(int(m_rows.size()));
        // The cells are filled without a change signal each; the view is repainted once at the end.
        const QSignalBlocker modelBlocker(model());
        for (int r = 0; r < m_rows.size(); ++r) {
            const GridRow& row = m_rows[r];
            const QColor text = Colors::FromBgr(row.TextColor);
            const QBrush background = row.Background ? QBrush(Colors::FromBgr(*row.Background)) : QBrush();
            for (int c = 0; c < GridColumn::Count; ++c) {
                auto* item = new QTableWidgetItem(row.Text[c]);
                item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
                item->setTextAlignment((IsLeft(c) ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter);
                // Column 0 gets the heading grey and no row formatting, column 1 gets none, and
                // columns 2 to 8 take the row's bold, text colour and background; without a
                // Background the palette white shows.
                if (c == GridColumn::Number) {
                    item->setBackground(kFixedCell);
                } else if (c >= GridColumn::Description) {
                    if (row.Bold)
                        item->setFont(bold);
                    item->setForeground(text);
                    if (row.Background)
                        item->setBackground(background);
                }
                if (c == GridColumn::Description && (row.NotesIcon || !row.Group.isEmpty())) {
                    // A group with notes takes the combined mark, a group alone the rings, notes
                    // alone the note.
                    item->setIcon(!row.Group.isEmpty() ? (row.NotesIcon ? notesGroupIcon : groupIcon)
                                                       : notesIcon);
                    // What the marks stand for, for a screen reader as for the tooltip.
                    QStringList marks;
                    if (!row.Group.isEmpty())
                        marks << Fill(GridText::kGroupTip, {{u"G"_s, row.Group}});
                    if (row.NotesIcon)
                        marks << Fill(GridText::kNotesTip, {{u"N"_s, row.Notes}});
                    item->setData(Qt::AccessibleDescriptionRole, marks.join(u"; "_s));
                }
                setItem(r, c, item);
            }
        }
    }
    setUpdatesEnabled(true);
}

void AuctionGridView::ClearCurrentRow()
{
    selectionModel()->clearSelection();
    selectionModel()->clearCurrentIndex();
}

void AuctionGridView::SetRowBold(int row, bool bold)
{
    // An out-of-range row is ignored; m_rows is updated too, so a later refill keeps the same
    // weight.
    if (row < 0 || row >= m_rows.size())
        return;
    m_rows[row].Bold = bold;
    QFont f = font();
    f.setBold(bold);
    for (int c = GridColumn::Description; c < GridColumn::Count; ++c) {
        if (QTableWidgetItem* cell = item(row, c))
            cell->setFont(f);
    }
}

AuctionGridView::KeptSelection AuctionGridView::KeepSelection() const
{
    KeptSelection kept;
    for (int r : SelectedRows()) {
        // The untrimmed item-number text is kept, the same text RestoreSelection compares against
        // m_rows.
        if (const QTableWidgetItem* cell = item(r, GridColumn::Number))
            kept.Selected << cell->text();
    }
    // With no current row, currentRow() is -1, item() gives null and Current stays empty.
    if (const QTableWidgetItem* current = item(currentRow(), GridColumn::Number))
        kept.Current = current->text();
    kept.Scroll = verticalScrollBar()->value();
    return kept;
}

void AuctionGridView::RestoreSelection(const KeptSelection& kept)
{
    QItemSelectionModel* selection = selectionModel();
    // Restoring emits no selection signals, so no RowEntered or FollowSelection runs for it.
    const QSignalBlocker blocker(selection);
    selection->clearSelection();
    selection->clearCurrentIndex();
    if (!kept.Selected.isEmpty() || !kept.Current.isEmpty()) {
        const QSet<QString> wanted(kept.Selected.cbegin(), kept.Selected.cend());
        QItemSelection rows;
        int current = -1;
        for (int r = 0; r < m_rows.size(); ++r) {
            const QString& number = m_rows[r].Text[GridColumn::Number];
            // A kept item number no longer in the rows is dropped; if a number appears on several
            // rows, all are selected and the last becomes current.
            if (wanted.contains(number))
                rows.select(model()->index(r, 0), model()->index(r, GridColumn::Count - 1));
            if (number == kept.Current)
                current = r;
        }
        if (current >= 0)
            selection->setCurrentIndex(model()->index(current, GridColumn::Number),
                                       QItemSelectionModel::NoUpdate);
        selection->select(rows, QItemSelectionModel::Select);
    }
    // The scroll position is set last, after the rows exist; on a shorter list QScrollBar clamps
    // it to its maximum.
    verticalScrollBar()->setValue(kept.Scroll);
    viewport()->update();
}

QList<int> AuctionGridView::SelectedRows() const
{
    QList<int> rows;
    const QModelIndexList indexes = selectionModel()->selectedRows();
    for (const QModelIndex& index : indexes)
        rows << index.row();
    // The selection model gives rows in the order they were selected, so they are sorted top to
    // bottom.
    std::sort(rows.begin(), rows.end());
    return rows;
}

QStringList AuctionGridView::SelectedItemNumbers() const
{
    QStringList numbers;
    for (int r : SelectedRows())
        numbers << ItemNumberAt(r);
    return numbers;
}

QString AuctionGridView::ItemNumberAt(int row) const
{
    const QTableWidgetItem* cell = item(row, GridColumn::Number);
    // Trimmed here, unlike the text KeepSelection stores.
    return cell ? cell->text().trimmed() : QString();
}

void AuctionGridView::FollowSelection(const QItemSelection& selected)
{
    // A click or a key moves the current row before it selects; a selection made from outside (the desktop's
    // accessibility interface, a program) comes without one, and the row commands follow the current row.
    if (selected.isEmpty() || SelectedCurrentRow() >= 0)
        return;
    // Starts at rowCount so the minimum over all ranges is the topmost selected row.
    int first = rowCount();
    for (const QItemSelectionRange& range : selected)
        first = std::min(first, range.top());
    const int column = currentColumn() >= 0 ? currentColumn() : int(GridColumn::Number);
    selectionModel()->setCurrentIndex(model()->index(first, column), QItemSelectionModel::NoUpdate);
}

int AuctionGridView::SelectedCurrentRow() const
{
    const int row = currentRow();
    return row >= 0 && selectionModel()->isRowSelected(row, QModelIndex()) ? row : -1;
}

std::array<int, GridColumn::Count> AuctionGridView::ColumnWidthsTwips() const
{
    std::array<int, GridColumn::Count> widths{};
    for (int c = 0; c < GridColumn::Count; ++c)
        widths[c] = Twips::FromPixels(columnWidth(c));
    return widths;
}

void AuctionGridView::CheckScrollBar()
{
    const int gridWidth = Twips::FromPixels(width());
    const int gridHeight = Twips::FromPixels(height());
    const int rowHeight = Twips::FromPixels(verticalHeader()->defaultSectionSize());
    // rowCount() + 1 counts the heading row among the rows the grid must show.
    const bool scrollBar = GridNeedsScrollBar(gridHeight, rowHeight, rowCount() + 1);
    setColumnWidth(GridColumn::TimeRemaining,
                   Twips::ToPixels(LastColumnWidth(gridWidth, ColumnWidthsTwips(), scrollBar)));
}

void AuctionGridView::ResizeColumns()
{
    const std::array<int, GridColumn::Count> widths =
        ResizedColumnWidths(Twips::FromPixels(width()), ColumnWidthsTwips(), HeadingWidthsTwips());
    // Columns 1 to 7 only: column 0 keeps its width and column 8 is fitted by CheckScrollBar
    // afterwards.
    for (int c = GridColumn::Hidden; c < GridColumn::TimeRemaining; ++c)
        setColumnWidth(c, Twips::ToPixels(widths[c]));
    CheckScrollBar();
}

std::array<int, GridColumn::Count> AuctionGridView::HeadingWidthsTwips() const
{
    std::array<int, GridColumn::Count> widths{};
    for (int c = GridColumn::Description; c < GridColumn::Count; ++c)
        widths[c] = Twips::FromPixels(horizontalHeader()->sectionSizeHint(c));
    return widths;
}

int AuctionGridView::WidthForHeadingsTwips() const
{
    const std::array<int, GridColumn::Count> needed = HeadingWidthsTwips();
    const std::array<int, GridColumn::Count> current = ColumnWidthsTwips();
    // The widths grow with the grid, so the first width where everything fits is the answer; a pixel at a
    // time is fine enough.
    const int step = std::max(1, Twips::FromPixels(1));
    for (int w = 0; w < 60000; w += step) {
        std::array<int, GridColumn::Count> widths = ResizedColumnWidths(w, current, needed);
        // The last column is reckoned with a scroll bar, its narrower case, so the answer still
        // fits when one appears.
        widths[GridColumn::TimeRemaining] = LastColumnWidth(w, widths, true);
        bool fits = true;
        for (int c = GridColumn::Description; c < GridColumn::Count && fits; ++c)
            fits = widths[c] >= needed[c];
        if (fits)
            return w;
    }
    // No width below 60000 twips fits every heading, so the limit itself is returned.
    return 60000;
}

void AuctionGridView::UpdateCountdown()
{
    if (!m_rows.isEmpty() && m_ebayNow)
        UpdateCountdownAt(m_ebayNow());
}

void AuctionGridView::UpdateCountdownAt(const DateTime& now)
{
    if (m_rows.isEmpty())
        return;
    // rowAt gives -1 where no row is, so the top is clamped to row 0 and, when the rows end above
    // the viewport's bottom, the last row is used.
    const int first = std::max(0, rowAt(0));
    int last = rowAt(viewport()->height() - 1);
    if (last < 0)
        last = int(m_rows.size()) - 1;
    for (int r = first; r <= last && r < m_rows.size(); ++r) {
        const std::optional<QString> left = CountdownText(m_rows[r], now);
        // Rows that do not count down keep the text of the rebuild.
        if (!left)
            continue;
        QTableWidgetItem* cell = item(r, GridColumn::TimeRemaining);
        // Only a changed text is written, so a second with the same wording changes no cell.
        if (cell && cell->text() != *left)
            cell->setText(*left);
    }
}

bool AuctionGridView::CellTextCut(int row, int column) const
{
    const QTableWidgetItem* cell = item(row, column);
    if (!cell || cell->text().isEmpty())
        return false;
    const QFontMetrics metrics(cell->font());
    // A margin on each side of the text, and another pair around an icon, approximate the cell's
    // padding before comparing with the column's pixel width.
    const int margin = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
    int needed = metrics.horizontalAdvance(cell->text()) + 2 * margin;
    if (!cell->icon().isNull())
        needed += iconSize().width() + 2 * margin;
    return needed > columnWidth(column);
}

QString AuctionGridView::ToolTipAt(const QPoint& pos) const
{
    const int row = rowAt(pos.y());
    const int column = columnAt(pos.x());
    if (row < 0 || row >= m_rows.size() || column < 0)
        return QString();
    const GridRow& shown = m_rows[row];
    QStringList lines;
    // A cut cell shows its whole text, trimmed, as the first line.
    if (CellTextCut(row, column))
        lines << item(row, column)->text().trimmed();
    // The firing time needs a pending snipe and the clock, and shows only over the "My Proxy"
    // cell.
    if (column == GridColumn::MyProxy && shown.SnipeAt && m_ebayNow)
        lines << SnipeTipText(*shown.SnipeAt, m_ebayNow(), LocalNow());
    // The group line shows over the description, or over "My Proxy" when a snipe is pending.
    if (!shown.Group.isEmpty() &&
        (column == GridColumn::Description || (column == GridColumn::MyProxy && shown.SnipeAt)))
        lines << Fill(GridText::kGroupTip, {{u"G"_s, shown.Group}});
    // Notes show over every column of the row.
    if (!shown.Notes.isEmpty())
        lines << shown.Notes;
    return lines.join(u'\n');
}

void AuctionGridView::mousePressEvent(QMouseEvent* event)
{
    // Stored before the base class handles the press, so the double-click handler sees the button
    // of this press.
    m_lastButton = event->button();
    QTableWidget::mousePressEvent(event);
}

void AuctionGridView::keyPressEvent(QKeyEvent* event)
{
    // Only a plain Delete is taken; with any modifier the key goes to the table as usual.
    if (event->key() == Qt::Key_Delete && event->modifiers() == Qt::NoModifier) {
        emit DeleteKeyPressed();
        event->accept();
        return;
    }
    QTableWidget::keyPressEvent(event);
}

bool AuctionGridView::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        const QString tip = ToolTipAt(help->pos());
        if (tip.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), tip, viewport());
        // The event is always handled here, so the items' own tooltip data is never shown; an
        // empty text hides a tip left from another cell.
        return true;
    }
    return QTableWidget::viewportEvent(event);
}
