/*
 * Keeps the test queues and records for the program's message boxes, modal dialogs, file dialogs
 * and colour dialog as file-level globals, and shows the real Qt dialog whenever the matching
 * queue is empty. Each take dequeues one answer in first-in, first-out order. The message box,
 * modal dialog and file dialog takes add what was asked to a record only when an answer is taken,
 * so the records list only what a test answered. Modal dialogs are keyed by objectName, and a
 * queued handler is tried before a queued plain result. Clear empties every queue and record.
 */
#include "DialogSeam.h"

#include "Colors.h"

#include <QColorDialog>
#include <QDialog>
#include <QFileDialog>
#include <QHash>
#include <QMessageBox>
#include <QQueue>

namespace {
// One answer is used per message box, whatever the box's title or text.
QQueue<UiHooks::Answer> g_answers;
QList<DialogSeam::Asked> g_asked;
// One queue per dialog name. A name whose queue has run dry stays here as an empty entry until
// Clear.
QHash<QString, QQueue<int>> g_dialogResults;
QStringList g_answeredDialogs;
QHash<QString, QQueue<std::function<int(QDialog&)>>> g_dialogHandlers;
QQueue<QString> g_fileNames;
QList<DialogSeam::FileAsked> g_askedFiles;
QQueue<QColor> g_colors;

// Open and save dialogs share this queue, so queued names answer them in the order they are asked,
// whichever kind each one is.
std::optional<QString> TakeFileName(const DialogSeam::FileAsked& asked)
{
    if (g_fileNames.isEmpty())
        return std::nullopt;
    g_askedFiles << asked;
    return g_fileNames.dequeue();
}
} // namespace

namespace DialogSeam {

void QueueAnswer(UiHooks::Answer answer)
{
    g_answers.enqueue(answer);
}

std::optional<UiHooks::Answer> TakeAnswer(const Asked& asked)
{
    if (g_answers.isEmpty())
        return std::nullopt;
    g_asked << asked;
    return g_answers.dequeue();
}

QList<Asked> AskedBoxes()
{
    return g_asked;
}

void QueueDialogResult(const QString& dialogName, int result)
{
    g_dialogResults[dialogName].enqueue(result);
}

std::optional<int> TakeDialogResult(const QString& dialogName)
{
    auto it = g_dialogResults.find(dialogName);
    // An unknown name and an emptied queue both give nullopt, and the caller then shows the real
    // dialog.
    if (it == g_dialogResults.end() || it->isEmpty())
        return std::nullopt;
    g_answeredDialogs << dialogName;
    return it->dequeue();
}

QStringList AnsweredDialogs()
{
    return g_answeredDialogs;
}

UiHooks::Answer MessageBox(QWidget* parent, const QString& title, const QString& text, UiHooks::Icon icon,
                           UiHooks::Buttons buttons)
{
    using Answer = UiHooks::Answer;
    // Same order as everywhere else here: a queued answer first, and only otherwise a real
    // QMessageBox.
    if (const std::optional<Answer> answer = TakeAnswer({title, text, icon, buttons}))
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
    // Yes, No and Cancel map to their answers. Ok, and anything else, becomes Answer::Ok.
    switch (box.exec()) {
    case QMessageBox::Yes:
        return Answer::Yes;
    case QMessageBox::No:
        return Answer::No;
    case QMessageBox::Cancel:
        return Answer::Cancel;
    default:
        return Answer::Ok;
    }
}

void QueueDialogHandler(const QString& dialogName, std::function<int(QDialog&)> handler)
{
    g_dialogHandlers[dialogName].enqueue(std::move(handler));
}

int Exec(QDialog& dialog)
{
    const QString name = dialog.objectName();
    auto it = g_dialogHandlers.find(name);
    // A handler goes before a result. If both are queued for one name, the handler answers this
    // Exec and the result waits for the next one.
    if (it != g_dialogHandlers.end() && !it->isEmpty()) {
        g_answeredDialogs << name;
        const std::function<int(QDialog&)> handler = it->dequeue();
        // The handler works on the fully built dialog without exec running. setResult then stores
        // its return, so code that reads dialog.result() afterwards sees the same value.
        const int result = handler(dialog);
        dialog.setResult(result);
        return result;
    }
    // On this path only the return value carries the result, and setResult is not called.
    if (const std::optional<int> result = TakeDialogResult(name))
        return *result;
    // With nothing queued for the name, the dialog runs modally as usual.
    return dialog.exec();
}

void QueueFileName(const QString& path)
{
    g_fileNames.enqueue(path);
}

QList<FileAsked> AskedFiles()
{
    return g_askedFiles;
}

QString GetOpenFileName(QWidget* parent, const QString& caption, const QString& filter, const QString& start)
{
    // Save false marks an open dialog in the record. QFileDialog takes the start folder before the
    // filter, the opposite of this function's order.
    if (const std::optional<QString> name = TakeFileName({false, caption, filter, start}))
        return *name;
    return QFileDialog::getOpenFileName(parent, caption, start, filter);
}

QString GetSaveFileName(QWidget* parent, const QString& caption, const QString& filter, bool confirmOverwrite,
                        const QString& start)
{
    if (const std::optional<QString> name = TakeFileName({true, caption, filter, start}))
        return *name;
    // When confirmOverwrite is false, DontConfirmOverwrite stops the dialog from asking, for
    // callers that ask themselves.
    return QFileDialog::getSaveFileName(parent, caption, start, filter, nullptr,
                                        confirmOverwrite ? QFileDialog::Options()
                                                         : QFileDialog::DontConfirmOverwrite);
}

void QueueColor(const QColor& color)
{
    g_colors.enqueue(color);
}

std::optional<QColor> TakeColor()
{
    if (g_colors.isEmpty())
        return std::nullopt;
    // Unlike the other takes, a colour taken here is not recorded.
    return g_colors.dequeue();
}

std::optional<quint32> ChooseColor(QWidget* parent, quint32 initial)
{
    const std::optional<QColor> queued = TakeColor();
    // A queued colour is used as it is; initial only presets the real dialog.
    const QColor chosen = queued ? *queued : QColorDialog::getColor(Colors::FromBgr(initial), parent);
    if (!chosen.isValid())
        return std::nullopt;
    return Colors::ToBgr(chosen);
}

void Clear()
{
    // Clears queues and records together, so answers left over from one test cannot answer the
    // next test's dialogs.
    g_colors.clear();
    g_dialogHandlers.clear();
    g_fileNames.clear();
    g_askedFiles.clear();
    g_answers.clear();
    g_asked.clear();
    g_dialogResults.clear();
    g_answeredDialogs.clear();
}

} // namespace DialogSeam
