#pragma once

#include "core/UiHooks.h"

#include <QString>
#include <QtGlobal>
#include <optional>

class QWidget;

// The message box and the system's colour dialog as the program's windows show them. Each takes
// the answer a GUI test queued in DialogSeam first, so no person is needed.
namespace CommonDialogs {

UiHooks::Answer MessageBox(QWidget* parent, const QString& title, const QString& text, UiHooks::Icon icon,
                           UiHooks::Buttons buttons);

// The colour dialog preset with a colour 0x00BBGGRR; the chosen colour, or nullopt when cancelled.
std::optional<quint32> ChooseColor(QWidget* parent, quint32 initial);

} // namespace CommonDialogs
