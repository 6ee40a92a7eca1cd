#include "DialogSeam.h"

#include <QHash>
#include <QMessageBox>
#include <QQueue>

namespace {
QQueue<UiHooks::Answer> g_answers;
QList<DialogSeam::Asked> g_asked;
QHash<QString, QQueue<int>> g_dialogResults;
QStringList g_answeredDialogs;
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

void Clear()
{
    g_answers.clear();
    g_asked.clear();
    g_dialogResults.clear();
    g_answeredDialogs.clear();
}

} // namespace DialogSeam
