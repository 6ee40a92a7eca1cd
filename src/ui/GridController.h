#pragma once

#include "AuctionGrid.h"
#include "MainCommands.h"
#include "core/Settings.h"

#include <QObject>

class AlertCenter;
class Auction;
class AuctionGridView;
class AuctionsDocument;
class BusyCounter;
class MainCommandTable;
class MainWindowShell;
class QFrame;
class QLabel;
class QPoint;
class QRadioButton;
class QWidget;
class UiHooks;

// The grid of listings mfgAuctions as the window shows it: the rebuild (PopulateGrid), the display filter
// below it (optShowAll, optShowOpen, optShowClosed), the sort by a heading, the row colours with their hidden
// labels, and what the grid's clicks, keys and pop-up do.
class GridController : public QObject, public GridEvents
{
    Q_OBJECT
public:
    struct Parts
    {
        MainWindowShell& Shell;
        UiHooks& Window;
        AuctionsDocument& Document;
        MainCommandTable& Commands;
        AlertCenter& Alerts;
        BusyCounter& Busy;
    };
    // Makes the grid; the controls below it come with BuildBelowGrid, after the add box (the tab order
    // follows).
    GridController(const Parts& parts, QWidget* area);
    void BuildBelowGrid(QWidget* area);

    AuctionGridView* View() const { return m_grid; }
    QFrame* DisplayFrame() const { return m_fraDisplay; }

    void PopulateGrid();
    void SetColumnHeadings();
    void CheckScrollBar();
    // The rows of the last rebuild, as shown.
    const QList<GridRow>& ShownRows() const;
    DisplayFilter Filter() const { return m_filter; }
    // Start-up: the filter stored under Preference/Filter, chosen without a rebuild, and the columns.
    void RestoreFilter();
    void SetUpColumns();

    const GridColors& RowColors() const { return m_colors; }
    void SetRowColor(RowColor which, quint32 color);

    int SortColumn() const { return m_sortColumn; }
    bool SortAscending() const { return m_sortAscending; }
    void SetSortAscending(bool ascending) { m_sortAscending = ascending; }
    // A click on a column heading.
    void SortByColumn(int column);

    // The hint over an empty list: shown while the list holds no listing.
    void UpdateEmptyHint();

    // The selected rows (0-based table rows, top to bottom) and their item numbers.
    QList<int> SelectedRows() const;
    QStringList SelectedItemNumbers() const;
    // The state the enable rules look at: the list and the grid's current row.
    RowState CurrentRowState() const;
    // The listing of the grid's selected current row; nullptr for none.
    Auction* SelectedListing() const;

    // GridEvents
    void RaiseAlert(const QString& message) override;
    bool PlayWave(const QString& path) override;
    void Beep() override;
    bool AlertWindowVisible() const override;

private:
    void Connect();
    void OnFilterClicked(DisplayFilter filter, const QString& context);
    void mfgAuctions_Click(int row, int column);
    void mfgAuctions_DblClick(int row, int column);
    Auction* ListingOfRow(int tableRow) const;
    // The heading's arrow on the column of the last sort.
    void ShowSortIndicator();

    Parts m_parts;
    AuctionGridView* m_grid = nullptr;
    QFrame* m_fraDisplay = nullptr;
    QLabel* m_emptyHint = nullptr;
    QRadioButton* m_optShowAll = nullptr;
    QRadioButton* m_optShowOpen = nullptr;
    QRadioButton* m_optShowClosed = nullptr;
    // The current row colours, kept as the backgrounds of four hidden labels.
    QLabel* m_colorLabels[4] = {};
    GridColors m_colors;
    DisplayFilter m_filter = DisplayFilter::All;
    int m_sortColumn = 0;
    bool m_sortAscending = true;
    bool m_sorted = false;
    bool m_loadingFilter = false;
};
