/*
 * Shows a message box or the colour dialog, but first asks DialogSeam for a queued test answer,
 * which is returned at once with nothing opened. For a real box, the program's icon and button
 * enums are turned into QMessageBox's, and the button pressed is turned back into a
 * UiHooks::Answer. Colours go in and out in the 0x00BBGGRR form that Colors reads and writes.
 */
#include "CommonDialogs.h"

#include "Colors.h"
#include "DialogSeam.h"

#include <QColorDialog>
#include <QMessageBox>

namespace CommonDialogs {

UiHooks::Answer MessageBox(QWidget* parent, const QString& title, const QString& text, UiHooks::Icon icon,
                           UiHooks::Buttons buttons)
{
    using Answer = UiHooks::Answer;
    // Taking a queued answer also records this box's title, text, icon and buttons in DialogSeam's
    // list of asked boxes.
    if (const std::optional<Answer> answer = DialogSeam::TakeAnswer({title, text, icon, buttons}))
        return *answer;
    QMessageBox::Icon boxIcon = QMessageBox::NoIcon;
    switch (icon) {
    case UiHooks::Icon::Information:
        boxIcon = QMessageBox::Information;
        break;
    case UiHooks::Icon::Warning:
        boxIcon = QMessageBox::Warning;
        break;
    case UiHooks::Icon::Critical:
        boxIcon = QMessageBox::Critical;
        break;
    case UiHooks::Icon::Question:
        boxIcon = QMessageBox::Question;
        break;
    case UiHooks::Icon::None:
        break;
    }
    QMessageBox::StandardButtons standard = QMessageBox::Ok;
    switch (buttons) {
    case UiHooks::Buttons::Ok:
        break;
    case UiHooks::Buttons::OkCancel:
        standard = QMessageBox::Ok | QMessageBox::Cancel;
        break;
    case UiHooks::Buttons::YesNo:
        standard = QMessageBox::Yes | QMessageBox::No;
        break;
    case UiHooks::Buttons::YesNoCancel:
        standard = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
        break;
    }
    QMessageBox box(boxIcon, title, text, standard, parent);
    switch (box.exec()) {
    case QMessageBox::Yes:
        return Answer::Yes;
    case QMessageBox::No:
        return Answer::No;
    case QMessageBox::Cancel:
        return Answer::Cancel;
    // Ok, and any result not matched above, becomes Answer::Ok.
    default:
        return Answer::Ok;
    }
}

std::optional<quint32> ChooseColor(QWidget* parent, quint32 initial)
{
    QColor chosen;
    if (const std::optional<QColor> queued = DialogSeam::TakeColor())
        chosen = *queued;
    else
        chosen = QColorDialog::getColor(Colors::FromBgr(initial), parent);
    // QColorDialog::getColor returns an invalid colour when cancelled, and a queued invalid colour
    // is handled the same way, so both give nullopt.
    if (!chosen.isValid())
        return std::nullopt;
    // For example, a chosen QColor(255, 0, 0) comes back as 0x0000FF.
    return Colors::ToBgr(chosen);
}

} // namespace CommonDialogs
