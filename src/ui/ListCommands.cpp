/*
 * Handlers for the commands on rows and the whole list: deleting the selected listings, the
 * bulk-add dialog, and the report to the printer or a PDF file. Each handler takes the document's
 * list and the grid controller's selection or shown rows, works on them, and rebuilds the grid
 * through the window shell. The bulk-add dialog reaches the window only through WindowMassAddHost,
 * which pauses the refresh timer, rebuilds the grid and enables the row commands.
 */
#include "ListCommands.h"

#include "AuctionGridView.h"
#include "AuctionsDocument.h"
#include "DialogSeam.h"
#include "GridController.h"
#include "MainCommandTable.h"
#include "MainWindowShell.h"
#include "PrintedReport.h"
#include "core/Clock.h"
#include "core/Log.h"
#include "core/MorvaskError.h"
#include "core/ProgramFlags.h"
#include "core/Settings.h"
#include "core/Text.h"
#include "core/UiHooks.h"
#include "frmMassAddEbay.h"

#include <QAction>
#include <QMainWindow>
#include <QScopeGuard>

using namespace Qt::Literals::StringLiterals;

namespace ListText {
// {N} and {D} are placeholders that Fill replaces with an item number and a description.
inline constexpr char16_t kDeleteContext[] = u"mnuActionRowDelete.Click";
inline constexpr char16_t kDeleteTitle[] = u"Delete Confirmation";
inline constexpr char16_t kDeleteOne[] = u"Are you sure you wish to delete item {N} - {D}?";
inline constexpr char16_t kDeleteMany[] = u"Are you sure you wish to delete the following items: {N}?";
inline constexpr char16_t kRemoving[] = u"Removing auction #{N}...";
inline constexpr char16_t kRemoved[] = u"Successfully removed auction#{N}";
} // namespace ListText

using namespace ListText;

namespace {

// The window's part of a bulk add: its refresh timer and its grid.
class WindowMassAddHost : public MassAddHost
{
public:
    // enableRows is called when the dialog asks for the row commands, so the host needs no pointer
    // back to ListCommands.
    WindowMassAddHost(MainWindowShell& shell, GridController& grid, std::function<void()> enableRows)
        : m_shell(shell), m_grid(grid), m_enableRows(std::move(enableRows))
    {
    }
    bool RefreshTimerRunning() const override { return m_shell.RefreshTimerEnabled(); }
    void SetRefreshTimerRunning(bool running) override { m_shell.SetRefreshTimerEnabled(running); }
    void RebuildGrid() override
    {
        // The new listings' first readings are no changes to announce.
        ProgramFlags::LoadingAuctions = true;
        // The guard clears the flag even if the rebuild throws, so later readings are announced
        // again.
        const auto clear = qScopeGuard([] { ProgramFlags::LoadingAuctions = false; });
        m_grid.CheckScrollBar();
        m_shell.PopulateGrid();
    }
    void EnableRowCommands() override { m_enableRows(); }

private:
    MainWindowShell& m_shell;
    GridController& m_grid;
    std::function<void()> m_enableRows;
};

} // namespace

ListCommands::ListCommands(const Parts& parts, QObject* parent) : QObject(parent), m_parts(parts) {}

void ListCommands::EnableRowCommands(bool enabled)
{
    // Sets both actions directly, without their enable rules; the next EnableFor recomputes them
    // from the row state.
    m_parts.Commands.Action(Command::RowDelete)->setEnabled(enabled);
    m_parts.Commands.Action(Command::RowUpdate)->setEnabled(enabled);
}

// --- Delete Row(s) --------------------------------------------------------------------------------------

