/*
 * A notification-area icon for the main window, with a three-item menu whose actions and clicks
 * become signals for the owner to act on. Clicks reach Activated, which sends single and double
 * clicks to LeftClicked and context clicks to RightClicked. The restore paths bring the window
 * forward through ForceForegroundWindow. Each handler catches std::exception and logs it under a
 * fixed context name. Available checks a file-wide override before it asks Qt whether a tray
 * exists.
 */
#include "TrayIcon.h"

#include "core/MorvaskError.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QMenu>
#include <QWidget>

using namespace Qt::Literals::StringLiterals;

namespace {

inline constexpr char16_t kTip[] = u"Morvask";
inline constexpr char16_t kMouseContext[] = u"frmAuctions.Form_MouseMove";
inline constexpr char16_t kRestoreContext[] = u"frmAuctions.mnuSysTrayPopRestore_Click";
inline constexpr char16_t kRefreshContext[] = u"frmAuctions.mnuSysTrayPopRefresh_Click";
inline constexpr char16_t kExitContext[] = u"frmAuctions.mnuSysTrayPopExit_Click";

// Empty means ask QSystemTrayIcon; when set, it is the answer Available gives.
std::optional<bool> g_availableOverride;

QString Str(const char16_t* s)
{
    return QString::fromUtf16(s);
}

// A hidden window counts as minimised, as it is after HideOnMinimise.
bool IsMinimised(const QWidget* w)
{
    return w->isMinimized() || !w->isVisible();
}

} // namespace

bool ForceForegroundWindow(QWidget* window)
{
    if (!window)
        return false;
    if (window->isVisible() && !window->isMinimized() && window->isActiveWindow())
        return true;
    // Only the minimised bit is cleared, so a window minimised from maximised comes back
    // maximised.
    if (window->isMinimized())
        window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    window->activateWindow();
    return window->isActiveWindow();
}

TrayIcon::TrayIcon(QWidget* mainWindow)
    : QObject(mainWindow), m_window(mainWindow), m_icon(new QSystemTrayIcon(this)), m_menu(new QMenu(mainWindow))
{
    setObjectName(u"TrayIcon"_s);
    // The menu is parented to the main window rather than to this object because a QMenu needs a
    // widget parent; the object names let code and tests find the items.
    m_menu->setObjectName(u"mnuSysTrayPopup"_s);
    QAction* restore = m_menu->addAction(u"&Restore"_s);
    restore->setObjectName(u"mnuSysTrayPopRestore"_s);
    QAction* refresh = m_menu->addAction(u"Refresh &All Items"_s);
    refresh->setObjectName(u"mnuSysTrayPopRefresh"_s);
    QAction* exitAction = m_menu->addAction(u"E&xit"_s);
    exitAction->setObjectName(u"mnuSysTrayPopExit"_s);

    connect(restore, &QAction::triggered, this, &TrayIcon::RestoreClicked);
    connect(refresh, &QAction::triggered, this, [this] {
        // With a direct connection the slots run inside emit, so a std::exception they throw is
        // caught here and logged under this item's own context.
        try {
            emit RefreshRequested();
        } catch (const std::exception& e) {
            LogError(Str(kRefreshContext), e);
        }
    });
    connect(exitAction, &QAction::triggered, this, [this] {
        try {
            emit ExitRequested();
        } catch (const std::exception& e) {
            LogError(Str(kExitContext), e);
        }
    });
    connect(m_icon, &QSystemTrayIcon::activated, this, &TrayIcon::Activated);
    m_icon->setToolTip(Str(kTip));
}

TrayIcon::~TrayIcon()
{
    m_icon->hide();
}

void TrayIcon::Register()
{
    QIcon icon = m_window->windowIcon();
    // Falls back to the application icon when the window has none.
    if (icon.isNull())
        icon = QApplication::windowIcon();
    m_icon->setIcon(icon);
    m_icon->setToolTip(Str(kTip));
    // Without a tray the icon is set up but not shown, so IsRegistered stays false.
    if (Available())
        m_icon->show();
}

void TrayIcon::Remove()
{
    m_icon->hide();
}

bool TrayIcon::IsRegistered() const
{
    return m_icon->isVisible();
}

bool TrayIcon::Available()
{
    if (g_availableOverride)
        return *g_availableOverride;
    return QSystemTrayIcon::isSystemTrayAvailable();
}

void TrayIcon::SetAvailableOverride(std::optional<bool> available)
{
    g_availableOverride = available;
}

bool TrayIcon::HideOnMinimise(QWidget* window)
{
    // A null window, one that is not minimised, or a missing tray leaves the window alone and
    // returns false.
    if (!window || !window->isMinimized() || !Available())
        return false;
    window->hide();
    return true;
}

void TrayIcon::Activated(QSystemTrayIcon::ActivationReason reason)
{
    switch (reason) {
    // A single click and a double click do the same thing; other reasons, such as a middle click,
    // are ignored.
    case QSystemTrayIcon::Trigger:
    case QSystemTrayIcon::DoubleClick:
        LeftClicked();
        break;
    case QSystemTrayIcon::Context:
        RightClicked(QCursor::pos());
        break;
    default:
        break;
    }
}

void TrayIcon::LeftClicked()
{
    try {
        // The signal goes first so that the owner's skip-resize flag is set before the window's
        // state changes.
        emit RestoringFromClick();
        ForceForegroundWindow(m_window);
    } catch (const std::exception& e) {
        LogError(Str(kMouseContext), e);
    }
}

void TrayIcon::RightClicked(const QPoint& at)
{
    try {
        // A shown window has its own menus; the tray menu is for the window that is away.
        if (!IsMinimised(m_window))
            return;
        m_window->activateWindow();
        m_menu->popup(at);
    } catch (const std::exception& e) {
        LogError(Str(kMouseContext), e);
    }
}

void TrayIcon::RestoreClicked()
{
    try {
        ForceForegroundWindow(m_window);
        // Unlike a left click, the menu's Restore clears the maximised bit too, so the window
        // comes back in its normal state.
        m_window->setWindowState(m_window->windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized));
        m_window->show();
        emit Restored();
    } catch (const std::exception& e) {
        LogError(Str(kRestoreContext), e);
    }
}
