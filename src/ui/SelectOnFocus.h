#pragma once

class QLineEdit;

// The text box selects its whole text whenever it receives the focus, so typing replaces it.
void SelectTextOnFocus(QLineEdit* box);
