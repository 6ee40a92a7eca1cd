#pragma once

#include "MainCommands.h"

#include <QObject>
#include <QStyle>

#include <array>
#include <functional>

class QAction;
class QMainWindow;
class QMenu;
class QPoint;
class QToolBar;

// The main window's commands as one table: each command's menu item, caption, shortcut, toolbar button, error
// context and enable rule, and the one QAction that its menu item, its toolbar button and the Action menu's
// pop-up share. The window gives each command its handler (Bind); a command without one stays disabled.
class MainCommandTable : public QObject
{
    Q_OBJECT
public:
    enum class Menu { File, Action, Tools, Help, ToolbarOnly };
    enum Place : unsigned {
        Plain = 0,
        MenuGroupEnd = 1,     // a separator follows in the menu
        ToolbarGroupEnd = 2,  // a separator follows on the toolbar
        RecentFilesAfter = 4, // the recent-files list follows in the menu
        Modal = 8             // opens a modal window: runs once the click that chose it has been answered
    };
    struct Entry
    {
        Command Id;
        Menu Where;
        const char16_t* Name;     // objectName of the menu item (of the button for a toolbar-only command)
        const char16_t* Caption;  // as the menu shows it
        const char16_t* Shortcut; // or nullptr
        const char16_t* Key;      // the toolbar button's key, or nullptr when it has none
        const char16_t* ToolTip;  // the toolbar button's
        QStyle::StandardPixmap Icon;
        unsigned Placing;
        const char16_t* Context;          // the handler's error context
        bool (*Enabled)(const RowState&); // nullptr: always enabled
    };
    static const std::array<Entry, size_t(Command::Count)>& Table();

    // Builds the menus and the toolbar on the window.
    explicit MainCommandTable(QMainWindow& window);

    QAction* Action(Command command) const { return m_actions[size_t(command)]; }
    void Bind(Command command, std::function<void()> handler);
    // Runs a command as its menu item does (nothing when it is disabled); its errors are logged under its
    // context.
    void Run(Command command);
    // The enable rules for the current row, and the cancel item's caption.
    void EnableFor(const RowState& state);
    // The Action menu as the grid's pop-up, without its Mass Add item.
    void ShowActionPopup(const QPoint& globalPos);

    QMenu* ActionMenu() const { return m_mnuAction; }
    // Tools > "&Open URL", with its first item.
    QMenu* UrlMenu() const { return m_mnuToolsURLs; }
    QToolBar* Toolbar() const { return m_toolbar; }
    // The File menu's five recent-files items and the separator above them.
    const QList<QAction*>& RecentFileItems() const { return m_mnuRecentFiles; }
    QAction* RecentFilesSeparator() const { return m_mnuRecentFilesSep; }

signals:
    // The Action menu is opening: its items are to be brought up to date.
    void ActionMenuOpening();

private:
    void BuildMenus(QMainWindow& window);
    void BuildToolbar(QMainWindow& window);

    std::array<QAction*, size_t(Command::Count)> m_actions{};
    std::array<std::function<void()>, size_t(Command::Count)> m_handlers{};
    QMenu* m_mnuFile = nullptr;
    QMenu* m_mnuAction = nullptr;
    QMenu* m_mnuTools = nullptr;
    QMenu* m_mnuToolsURLs = nullptr;
    QMenu* m_mnuHelp = nullptr;
    QToolBar* m_toolbar = nullptr;
    QList<QAction*> m_mnuRecentFiles;
    QAction* m_mnuRecentFilesSep = nullptr;
};
