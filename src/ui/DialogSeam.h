#pragma once

#include "core/UiHooks.h"

#include <QColor>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

class QDialog;
class QWidget;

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

// A message box over parent with the given title, text, icon and buttons, or the queued answer when one is
// waiting.
UiHooks::Answer MessageBox(QWidget* parent, const QString& title, const QString& text, UiHooks::Icon icon,
                           UiHooks::Buttons buttons);

// Modal dialogs worked by the test: the handler gets the dialog, built and ready, in place of the user, and
// returns the result exec() would have returned.
void QueueDialogHandler(const QString& dialogName, std::function<int(QDialog&)> handler);
// Shows a modal dialog, or answers it from the queue (a handler first, then a result).
int Exec(QDialog& dialog);

// File dialogs: the name the next open or save dialog returns (empty: the user cancelled).
void QueueFileName(const QString& path);
struct FileAsked
{
    bool Save = false;
    QString Caption;
    QString Filter;
    QString Start; // the folder or file the dialog opens at
};
// Every file dialog answered from the queue, oldest first.
QList<FileAsked> AskedFiles();
// The open and save dialogs of the program. Filters are Qt's ("Auction Files (*.dat);;All Files (*.*)").
// The open dialog accepts only an existing file. Both open at start (a folder, or a full path shown first)
// when one is given. confirmOverwrite: the dialog asks before a file is replaced (off where the caller asks
// itself).
QString GetOpenFileName(QWidget* parent, const QString& caption, const QString& filter,
                        const QString& start = QString());
QString GetSaveFileName(QWidget* parent, const QString& caption, const QString& filter,
                        bool confirmOverwrite, const QString& start = QString());

// The colour the next colour dialog returns (an invalid colour: the user cancelled).
void QueueColor(const QColor& color);
std::optional<QColor> TakeColor();
// The colour dialog preset with a colour 0x00BBGGRR; the chosen colour, or nullopt when cancelled.
std::optional<quint32> ChooseColor(QWidget* parent, quint32 initial);

// Forgets queued answers and the record.
void Clear();

} // namespace DialogSeam
