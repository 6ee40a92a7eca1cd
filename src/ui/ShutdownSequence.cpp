// Shut-down of the main window.

#include "ShutdownSequence.h"

#include "AuctionsDocument.h"
#include "ClockController.h"
#include "MainWindowShell.h"
#include "MainWindowParts.h"
#include "RefreshController.h"
#include "StartupSequence.h"
#include "TrayIcon.h"
#include "Twips.h"
#include "core/BidStatus.h"
#include "core/Log.h"
#include "core/MorvaskError.h"
#include "core/Settings.h"
#include "core/ShutdownSignals.h"
#include "core/Text.h"
#include "engine/SnipeScheduler.h"
#include "frmAuctions.h"
#include "frmCloseWarning.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QTimer>

using namespace Qt::Literals::StringLiterals;

namespace ShutdownText {
inline constexpr char16_t kUnloadContext[] = u"frmAuctions.Form_Unload";
inline constexpr char16_t kExitContext[] = u"frmAuctions.mnuFileExit_Click";
inline constexpr char16_t kTrayExitContext[] = u"frmAuctions.mnuSysTrayPopExit_Click";
inline constexpr char16_t kClosingRow[] = u"**************************";
inline constexpr char16_t kClosing[] = u"* MORVASK CLOSING *";
inline constexpr char16_t kClosingOnSignal[] = u"Closing at the system's request (signal {n})";
inline constexpr char16_t kPendingNotPlaced[] =
    u"  The pending bid on auction {N} at {when} eBay time will not be placed";
} // namespace ShutdownText

using namespace ShutdownText;

ShutdownSequence::ShutdownSequence(frmAuctions& window, const MainWindowParts& parts)
    : QObject(&window), m_window(window), m_parts(parts)
{
    setObjectName(u"ShutdownSequence"_s);
}

ShutdownSequence::~ShutdownSequence() = default;

void ShutdownSequence::WatchSignals()
{
    m_shutdownSignals = std::make_unique<ShutdownSignals>();
    connect(m_shutdownSignals.get(), &ShutdownSignals::Requested, this, &ShutdownSequence::CloseOnSignal);
}

void ShutdownSequence::OnClose(QCloseEvent* event)
{
    if (m_unloaded) {
        event->accept();
        return;
    }
    // A refresh, a rebuild or a snipe that lets window events run still uses the list, and so does a command
    // whose dialog is open (a close asked from outside, such as the updater's): close once it ends.
    const bool dialogOpen = QApplication::activeModalWidget() != nullptr;
    // A bid on its way is waited for up to its deadline: its outcome must reach the file.
    const SnipeScheduler& snipes = *m_parts.Scheduler;
    const bool inUse = m_parts.Busy->Depth() > 0 || (snipes.TickRunning() && !snipes.InFlightDeadline().hasExpired());
    if (inUse || dialogOpen) {
        m_closePending = true;
        event->ignore();
        // The end of the last busy operation tries again by itself.
        if (m_parts.Busy->Depth() == 0)
            QTimer::singleShot(250, this, [this] {
                if (m_closePending && !m_unloaded)
                    m_window.close();
            });
        return;
    }
    m_closePending = false;
    if (FormUnload())
        event->accept();
    else
        event->ignore();
}

void ShutdownSequence::OnIdle()
{
    if (m_closePending && !m_unloaded)
        QTimer::singleShot(0, this, [this] {
            if (m_closePending && !m_unloaded)
                m_window.close();
        });
}

bool ShutdownSequence::ConfirmExitWithPendingSnipes()
{
    return frmCloseWarning::Ask(&m_window);
}

