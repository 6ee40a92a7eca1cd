#pragma once

#include <QChar>
#include <QString>
#include <functional>

class QLineEdit;

// The habits every text box of the dialogs shares: the whole text selected on entry, the numeric key
// filter, and a correction when the focus leaves.

enum class NumericBox {
    Decimal,       // digits and one decimal separator
    Whole,         // digits only: no decimal separator of any kind
    SignedDecimal, // as Decimal, and "-" typed as the first character
};

// Whether a typed character may go into a numeric box. Editing and control characters pass, except paste
// (character 22), which passes only with a number on the clipboard. A selection is replaced by the key.
bool NumericKeyAccepted(QChar typed, NumericBox kind, const QString& text, int selectionStart,
                        int selectionLength, const QString& clipboard);

void SelectAllOnFocus(QLineEdit* box);
void FilterNumericKeys(QLineEdit* box, NumericBox kind);
// Runs correction whenever the box loses the focus.
void OnLeavingBox(QLineEdit* box, std::function<void()> correction);
