/*
 * Builds the item-number box and the Add and Refresh buttons in the given area and keeps them
 * consistent: each edit is cleaned by AddBoxText and then decides which button is enabled and
 * which is the default. Typed keys pass through eventFilter, which drops non-numeric ones before
 * the box sees them. Adding checks the document's list for the number, offers the sale options,
 * asks AuctionListOps to add it and, once the number is in the list, rebuilds the grid and enables
 * the row commands. Refresh is only signalled through RefreshRequested; SetRefreshBusy and
 * EnableRefreshCommands let the caller switch the buttons around it.
 */
#include "AddAuctionBox.h"

#include "AuctionsDocument.h"
#include "GridController.h"
#include "MainCommandTable.h"
#include "MainWindowShell.h"
#include "core/Log.h"
#include "core/MorvaskError.h"
#include "core/PendingSaleOptions.h"
#include "core/ProgramFlags.h"
#include "core/Settings.h"
#include "core/Text.h"
#include "core/TextHelpers.h"
#include "core/UiHooks.h"
#include "frmEbaySaleOptions.h"
#include "web/AuctionListOps.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QSignalBlocker>

using namespace Qt::Literals::StringLiterals;

namespace AddText {
inline constexpr char16_t kAddContext[] = u"cmdAddAuction.Click";
inline constexpr char16_t kAddErrorContext[] = u"frmAuctions.cmdAddAuction_Click";
inline constexpr char16_t kAdding[] = u"Adding auction...";
inline constexpr char16_t kFinishedAdding[] = u"Finished adding auction";
inline constexpr char16_t kInvalidTitle[] = u"Invalid";
inline constexpr char16_t kAlreadyLoaded[] = u" is already loaded";
inline constexpr char16_t kErrorTitle[] = u"Error";
inline constexpr char16_t kUnableToAdd[] =
    u"Unable to add auction.  Possible reasons are an invalid auction number "
    u"or a problem with the auction site.";
inline constexpr char16_t kChangeContext[] = u"frmAuctions.txtItemNumber_Change";
} // namespace AddText

using namespace AddText;
using Icon = UiHooks::Icon;
using Buttons = UiHooks::Buttons;

AddAuctionBox::AddAuctionBox(const Parts& parts, QWidget* area) : QObject(area), m_parts(parts)
{
    m_txtItemNumber = new QLineEdit(area);
    m_txtItemNumber->setObjectName(u"txtItemNumber"_s);
    // The box has no label of its own; its button says what it is for.
    m_txtItemNumber->setAccessibleName(u"eBay item number"_s);
    m_txtItemNumber->installEventFilter(this);
    connect(m_txtItemNumber, &QLineEdit::textChanged, this, &AddAuctionBox::txtItemNumber_Change);
    // Enter prefers adding; with Add disabled (empty box or refresh running) it asks for a
    // refresh, and does nothing when both are off.
    connect(m_txtItemNumber, &QLineEdit::returnPressed, this, [this] {
        if (m_cmdAddAuction->isEnabled())
            cmdAddAuction_Click();
        else if (m_cmdRefresh->isEnabled())
            emit RefreshRequested();
    });

    m_cmdAddAuction = new QPushButton(u"&Add eBay Auction"_s, area);
    m_cmdAddAuction->setObjectName(u"cmdAddAuction"_s);
    // Off until the box holds text; UpdateDefaultButton and the refresh switches turn it on.
    m_cmdAddAuction->setEnabled(false);
    connect(m_cmdAddAuction, &QPushButton::clicked, this, &AddAuctionBox::cmdAddAuction_Click);

    m_cmdRefresh = new QPushButton(u"&Refresh Now"_s, area);
    m_cmdRefresh->setObjectName(u"cmdRefresh"_s);
    m_cmdRefresh->setDefault(true);
    connect(m_cmdRefresh, &QPushButton::clicked, this, &AddAuctionBox::RefreshRequested);
}