bool ShutdownSequence::FormUnload()
{
    const QString ctx = Str(kUnloadContext);
    const MainWindowParts& p = m_parts;
    try {
        bool pending = false;
        Auctions* list = p.Document->List();
        // A list shown read-only leaves its snipes to the program that holds its file.
        if (list && !list->ReadOnly()) {
            for (const Auction& a : *list) {
                if (BidStatus::IsPending(a)) {
                    pending = true;
                    break;
                }
            }
        }
        if (pending && m_closeSignal == 0 && CurrentSettings().WarnOfSnipesOnExit &&
            !p.Startup->AnotherInstanceFound()) {
            if (m_window.isMinimized() || m_window.isHidden())
                RestoreFromTray();
            // A logout that comes while the warning is open dismisses it and closes all the same.
            if (!ConfirmExitWithPendingSnipes() && m_closeSignal == 0)
                return false;
        }
        list = p.Document->List();
        if (pending && m_closeSignal != 0 && list) {
            // A logout does not wait for an answer: what will not happen is at least on record.
            for (const Auction& a : *list) {
                if (BidStatus::IsPending(a))
                    LogIt(ctx, Fill(kPendingNotPlaced,
                                    {{u"N"_s, a.Number()}, {u"when"_s, a.MyBidWhenToPlace().ToText()}}));
            }
        }
        m_unloaded = true;
        p.Tray->Remove();
        p.Refresh->SetRefreshTimerEnabled(false);
        p.Refresh->SetSnipeTimerEnabled(false);
        p.Document->Close();
        const bool minimised = m_window.isMinimized();
        if (!minimised) {
            SaveSetting(u"Window"_s, u"Height"_s, QString::number(Twips::FromPixels(m_window.height())));
            SaveSetting(u"Window"_s, u"Width"_s, QString::number(Twips::FromPixels(m_window.width())));
        }
        SaveSetting(u"Window"_s, u"State"_s, QString::number(minimised ? 1 : m_window.isMaximized() ? 2 : 0));
        LogIt(ctx, Str(kClosingRow));
        LogIt(ctx, Str(kClosing));
        LogIt(ctx, Str(kClosingRow));
    } catch (const std::exception& e) {
        // The steps after the error are skipped, but the program still ends.
        m_unloaded = true;
        LogError(ctx, e);
    }
    EndProgram();
    return true;
}

void ShutdownSequence::CloseOnSignal(int signalNumber)
{
    if (m_unloaded)
        return;
    LogIt(Str(kUnloadContext), Fill(kClosingOnSignal, {{u"n"_s, QString::number(signalNumber)}}));
    m_closeSignal = signalNumber;
    // No new snipe leaves now; one already on its way is waited for by the close.
    m_parts.Scheduler->Stop();
    // Nobody is there to answer an open dialog (the close warning included): each is dismissed, and the close
    // runs once the commands that opened them have returned. A close already under way goes on by itself.
    QList<QPointer<QDialog>> dismissed;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        auto* dialog = qobject_cast<QDialog*>(top);
        if (dialog && dialog->isVisible() && dialog->isModal()) {
            dialog->reject();
            dismissed << dialog;
        }
    }
    CloseWhenDismissed(dismissed, 0);
}

void ShutdownSequence::CloseWhenDismissed(const QList<QPointer<QDialog>>& dialogs, int tries)
{
    if (m_unloaded)
        return;
    // A dialog lives until the command that opened it returns; one kept for later is waited for a while only.
    constexpr int kTries = 100;
    const bool waiting =
        std::any_of(dialogs.begin(), dialogs.end(), [](const QPointer<QDialog>& d) { return !d.isNull(); });
    if (!waiting || tries >= kTries) {
        m_window.close();
        return;
    }
    QTimer::singleShot(20, this, [this, dialogs, tries] { CloseWhenDismissed(dialogs, tries + 1); });
}

void ShutdownSequence::EndProgram()
{
    if (m_ended)
        return;
    m_ended = true;
    m_parts.Refresh->SetRefreshTimerEnabled(false);
    m_parts.Clock->StopCountdown();
    m_parts.Scheduler->Stop();
    CloseOtherWindows();
    if (m_endAction) {
        m_endAction();
        return;
    }
    QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
}

void ShutdownSequence::CloseOtherWindows()
{
    const QList<QWidget*> windows = QApplication::topLevelWidgets();
    for (QWidget* w : windows) {
        if (w != &m_window && w->isVisible())
            w->close();
    }
}

void ShutdownSequence::RestoreFromTray()
{
    ForceForegroundWindow(&m_window);
    m_window.setWindowState(m_window.windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized));
    m_window.show();
}

void ShutdownSequence::mnuFileExit_Click()
{
    try {
        m_window.close();
    } catch (const std::exception& e) {
        LogError(Str(kExitContext), e);
    }
}

void ShutdownSequence::mnuSysTrayPopExit_Click()
{
    try {
        mnuFileExit_Click();
    } catch (const std::exception& e) {
        LogError(Str(kTrayExitContext), e);
    }
}