void ListCommands::mnuActionRowDelete_Click()
{
    Auctions* list = m_parts.Document.List();
    // Nothing happens without a list or while the document refuses because it is in use.
    if (!list || m_parts.Document.RefuseWhileInUse())
        return;
    SetWaitCursor(true);
    // The guard restores the cursor on every exit below, including the early returns and a thrown
    // error.
    const auto restore = qScopeGuard([] { SetWaitCursor(false); });

    const QStringList numbers = m_parts.Grid.SelectedItemNumbers();
    if (numbers.isEmpty())
        return;
    if (CurrentSettings().ConfirmDelete) {
        QString question;
        // One item is named with its description; several items are listed by number joined with
        // ", ", for example "101, 102, 103".
        if (numbers.size() == 1) {
            const Auction* a = list->Item(numbers.first());
            // A number no longer in the list gets an empty description instead of failing.
            question =
                Fill(kDeleteOne, {{u"N"_s, numbers.first()}, {u"D"_s, a ? a->Description() : QString()}});
        } else {
            question = Fill(kDeleteMany, {{u"N"_s, numbers.join(u", "_s)}});
        }
        // Any answer but Yes, including closing the box, cancels the whole delete.
        if (m_parts.Window.MessageBox(Str(kDeleteTitle), question, UiHooks::Icon::Warning,
                                      UiHooks::Buttons::YesNo) != UiHooks::Answer::Yes)
            return;
    }
    // The selection survives sorts and filter changes, so its rows need not be together: the listings go
    // by number, and the grid is rebuilt from what the list then holds.
    for (const QString& number : numbers) {
        LogIt(Str(kDeleteContext), Fill(kRemoving, {{u"N"_s, number}}));
        // A listing whose file could not be backed up stays.
        if (!list->Remove(number))
            break;
        LogIt(Str(kDeleteContext), Fill(kRemoved, {{u"N"_s, number}}));
    }
    m_parts.Shell.PopulateGrid();
    // The rebuild saves a list that still has listings; an emptied one is written here.
    if (list->Count() == 0)
        list->Save();
    // After the rebuild a row index can point to a different listing or to none, so the current
    // row is cleared. The enable rules then run against no current row.
    m_parts.Grid.View()->ClearCurrentRow();
    m_parts.Shell.EnableDisableRowOptions();
}

// --- Mass add and the printed report ---------------------------------------------------------------------

void ListCommands::mnuActionMassAddEbay_Click()
{
    // The busy counter stays raised until the dialog closes or an error ends the handler.
    BusyScope busy(m_parts.Busy);
    MainWindowShell& shell = m_parts.Shell;
    const bool timerWasOn = shell.RefreshTimerEnabled();
    shell.SetRefreshTimerEnabled(false);
    // Back on however the dialog ends, an error included.
    const auto restore = qScopeGuard([&shell, timerWasOn] { shell.SetRefreshTimerEnabled(timerWasOn); });
    LogIt(Str(MassAddText::kOpenContext), Str(MassAddText::kOpening));
    Auctions* list = m_parts.Document.List();
    if (!list)
        throw StandardError(ErrorNumber::kObjectNotSet, u"frmAuctions"_s);
    // The host lives on the stack only for the modal run of the dialog.
    WindowMassAddHost host(shell, m_parts.Grid, [this] { EnableRowCommands(true); });
    frmMassAddEbay dialog(*list, host, shell.Window());
    DialogSeam::Exec(dialog);
}

namespace {

// Takes the rows of the last rebuild and the filter, so the report matches what the grid shows
// rather than the whole list.
ReportContent GridReport(const AuctionsDocument& document, const GridController& grid)
{
    ReportContent content;
    content.AuctionsFile = document.CurrentAuctionsFile();
    content.Filter = grid.Filter();
    content.Rows = grid.ShownRows();
    content.Printed = LocalNow();
    return content;
}

} // namespace

void ListCommands::mnuFilePrint_Click()
{
    PrintReportCommand(GridReport(m_parts.Document, m_parts.Grid));
}

void ListCommands::mnuFilePrintPdf_Click()
{
    QString path = DialogSeam::GetSaveFileName(m_parts.Shell.Window(), Str(ReportText::kPdfCaption),
                                               Str(ReportText::kPdfFilter), true, m_parts.Document.FilesFolder());
    // An empty path means the user cancelled the dialog.
    if (path.isEmpty())
        return;
    // Adds the extension only when it is missing, ignoring case: "report.PDF" stays as it is,
    // "report" becomes "report.pdf".
    if (!path.endsWith(u".pdf"_s, Qt::CaseInsensitive))
        path += u".pdf"_s;
    PrintReportToPdfCommand(GridReport(m_parts.Document, m_parts.Grid), path);
}
