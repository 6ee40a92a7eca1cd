#pragma once

#include "AuctionGrid.h"

#include <QTableWidget>
#include <array>
#include <functional>

// The grid of listings on the main window (mfgAuctions). It shows the rows a rebuild produced, keeps the
// selected listings and the scroll position across rebuilds, counts the time left down between refreshes,
// and tells the window what the user does through its signals; what a click means is the window's business.
//
// Column 0 is drawn like a heading column; the rows' colours apply to columns 2 to 8 on the grid's own white,
// whatever the desktop's theme.
class AuctionGridView : public QTableWidget
{
    Q_OBJECT
public:
    explicit AuctionGridView(QWidget* parent = nullptr);

    // The small note drawn in the description cell of a listing with notes (15 x 15 pixels).
    static QPixmap NotesPixmap();
    // The mark of a listing in a snipe group, alone or beside the notes mark.
    static QPixmap GroupPixmap(bool withNotes);

    // Column count, alignments, start-up widths and the headings (once at start-up).
    void SetUpColumns();
    // The headings of row 0, bold.
    void SetColumnHeadings();
    // Shows the rows, keeping the selected listings, the current one and the scroll position.
    void SetRows(QList<GridRow> rows);
    const QList<GridRow>& Rows() const { return m_rows; }
    // No current row and no selection: the heading row is current.
    void ClearCurrentRow();
    // Makes columns 2 to 8 of a row bold or not (the row mark), without a rebuild.
    void SetRowBold(int row, bool bold);

    // The selected rows, top to bottom, and their item numbers.
    QList<int> SelectedRows() const;
    QStringList SelectedItemNumbers() const;
    // The trimmed item number of a row; empty for no row.
    QString ItemNumberAt(int row) const;
    // The row under the selection's moving end (the current row), when it is selected; -1 otherwise.
    int SelectedCurrentRow() const;

    // Widths of all columns in twips, as they are now.
    std::array<int, GridColumn::Count> ColumnWidthsTwips() const;
    // Fits the last column to the grid's width.
    void CheckScrollBar();
    // Columns 2 to 7 by their shares of the width beside the item-number column, then the last column.
    void ResizeColumns();
    // The widths (twips) the headings need to be shown whole.
    std::array<int, GridColumn::Count> HeadingWidthsTwips() const;
    // The smallest grid width (twips) at which no heading is cut when the columns share it as ResizeColumns
    // does.
    int WidthForHeadingsTwips() const;

    // eBay time now, for the countdown and the snipe tooltip (the window passes its clock).
    void SetEbayClock(std::function<DateTime()> ebayNow) { m_ebayNow = std::move(ebayNow); }
    // Moves the "Time Remaining" cells of the rows on screen to the time left at eBay time now (from the
    // clock when not given). Nothing else changes.
    void UpdateCountdown();
    void UpdateCountdownAt(const DateTime& ebayNow);

    // The tooltip at a point of the viewport: the listing's notes, the whole text of a cut cell, and for a
    // pending snipe's "My Proxy" cell when it fires.
    QString ToolTipAt(const QPoint& pos) const;

signals:
    // A left click on a column heading.
    void HeadingClicked(int column);
    // A left click on a cell.
    void RowClicked(int row, int column);
    // A double click with the left button on a cell.
    void RowDoubleClicked(int row, int column);
    // The right button on a row, at this point of the screen.
    void ContextMenuWanted(const QPoint& globalPos);
    // The Delete key.
    void DeleteKeyPressed();
    // The current row or the selection moved.
    void RowEntered();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    struct KeptSelection
    {
        QStringList Selected;
        QString Current;
        int Scroll = 0;
    };
    KeptSelection KeepSelection() const;
    void RestoreSelection(const KeptSelection& kept);
    // Makes the first newly selected row current when the current row is not selected.
    void FollowSelection(const QItemSelection& selected);
    void FillRows();
    bool CellTextCut(int row, int column) const;

    QList<GridRow> m_rows;
    std::function<DateTime()> m_ebayNow;
    Qt::MouseButton m_lastButton = Qt::NoButton;
};
