/*
 * Connects the main window to RefreshCycle and the snipe scheduler. A one-second timer and the
 * refresh commands pass the current settings to the cycle, which calls back through the
 * RefreshCycleHost methods here; each callback is forwarded to the part in Parts that owns it. In
 * manual timer mode the timers stay stopped, but their enabled flags still record what was asked.
 * Commands that may let window events run hold a BusyScope on the shared busy counter while they
 * work.
 */
#include "RefreshController.h"

#include "AuctionsDocument.h"
#include "ClockController.h"
#include "MainStatusBar.h"
#include "MainWindowShell.h"
#include "core/Log.h"
#include "core/MorvaskError.h"
#include "core/Settings.h"
#include "core/Text.h"
#include "core/UiHooks.h"
#include "web/AuctionListOps.h"
#include "web/ItemRefresh.h"

#include <QApplication>
#include <QTimer>

using namespace Qt::Literals::StringLiterals;

namespace {
inline constexpr char16_t kTrayRefreshContext[] = u"frmAuctions.mnuSysTrayPopRefresh_Click";
} // namespace

RefreshController::RefreshController(const Parts& parts, QObject* parent)
    : QObject(parent), m_parts(parts), m_cycle(*this)
{
    m_tmrRefresh = new QTimer(this);
    m_tmrRefresh->setObjectName(u"tmrRefresh"_s);
    // Each timeout is one call to RefreshCycle::Tick, so the cycle's schedule advances in
    // one-second steps.
    m_tmrRefresh->setInterval(1000);
    connect(m_tmrRefresh, &QTimer::timeout, this, &RefreshController::tmrRefresh_Timer);
}

void RefreshController::SetSelection(std::function<QStringList()> selectedItemNumbers)
{
    m_selection = std::move(selectedItemNumbers);
}

void RefreshController::SetScheduledUpdateCheck(std::function<void()> check)
{
    m_updateCheck = std::move(check);
}

void RefreshController::tmrRefresh_Timer()
{
    m_cycle.Tick(CurrentSettings());
}

void RefreshController::cmdRefresh_Click()
{
    BusyScope busy(m_parts.Busy);
    m_cycle.RefreshNow(CurrentSettings());
}

void RefreshController::mnuActionRowUpdate_Click()
{
    BusyScope busy(m_parts.Busy);
    // With no selection callback installed, UpdateRows receives an empty list.
    m_cycle.UpdateRows(m_selection ? m_selection() : QStringList(), CurrentSettings());
}

void RefreshController::mnuSysTrayPopRefresh_Click()
{
    // The tray menu's refresh logs any exception under its own context instead of letting it leave
    // the slot.
    try {
        cmdRefresh_Click();
    } catch (const std::exception& e) {
        LogError(Str(kTrayRefreshContext), e);
    }
}

void RefreshController::SetRefreshTimerEnabled(bool enabled)
{
    // The flag is stored even when the timer stays stopped, so RefreshTimerEnabled reports the
    // request rather than whether the timer runs.
    m_refreshTimerEnabled = enabled;
    if (enabled && !MainTimers::Manual())
        m_tmrRefresh->start();
    else
        m_tmrRefresh->stop();
}

void RefreshController::SetSnipeTimerEnabled(bool enabled)
{
    m_snipeTimerEnabled = enabled;
    // Before SetScheduler only the flag is recorded, and nothing starts later on its own.
    if (!m_scheduler)
        return;
    // In manual mode, enabling neither starts nor stops the scheduler, while disabling always
    // stops it.
    if (enabled && !MainTimers::Manual())
        m_scheduler->Start();
    else if (!enabled)
        m_scheduler->Stop();
}

void RefreshController::tmrCheckSnipe_Timer()
{
    BusyScope busy(m_parts.Busy);
    // Requires a scheduler installed through SetScheduler.
    m_scheduler->Tick();
}

void RefreshController::EnableRefreshCommands()
{
    emit RefreshCommandsEnabled();
}

void RefreshController::PopulateGrid()
{
    m_parts.Shell.PopulateGrid();
}

Auctions* RefreshController::RefreshList()
{
    return m_parts.Document.List();
}

QString RefreshController::Panel1Text() const
{
    return m_parts.Status.Panel1Text();
}

void RefreshController::SetPanel1Text(const QString& text)
{
    m_parts.Status.SetPanel1Text(text);
}

void RefreshController::SetPanel2Text(const QString& text)
{
    m_parts.Status.SetPanel2Text(text);
}

void RefreshController::SetRefreshBusy(bool busy)
{
    // The signal goes out first so the buttons change, then the application-wide wait cursor
    // follows.
    emit RefreshBusyChanged(busy);
    ::SetWaitCursor(busy);
}

void RefreshController::SetWaitCursor(bool on)
{
    ::SetWaitCursor(on);
}

bool RefreshController::UpdateAuctions(const QString& itemNumbers)
{
    BusyScope busy(m_parts.Busy);
    Auctions* list = m_parts.Document.List();
    // With no open list nothing is updated, and the cycle receives false.
    if (!list)
        return false;
    return AuctionListOps::UpdateAuctions(*list, itemNumbers);
}

void RefreshController::EnableDisableRowOptions()
{
    m_parts.Shell.EnableDisableRowOptions();
}

void RefreshController::Beep()
{
    m_parts.Window.Beep();
}

void RefreshController::SynchronizeTimeToEbay()
{
    m_parts.Clock.SynchronizeTimeToEbay();
}

void RefreshController::PerformScheduledUpdatesCheck()
{
    if (m_updateCheck)
        m_updateCheck();
}

float RefreshController::TimeDifferential()
{
    return RefreshTimeDifferential();
}
