#pragma once

#include "core/UiHooks.h"

#include <QColor>
#include <QList>
#include <QString>
#include <optional>

// GUI tests answer the program's message boxes and modal dialogs ahead, so no person is needed: while an
// answer is queued, the next message box (or the next dialog of that name) takes it instead of opening.
// With nothing queued everything opens as usual.
namespace DialogSeam {

struct Asked
{
    QString Title;
    QString Text;
    UiHooks::Icon Icon = UiHooks::Icon::None;
    UiHooks::Buttons Buttons = UiHooks::Buttons::Ok;
};

// Message boxes.
void QueueAnswer(UiHooks::Answer answer);
// The next queued answer, recording what was asked; nullopt when none is queued.
std::optional<UiHooks::Answer> TakeAnswer(const Asked& asked);
// Every message box answered from the queue, oldest first.
QList<Asked> AskedBoxes();

// Modal dialogs by objectName: the result their exec() would have returned.
void QueueDialogResult(const QString& dialogName, int result);
std::optional<int> TakeDialogResult(const QString& dialogName);
// The names of the dialogs answered from the queue, oldest first.
QStringList AnsweredDialogs();

// The common dialogs: the colour the next colour dialog returns (an invalid colour: cancelled) and the path
// the next file dialog returns (empty: cancelled).
void QueueColor(const QColor& color);
std::optional<QColor> TakeColor();
void QueueFileName(const QString& path);
std::optional<QString> TakeFileName();

// Forgets queued answers and the record.
void Clear();

} // namespace DialogSeam
