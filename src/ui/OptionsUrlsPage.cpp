/*
 * Shows the host's web shortcuts in a read-only table and lets the user open, add or remove them.
 * Load fills the grid from Host().WebShortcuts(). Store does nothing, because Add and Remove
 * change the host's dictionary and save it at once. A row click sets m_rowClicked and emits
 * InputsChanged; AddButtonInputs reports the row count, that flag and the host's URL menu count
 * for OptionsRules, and ShowButtonStates applies the resulting Add/Remove enablement. Each handler
 * catches std::exception and logs it under a frmOptions context.
 */
#include "OptionsUrlsPage.h"

#include "core/Log.h"
#include "core/MorvaskError.h"
#include "core/MyDictionary.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;
using namespace OptionsWidgets;

OptionsUrlsPage::OptionsUrlsPage(OptionsHost& host, QWidget* parent) : OptionsPage(host, parent)
{
    setObjectName(u"tabUrls"_s);
    // Column 0 is hidden and never filled; names go in column 1 and URLs in column 2.
    m_msfURLs = new QTableWidget(0, 3);
    m_msfURLs->setObjectName(u"msfURLs"_s);
    m_msfURLs->setAccessibleName(u"URL's"_s);
    m_msfURLs->setHorizontalHeaderLabels({QString(), u"Name"_s, u"URL"_s});
    m_msfURLs->setColumnHidden(0, true);
    // The integer divisions give widths of 66 and 362 pixels.
    m_msfURLs->setColumnWidth(1, 1000 / 15);
    m_msfURLs->setColumnWidth(2, 5430 / 15);
    m_msfURLs->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_msfURLs->verticalHeader()->hide();
    m_msfURLs->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_msfURLs->setSelectionMode(QAbstractItemView::SingleSelection);
    // Cells cannot be edited; entries change only through Add and Remove.
    m_msfURLs->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_msfURLs->setMinimumWidth(480);
    m_cmdAdd = NewButton(u"cmdAdd"_s, u"Add..."_s);
    m_cmdRemove = NewButton(u"cmdRemove"_s, u"Remove"_s);
    // Remove stays disabled until ShowButtonStates enables it.
    m_cmdRemove->setEnabled(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_cmdAdd);
    buttons->addWidget(m_cmdRemove);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_msfURLs);
    layout->addLayout(buttons);

    connect(m_msfURLs, &QTableWidget::cellClicked, this, &OptionsUrlsPage::msfURLs_Click);
    // The current cell also changes while the grid is being refilled, so this is skipped while
    // Loading() to keep a load from counting as a click.
    connect(m_msfURLs, &QTableWidget::currentCellChanged, this, [this] {
        // Moving with the keys counts as clicking a row.
        if (!Loading())
            msfURLs_Click();
    });
    connect(m_msfURLs, &QTableWidget::cellDoubleClicked, this, &OptionsUrlsPage::msfURLs_DblClick);
    connect(m_cmdAdd, &QPushButton::clicked, this, &OptionsUrlsPage::cmdAdd_Click);
    connect(m_cmdRemove, &QPushButton::clicked, this, &OptionsUrlsPage::cmdRemove_Click);
}

QString OptionsUrlsPage::Caption() const
{
    return u"URL's"_s;
}

void OptionsUrlsPage::Load(const Settings& s)
{
    Q_UNUSED(s);
    FillShortcutGrid();
}

void OptionsUrlsPage::Store(Settings& s, OptionsSave& save)
{
    // The shortcuts were stored as they changed.
    Q_UNUSED(s);
    Q_UNUSED(save);
}

void OptionsUrlsPage::AddButtonInputs(OptionsRules::ButtonInputs& in) const
{
    in.ShortcutRows = m_msfURLs->rowCount();
    in.RowClicked = m_rowClicked;
    in.UrlMenuItems = Host().UrlMenuItemCount();
}

void OptionsUrlsPage::ShowButtonStates(const OptionsRules::ButtonStates& out)
{
    m_cmdRemove->setEnabled(out.Remove);
    m_cmdAdd->setEnabled(out.Add);
}

void OptionsUrlsPage::FillShortcutGrid()
{
    const MyDictionary& shortcuts = Host().WebShortcuts();
    // Names and URLs are paired by index; urls.value(i) gives an empty text if the URL list is
    // shorter.
    const QStringList names = shortcuts.Keys();
    const QStringList urls = shortcuts.Items();
    // Clearing first lets the grid be refilled after Add without repeating rows.
    m_msfURLs->setRowCount(0);
    for (qsizetype i = 0; i < names.size(); ++i) {
        const int row = m_msfURLs->rowCount();
        m_msfURLs->insertRow(row);
        m_msfURLs->setItem(row, 1, new QTableWidgetItem(names[i]));
        m_msfURLs->setItem(row, 2, new QTableWidgetItem(urls.value(i)));
    }
}

void OptionsUrlsPage::msfURLs_Click()
{
    try {
        // This is the flag that AddButtonInputs passes as RowClicked.
        m_rowClicked = true;
        emit InputsChanged();
    } catch (const std::exception& e) {
        LogError(u"frmOptions.msfURLs_Click"_s, e);
    }
}

void OptionsUrlsPage::msfURLs_DblClick()
{
    try {
        QList<QTableWidgetSelectionRange> ranges = m_msfURLs->selectedRanges();
        // With single selection there is at most one range; when nothing is selected, the current
        // row is used instead.
        const int row = ranges.isEmpty() ? m_msfURLs->currentRow() : ranges.last().bottomRow();
        // An empty table gives -1 here, so nothing is opened.
        if (row < 0 || row >= m_msfURLs->rowCount())
            return;
        // FillShortcutGrid sets column 2 on every row it adds, so the URL cell exists for any row
        // in range.
        Host().OpenWebShortcut(m_msfURLs->item(row, 2)->text(), CurrentSettings().UseOneBrowserInstance);
    } catch (const std::exception& e) {
        LogError(u"frmOptions.msfURLs_DblClick"_s, e);
    }
}

void OptionsUrlsPage::cmdAdd_Click()
{
    try {
        // The grid is refilled only when the host reports an addition, but the signals are emitted
        // either way so the button states follow the new count.
        if (Host().AddWebShortcut(window()))
            FillShortcutGrid();
        emit InputsChanged();
        emit FocusOkRequested();
    } catch (const std::exception& e) {
        LogError(u"frmOptions.cmdAdd_Click"_s, e);
    }
}

void OptionsUrlsPage::cmdRemove_Click()
{
    try {
        const int row = m_msfURLs->currentRow();
        MyDictionary& shortcuts = Host().WebShortcuts();
        // Grid row n maps to the nth key because the grid was filled in Keys() order; the row must
        // exist in both the grid and the dictionary.
        if (row >= 0 && row < m_msfURLs->rowCount() && row < shortcuts.Count()) {
            shortcuts.Remove(shortcuts.Keys().at(row));
            Host().LoadURLMenuItems();
            // Only this one row is removed, so the grid stays in the dictionary's key order
            // without a refill.
            m_msfURLs->removeRow(row);
        }
        // The shortcuts are saved even when nothing was removed.
        SaveURLs(shortcuts);
        emit InputsChanged();
        emit FocusOkRequested();
    } catch (const std::exception& e) {
        LogError(u"frmOptions.cmdRemove_Click"_s, e);
    }
}
