// The main window's commands around the whole list: adding many listings at once and the printed report.

#include "frmAuctions.h"

#include "DialogSeam.h"
#include "PrintedReport.h"
#include "core/Clock.h"
#include "core/Log.h"
#include "core/MorvaskError.h"
#include "core/ProgramFlags.h"
#include "core/Text.h"
#include "frmMassAddEbay.h"

#include <QAction>
#include <QScopeGuard>

using namespace Qt::Literals::StringLiterals;

namespace {

// The window's part of a bulk add: its refresh timer and its grid.
class WindowMassAddHost : public MassAddHost
{
public:
    explicit WindowMassAddHost(frmAuctions& window) : m_w(window) {}
    bool RefreshTimerRunning() const override { return m_w.RefreshTimerEnabled(); }
    void SetRefreshTimerRunning(bool running) override { m_w.SetRefreshTimerEnabled(running); }
    void RebuildGrid() override
    {
        // The new listings' first readings are no changes to announce.
        ProgramFlags::LoadingAuctions = true;
        const auto clear = qScopeGuard([] { ProgramFlags::LoadingAuctions = false; });
        m_w.CheckScrollBar();
        m_w.PopulateGrid();
    }
    void EnableRowCommands() override
    {
        m_w.Action(Command::RowDelete)->setEnabled(true);
        m_w.Action(Command::RowUpdate)->setEnabled(true);
    }

private:
    frmAuctions& m_w;
};

ReportContent GridReport(const frmAuctions& window)
{
    ReportContent content;
    content.AuctionsFile = window.CurrentAuctionsFile();
    content.Filter = window.Filter();
    content.Rows = window.ShownRows();
    content.Printed = LocalNow();
    return content;
}

} // namespace

void frmAuctions::mnuActionMassAddEbay_Click()
{
    BusyScope busy(*this);
    const bool timerWasOn = RefreshTimerEnabled();
    SetRefreshTimerEnabled(false);
    // Back on however the dialog ends, an error included.
    const auto restore = qScopeGuard([this, timerWasOn] { SetRefreshTimerEnabled(timerWasOn); });
    LogIt(Str(MassAddText::kOpenContext), Str(MassAddText::kOpening));
    if (!AuctionsList())
        throw StandardError(ErrorNumber::kObjectNotSet, u"frmAuctions"_s);
    WindowMassAddHost host(*this);
    frmMassAddEbay dialog(*AuctionsList(), host, this);
    DialogSeam::Exec(dialog);
}

void frmAuctions::mnuFilePrint_Click()
{
    PrintReportCommand(GridReport(*this));
}

void frmAuctions::mnuFilePrintPdf_Click()
{
    QString path =
        DialogSeam::GetSaveFileName(this, Str(ReportText::kPdfCaption), Str(ReportText::kPdfFilter), true);
    if (path.isEmpty())
        return;
    if (!path.endsWith(u".pdf"_s, Qt::CaseInsensitive))
        path += u".pdf"_s;
    PrintReportToPdfCommand(GridReport(*this), path);
}
