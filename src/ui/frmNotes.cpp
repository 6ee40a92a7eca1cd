/*
 * A modal editor for one listing's notes, found in the Auctions list by the trimmed item number.
 * NoteRules converts between the stored form and the edited form when the dialog loads and on OK.
 * Every change is capped at NoteRules::kLimit and counted in lblCount, and a stamp key inserts the
 * current date and time. OK saves the list only when the stored form differs, and rebuilds the
 * grid only when the note turns empty or non-empty. Errors are logged and not passed on, so a
 * missing listing leaves the box empty and OK logs the error instead of closing.
 */
#include "frmNotes.h"

#include "NoteText.h"
#include "Twips.h"
#include "core/Auctions.h"
#include "core/Clock.h"
#include "core/Log.h"
#include "core/MorvaskError.h"
#include "core/Text.h"
#include "web/ItemRefresh.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;
using namespace NotesText;

frmNotes::frmNotes(Auctions* list, const QString& itemNumber, std::function<void()> rebuildGrid,
                   QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      m_list(list), m_itemNumber(itemNumber.trimmed()), m_rebuildGrid(std::move(rebuildGrid)),
      m_txtNotes(new QPlainTextEdit(this)), m_lblCount(new QLabel(this)),
      m_cmdClear(new QPushButton(u"Clear"_s, this)), m_cmdOK(new QPushButton(u"OK"_s, this)),
      m_cmdCancel(new QPushButton(u"Cancel"_s, this))
{
    setObjectName(u"frmNotes"_s);
    setModal(true);
    m_txtNotes->setObjectName(u"txtNotes"_s);
    m_txtNotes->setAccessibleName(u"Notes"_s);
    // Tab moves focus to the buttons instead of typing a tab into the notes.
    m_txtNotes->setTabChangesFocus(true);
    QFont font = QApplication::font();
    font.setPointSizeF(9.75);
    m_txtNotes->setFont(font);
    // The filter sees key presses before the edit does, so the stamp key can be caught and kept
    // from being typed.
    m_txtNotes->installEventFilter(this);
    m_lblCount->setObjectName(u"lblCount"_s);
    m_lblCount->setAccessibleName(u"Characters used"_s);
    m_cmdClear->setObjectName(u"cmdClear"_s);
    m_cmdOK->setObjectName(u"cmdOK"_s);
    m_cmdCancel->setObjectName(u"cmdCancel"_s);
    // With autoDefault off, no button becomes default just by taking focus.
    for (QPushButton* b : {m_cmdClear, m_cmdOK, m_cmdCancel}) {
        b->setAccessibleName(b->text());
        b->setAutoDefault(false);
    }

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(m_lblCount);
    bottom->addStretch();
    bottom->addWidget(m_cmdClear);
    bottom->addWidget(m_cmdOK);
    bottom->addWidget(m_cmdCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_txtNotes);
    layout->addLayout(bottom);
    // The size is given in twips and converted to pixels.
    setFixedSize(Twips::ToPixels(QSize(5610, 2790)));

    connect(m_txtNotes, &QPlainTextEdit::textChanged, this, &frmNotes::txtNotes_Change);
    connect(m_cmdClear, &QPushButton::clicked, this, &frmNotes::cmdClear_Click);
    connect(m_cmdOK, &QPushButton::clicked, this, &frmNotes::cmdOK_Click);
    connect(m_cmdCancel, &QPushButton::clicked, this, &frmNotes::cmdCancel_Click);

    try {
        LogIt(Str(kLoadContext), Str(kDisplaying));
        // Centres the dialog on the primary screen's available area, without the taskbar.
        if (const QScreen* screen = QApplication::primaryScreen())
            move(screen->availableGeometry().center() - QPoint(width() / 2, height() / 2));
        // A null list or an unknown item number throws. The catch below only logs it, so the
        // dialog still opens, with an empty box and no item in its title.
        m_listing = m_list ? m_list->Item(m_itemNumber) : nullptr;
        if (!m_listing)
            throw MorvaskError(91, u"frmNotes"_s, u"Object variable or With block variable not set"_s);
        setWindowTitle(Str(kCaptionLead) + m_listing->Number().trimmed());
        if (!m_listing->Notes().trimmed().isEmpty()) {
            m_txtNotes->setPlainText(NoteRules::EditedForm(m_listing->Notes()));
            // Puts the caret after the loaded text, so typing goes on at the end.
            m_txtNotes->moveCursor(QTextCursor::End);
        }
    } catch (const std::exception& e) {
        LogError(Str(kLoadContext), e);
    }
    // Runs even after a failed load, so m_lastText and the counter always start from the box's
    // actual text.
    txtNotes_Change();
    m_txtNotes->setFocus();
}

void frmNotes::txtNotes_Change()
{
    // setPlainText below emits textChanged again; this guard stops that nested call.
    if (m_changing)
        return;
    try {
        const QString text = m_txtNotes->toPlainText();
        // Limited gets the text before the edit, the text after it and the caret, and returns text
        // within the limit with the caret to restore.
        if (NoteRules::Length(text) > NoteRules::kLimit) {
            // Typing or pasting stops at the limit.
            const NoteRules::Edit cut =
                NoteRules::Limited(m_lastText, text, m_txtNotes->textCursor().position());
            m_changing = true;
            m_txtNotes->setPlainText(cut.Text);
            QTextCursor cursor = m_txtNotes->textCursor();
            cursor.setPosition(cut.Caret);
            m_txtNotes->setTextCursor(cursor);
            m_changing = false;
        }
        // Kept as the last accepted text, so the next edit that goes over the limit can be cut
        // back against it.
        m_lastText = m_txtNotes->toPlainText();
        m_lblCount->setText(NoteRules::Counter(m_lastText));
    } catch (const std::exception& e) {
        // Clears the guard if setPlainText threw, so later changes are not ignored.
        m_changing = false;
        LogError(Str(kChangeContext), e);
    }
}

bool frmNotes::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_txtNotes && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (NoteRules::IsStampKey(key->key(), key->nativeScanCode(), key->modifiers())) {
            InsertDateStamp();
            // Returning true consumes the key, so the edit does not also type it.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void frmNotes::InsertDateStamp()
{
    try {
        // A selection stays: the stamp goes in front of it.
        const int start = m_txtNotes->textCursor().selectionStart();
        const NoteRules::Edit stamped =
            NoteRules::InsertStamp(m_txtNotes->toPlainText(), start, GeneralDateText(LocalNow()) + u' ');
        QTextCursor cursor(m_txtNotes->document());
        cursor.setPosition(start);
        // Only the span NoteRules added, from start up to its caret, goes in through a cursor, so
        // the rest of the text is left as it is and the caret ends just after the stamp.
        cursor.insertText(stamped.Text.mid(start, stamped.Caret - start));
        m_txtNotes->setTextCursor(cursor);
    } catch (const std::exception& e) {
        LogError(Str(kKeyDownContext), e);
    }
}

void frmNotes::cmdClear_Click()
{
    try {
        // Clearing emits textChanged, which updates m_lastText and the counter.
        m_txtNotes->clear();
        m_txtNotes->setFocus();
    } catch (const std::exception& e) {
        LogError(Str(kClearContext), e);
    }
}

void frmNotes::cmdOK_Click()
{
    try {
        const QString stored = NoteRules::StoredForm(m_txtNotes->toPlainText());
        if (!m_listing || !m_list)
            throw MorvaskError(91, u"frmNotes"_s, u"Object variable or With block variable not set"_s);
        // Comparing stored forms means that reopening and pressing OK with no edit writes nothing.
        if (stored == m_listing->Notes()) {
            LogIt(Str(kOkContext), Str(kUnchanged));
            accept();
            return;
        }
        // Read before SetNotes, since it records whether the listing had a note before this edit.
        const bool hadNote = !m_listing->Notes().trimmed().isEmpty();
        m_listing->SetNotes(stored);
        LogIt(Str(kOkContext), Str(kSaving) + m_itemNumber);
        // If saving throws, the catch logs it and the dialog stays open.
        m_list->Save();
        // The notes icon appears or goes at once.
        if (hadNote != !stored.trimmed().isEmpty() && m_rebuildGrid)
            m_rebuildGrid();
        accept();
    } catch (const std::exception& e) {
        LogError(Str(kOkContext), e);
    }
}

void frmNotes::cmdCancel_Click()
{
    try {
        LogIt(Str(kCancelContext), Str(kUnchanged));
        QDialog::reject();
    } catch (const std::exception& e) {
        LogError(Str(kCancelContext), e);
    }
}

void frmNotes::done(int result)
{
    try {
        // Logged on every close, whether by OK, Cancel or the close button.
        LogIt(Str(kUnloadContext), Str(kClosing));
    } catch (const std::exception& e) {
        LogError(Str(kUnloadContext), e);
    }
    QDialog::done(result);
}
