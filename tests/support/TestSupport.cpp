/*
 * Test helpers: M parses a dot-decimal money literal and halts the test program on a bad one;
 * LogHasInOrder checks that the given lines occur, in order, among the log's messages.
 */
#include "TestSupport.h"

#include "core/ProgramFolder.h"

#include <QFile>

using namespace Qt::Literals::StringLiterals;

Money M(const char* text)
{
    const auto money = Money::Parse(QString::fromLatin1(text), u"."_s);
    if (!money)
        qFatal("bad money literal %s", text);
    return *money;
}

QStringList LogMessages()
{
    QFile f(ProgramFile(u"MorvaskLog.txt"_s));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringList out;
    // Each message is the text after a line's first 52 characters; shorter lines are skipped.
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.size() > 52)
            out << QString::fromLatin1(line.mid(52)).remove(u'\r');
    return out;
}

bool LogHasInOrder(const QStringList& lines, QString* missing)
{
    const QStringList log = LogMessages();
    qsizetype at = 0;
    for (const QString& line : lines) {
        at = log.indexOf(line, at);
        if (at < 0) {
            *missing = line;
            return false;
        }
        // Searching past the match means a repeated line needs its own later entry.
        ++at;
    }
    return true;
}
