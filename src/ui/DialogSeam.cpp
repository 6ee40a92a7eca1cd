#include "DialogSeam.h"

#include <QHash>
#include <QQueue>

namespace {
QQueue<UiHooks::Answer> g_answers;
QList<DialogSeam::Asked> g_asked;
QHash<QString, QQueue<int>> g_dialogResults;
QStringList g_answeredDialogs;
QQueue<QColor> g_colors;
QQueue<QString> g_fileNames;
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

void QueueColor(const QColor& color)
{
    g_colors.enqueue(color);
}

std::optional<QColor> TakeColor()
{
    if (g_colors.isEmpty())
        return std::nullopt;
    return g_colors.dequeue();
}

void QueueFileName(const QString& path)
{
    g_fileNames.enqueue(path);
}

std::optional<QString> TakeFileName()
{
    if (g_fileNames.isEmpty())
        return std::nullopt;
    return g_fileNames.dequeue();
}

void Clear()
{
    g_colors.clear();
    g_fileNames.clear();
    g_answers.clear();
    g_asked.clear();
    g_dialogResults.clear();
    g_answeredDialogs.clear();
}

} // namespace DialogSeam
