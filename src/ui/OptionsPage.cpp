/*
 * Implements the shared base of the options tabs and the helpers that build their controls the
 * same way. LoadFrom wraps each page's Load in a loading mark, which page handlers test to tell
 * their own changes from the user's. The default button hooks do nothing, for pages that take no
 * part in the button rule. The helpers give every control an object name, every label an optional
 * buddy for its mnemonic, and every button and check box an accessible name.
 */
#include "OptionsPage.h"

#include "TextBoxes.h"
#include "core/Text.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

OptionsPage::OptionsPage(OptionsHost& host, QWidget* parent) : QWidget(parent), m_host(host) {}

void OptionsPage::LoadFrom(const Settings& s)
{
    // The guard clears the mark in its destructor, so the flag drops even when Load throws.
    struct Marked
    {
        bool& flag;
        ~Marked() { flag = false; }
    } marked{m_loading};
    m_loading = true;
    Load(s);
}

void OptionsPage::AddButtonInputs(OptionsRules::ButtonInputs& in) const
{
    Q_UNUSED(in);
}

void OptionsPage::ShowButtonStates(const OptionsRules::ButtonStates& out)
{
    Q_UNUSED(out);
}

namespace OptionsWidgets {

QLabel* NewLabel(const QString& text, const QString& name, QWidget* buddy)
{
    auto* label = new QLabel(text);
    label->setObjectName(name);
    if (buddy)
        label->setBuddy(buddy);
    return label;
}

QLineEdit* NewBox(const QString& name, int maxLength)
{
    auto* box = new QLineEdit;
    box->setObjectName(name);
    if (maxLength > 0) {
        box->setMaxLength(maxLength);
        // Room for the longest entry and a little more.
        box->setFixedWidth(box->fontMetrics().horizontalAdvance(QString(maxLength + 2, u'0')) + 12);
    }
    SelectAllOnFocus(box);
    return box;
}

QCheckBox* NewCheck(const QString& name, const QString& text, const QString& accessibleName)
{
    auto* box = new QCheckBox(text);
    box->setObjectName(name);
    // Without an explicit name, the caption is read with its '&' mnemonic markers removed, so
    // "&Test eBay sign in" reads as "Test eBay sign in".
    box->setAccessibleName(accessibleName.isEmpty() ? QString(text).remove(u'&') : accessibleName);
    return box;
}

QRadioButton* NewOption(const QString& name, const QString& text, QButtonGroup* group, const QString& accessibleName)
{
    auto* option = new QRadioButton(text);
    option->setObjectName(name);
    option->setAccessibleName(accessibleName.isEmpty() ? QString(text).remove(u'&') : accessibleName);
    // The group makes the options of one choice exclusive; it must not be null.
    group->addButton(option);
    return option;
}

QPushButton* NewButton(const QString& name, const QString& text, const QString& accessibleName)
{
    auto* button = new QPushButton(text);
    button->setObjectName(name);
    // With auto-default off, a focused page button does not become the dialog's default, so Enter
    // still goes to OK.
    button->setAutoDefault(false);
    button->setAccessibleName(accessibleName.isEmpty() ? QString(text).remove(u'&') : accessibleName);
    return button;
}

QString TwoLines(const char16_t* first, const char16_t* second)
{
    return Str(first) + u'\n' + Str(second);
}

QString OneLine(const char16_t* first, const char16_t* second)
{
    return Str(first) + u' ' + Str(second);
}

QHBoxLayout* LabelledList(QComboBox*& list, const QString& name, const QString& caption, const QString& labelName)
{
    list = new QComboBox;
    list->setObjectName(name);
    list->setAccessibleName(caption);
    auto* row = new QHBoxLayout;
    row->addWidget(NewLabel(caption, labelName, list));
    row->addWidget(list);
    row->addStretch();
    return row;
}

} // namespace OptionsWidgets
