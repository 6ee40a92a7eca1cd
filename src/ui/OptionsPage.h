#pragma once

#include "OptionsRules.h"

#include <QWidget>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

// What OK gathers from the pages besides the settings record: the dialog's own keys and the moment of OK.
struct OptionsSave
{
    OptionsDialogValues Dialog;
    DateTime Now;
};

// One tab of the options dialog. The dialog loads every page when it opens; at OK it asks each page, in tab
// order, whether its values can be taken, has each correct its boxes and store its values, then saves. A new
// tab is a new page class added in frmOptions' constructor.
class OptionsPage : public QWidget
{
    Q_OBJECT
public:
    explicit OptionsPage(OptionsHost& host, QWidget* parent = nullptr);

    // The tab's caption.
    virtual QString Caption() const = 0;
    // Fills the controls from the settings; the page is marked as loading meanwhile.
    void LoadFrom(const Settings& s);
    // False keeps the dialog open: the page has told the user why.
    virtual bool Accepts() { return true; }
    // What leaving each box would have corrected, for an OK pressed with the focus still in a box.
    virtual void ApplyCorrections() {}
    // Writes the page's values into the settings record.
    virtual void Store(Settings& s, OptionsSave& save) = 0;
    // The page's part of the rule for the dialog's buttons.
    virtual void AddButtonInputs(OptionsRules::ButtonInputs& in) const;
    virtual void ShowButtonStates(const OptionsRules::ButtonStates& out);

signals:
    // Something the buttons' state depends on has changed.
    void InputsChanged();
    // The page wants to be the current tab (before it asks the user something).
    void ShowRequested();
    // The focus goes to the dialog's OK button.
    void FocusOkRequested();

protected:
    virtual void Load(const Settings& s) = 0;
    OptionsHost& Host() const { return m_host; }
    bool Loading() const { return m_loading; }

private:
    OptionsHost& m_host;
    bool m_loading = false;
};

// The controls of the options pages, made alike: every box selects its text on entry, every button and
// check box reads under its caption.
namespace OptionsWidgets {
QLabel* NewLabel(const QString& text, const QString& name, QWidget* buddy = nullptr);
QLineEdit* NewBox(const QString& name, int maxLength = 0);
QCheckBox* NewCheck(const QString& name, const QString& text, const QString& accessibleName = QString());
QRadioButton* NewOption(const QString& name, const QString& text, QButtonGroup* group,
                        const QString& accessibleName = QString());
QPushButton* NewButton(const QString& name, const QString& text, const QString& accessibleName = QString());
// Two parts of one caption: shown on two lines, read as one.
QString TwoLines(const char16_t* first, const char16_t* second);
QString OneLine(const char16_t* first, const char16_t* second);
// A drop-down list after its label, read under the label's text rather than its current entry.
QHBoxLayout* LabelledList(QComboBox*& list, const QString& name, const QString& caption, const QString& labelName);
} // namespace OptionsWidgets