void AddAuctionBox::cmdAddAuction_Click()
{
    BusyScope busy(m_parts.Busy);
    SetWaitCursor(true);
    try {
        LogIt(Str(kAddContext), Str(kAdding));
        const QString number = m_txtItemNumber->text().trimmed();
        Auctions* list = m_parts.Document.List();
        // A missing list is thrown and lands in the catch below, which only logs it.
        if (!list)
            throw StandardError(ErrorNumber::kObjectNotSet, u"frmAuctions"_s);
        if (list->Contains(number)) {
            m_parts.Window.MessageBox(Str(kInvalidTitle), u"Auction "_s + number + Str(kAlreadyLoaded),
                                      Icon::Warning, Buttons::Ok);
            m_txtItemNumber->clear();
            m_txtItemNumber->setFocus();
        } else {
            // Nothing pending from an earlier add; the seller may give the new listing's sale options.
            ThePendingSaleOptions().Reset();
            if (CurrentSettings().AskToTrackProfit)
                frmAskProfitTracking::Ask(m_parts.SaleOptions, m_parts.Shell.Window());
            AuctionListOps::Add(*list, number, 1);
            // The list is read again and null-checked rather than reusing the earlier pointer;
            // success is judged only by the number now being in it.
            list = m_parts.Document.List();
            if (list && list->Contains(number)) {
                // The flag is raised only around the grid rebuild; the catch clears it too, so an
                // exception cannot leave it set.
                ProgramFlags::LoadingAuctions = true;
                m_parts.Grid.CheckScrollBar();
                m_parts.Shell.PopulateGrid();
                ProgramFlags::LoadingAuctions = false;
                m_txtItemNumber->clear();
                m_parts.Commands.Action(Command::RowDelete)->setEnabled(true);
                m_parts.Commands.Action(Command::RowUpdate)->setEnabled(true);
                LogIt(Str(kAddContext), Str(kFinishedAdding));
            } else {
                // On failure the text stays, selected, so the user can correct it.
                m_parts.Window.MessageBox(Str(kErrorTitle), Str(kUnableToAdd), Icon::Warning, Buttons::Ok);
                m_txtItemNumber->setFocus();
                m_txtItemNumber->selectAll();
            }
        }
    } catch (const std::exception& e) {
        ProgramFlags::LoadingAuctions = false;
        LogError(Str(kAddErrorContext), e);
    }
    // Outside the try so the wait cursor is reset after both success and a caught exception.
    SetWaitCursor(false);
}

void AddAuctionBox::txtItemNumber_Change()
{
    RunLogged(Str(kChangeContext), [this] {
        const QString text = m_txtItemNumber->text();
        // Writing the cleaned text back with signals blocked keeps this handler from running again
        // for its own change, which is also why UpdateDefaultButton is called directly.
        const QString cleaned = AddBoxText(text);
        if (cleaned != text) {
            const QSignalBlocker blocker(m_txtItemNumber);
            m_txtItemNumber->setText(cleaned);
        }
        UpdateDefaultButton();
    });
}

void AddAuctionBox::UpdateDefaultButton()
{
    const bool any = !m_txtItemNumber->text().isEmpty();
    // Add needs text and no refresh running (Refresh disabled means busy); the default follows
    // only whether there is text, so it may be a disabled Add.
    m_cmdAddAuction->setEnabled(any && m_cmdRefresh->isEnabled());
    m_cmdAddAuction->setDefault(any);
    m_cmdRefresh->setDefault(!any);
}

void AddAuctionBox::PasteAndAdd()
{
    m_txtItemNumber->setText(QApplication::clipboard()->text());
    // Pending events run first so the text tested is the one the change handler has cleaned; text
    // that is not a number stays in the box unadded.
    m_parts.Window.ProcessEvents();
    if (IsNumericText(m_txtItemNumber->text()))
        cmdAddAuction_Click();
}

void AddAuctionBox::SetRefreshBusy(bool busy)
{
    m_cmdRefresh->setEnabled(!busy);
    m_cmdAddAuction->setEnabled(!busy && !m_txtItemNumber->text().isEmpty());
}

void AddAuctionBox::EnableRefreshCommands()
{
    m_cmdRefresh->setEnabled(true);
    m_cmdAddAuction->setEnabled(!m_txtItemNumber->text().isEmpty());
}

bool AddAuctionBox::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_txtItemNumber && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Enter, Tab and Escape keep their meanings and keys with Ctrl, Alt or Meta are shortcuts,
        // so only plain typed characters are filtered.
        const bool typed = key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter &&
                           key->key() != Qt::Key_Tab && key->key() != Qt::Key_Escape;
        const bool shortcut = key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
        if (typed && !shortcut && !key->text().isEmpty()) {
            // Only a number may be typed; Ctrl+V pastes as it is and the change rule cleans it up.
            int code = key->text().at(0).unicode();
            // Code 22 passes unfiltered. FilterOutNonNumeric gets the text, selection length and
            // clipboard and may change code; 0 means the key is refused, and returning true
            // swallows the event.
            if (code != 22) {
                FilterOutNonNumeric(code, m_txtItemNumber->text(),
                                    int(m_txtItemNumber->selectedText().size()),
                                    QApplication::clipboard()->text());
                if (code == 0)
                    return true;
            }
        }
    }
    return QObject::eventFilter(watched, event);
}
