/*
 * Dialog text boxes get their habits from one event filter, TextBoxFilter, which is parented to
 * the box so Qt deletes it with the box. Each public helper attaches a new filter with only its
 * own part set: a key test that may swallow a key press, a select-all on focus-in, or a correction
 * on focus-out. NumericKeyAccepted works only on the text, selection and clipboard handed to it,
 * so it needs no widget.
 */
#include "TextBoxes.h"

#include "core/Money.h"
#include "core/TextHelpers.h"

#include <QApplication>
#include <QClipboard>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>

bool NumericKeyAccepted(QChar typed, NumericBox kind, const QString& text, int selectionStart,
                        int selectionLength, const QString& clipboard)
{
    const char16_t c = typed.unicode();
    constexpr char16_t kPaste = 22;
    // Control characters below space and DEL (0x7f) pass so that editing keys keep working;
    // character 22 goes on to the number checks below.
    if (c != kPaste && (c < 0x20 || c == 0x7f))
        return true;
    const QString separator = LocaleDecimalSeparator();
    if (kind == NumericBox::Whole) {
        if (c == u'.' || QString(typed) == separator)
            return false;
        if (c == kPaste && (clipboard.contains(u'.') || clipboard.contains(separator)))
            return false;
    }
    if (kind == NumericBox::SignedDecimal && c == u'-') {
        // The text as it would be once the key replaces the selection. Example: with "-5", the
        // caret at 0 and nothing selected, kept is "-5", so a second minus is refused; with all of
        // "-5" selected, kept is empty and the minus passes.
        const QString kept = text.left(selectionStart) + text.mid(selectionStart + selectionLength);
        return selectionStart == 0 && !kept.contains(u'-');
    }
    int code = c;
    // FilterOutNonNumeric zeroes code for a key it refuses; any other value lets the key in.
    FilterOutNonNumeric(code, text, selectionLength, clipboard);
    return code != 0;
}

namespace {

class TextBoxFilter : public QObject
{
public:
    TextBoxFilter(QWidget* box, std::function<bool(QKeyEvent*)> key, std::function<void()> leave,
                  bool selectAll)
        : QObject(box), m_key(std::move(key)), m_leave(std::move(leave)), m_selectAll(selectAll)
    {
        box->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
            // A true return swallows the event, so the box sees the key only when the test
            // accepted it.
            return m_key && !m_key(static_cast<QKeyEvent*>(event));
        case QEvent::FocusIn:
            if (m_selectAll) {
                // After the click that brought the focus has placed the caret.
                QTimer::singleShot(0, watched, [watched] {
                    if (auto* line = qobject_cast<QLineEdit*>(watched))
                        line->selectAll();
                });
            }
            return false;
        case QEvent::FocusOut:
            if (m_leave)
                m_leave();
            return false;
        default:
            return false;
        }
    }

private:
    std::function<bool(QKeyEvent*)> m_key;
    std::function<void()> m_leave;
    bool m_selectAll;
};

} // namespace

void SelectAllOnFocus(QLineEdit* box)
{
    new TextBoxFilter(box, {}, {}, true);
}

void FilterNumericKeys(QLineEdit* box, NumericBox kind)
{
    new TextBoxFilter(
        box,
        [box, kind](QKeyEvent* key) {
            if (key->text().isEmpty())
                return true;
            const int start = box->hasSelectedText() ? box->selectionStart() : box->cursorPosition();
            return NumericKeyAccepted(key->text().at(0), kind, box->text(), start,
                                      int(box->selectedText().size()), QApplication::clipboard()->text());
        },
        {}, false);
}

void OnLeavingBox(QLineEdit* box, std::function<void()> correction)
{
    new TextBoxFilter(box, {}, std::move(correction), false);
}
