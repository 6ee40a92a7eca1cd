#include "DesktopBrowser.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTextStream>
#include <QUrl>

using namespace Qt::Literals::StringLiterals;

namespace {

// The value of key in [group] of an INI-like freedesktop file (keys are case-sensitive, no escapes).
QString GroupValue(const QString& path, const QString& group, const QString& key)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return QString();
    QTextStream in(&file);
    bool inGroup = false;
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.startsWith(u'[')) {
            inGroup = line == u'[' + group + u']';
            continue;
        }
        if (!inGroup || line.startsWith(u'#'))
            continue;
        const qsizetype eq = line.indexOf(u'=');
        if (eq > 0 && line.left(eq).trimmed() == key)
            return line.mid(eq + 1).trimmed();
    }
    return QString();
}

// The Exec line split at blanks outside double quotes; a backslash escapes the next character in quotes.
QStringList SplitExec(const QString& exec)
{
    QStringList parts;
    QString current;
    bool quoted = false;
    bool any = false;
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar c = exec.at(i);
        if (quoted && c == u'\\' && i + 1 < exec.size()) {
            current += exec.at(++i);
        } else if (c == u'"') {
            quoted = !quoted;
            any = true;
        } else if (c.isSpace() && !quoted) {
            if (any || !current.isEmpty())
                parts << current;
            current.clear();
            any = false;
        } else {
            current += c;
        }
    }
    if (any || !current.isEmpty())
        parts << current;
    return parts;
}

} // namespace

namespace DesktopEntry {

QString DefaultHandler(const QString& scheme)
{
    // The standard order: the user's configuration, the system's, then the data folders' applications.
    QStringList lists;
    for (const QString& dir : QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation))
        lists << dir + u"/mimeapps.list"_s;
    for (const QString& dir : QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation))
        lists << dir + u"/mimeapps.list"_s;
    const QString mimeType = u"x-scheme-handler/"_s + scheme;
    for (const QString& list : std::as_const(lists)) {
        const QString value = GroupValue(list, u"Default Applications"_s, mimeType);
        for (const QString& id : value.split(u';', Qt::SkipEmptyParts)) {
            if (!QStandardPaths::locate(QStandardPaths::ApplicationsLocation, id.trimmed()).isEmpty())
                return id.trimmed();
        }
    }
    return QString();
}

QString Value(const QString& desktopFile, const QString& key)
{
    return GroupValue(desktopFile, u"Desktop Entry"_s, key);
}

QStringList ExpandExec(const QString& exec, const QString& url)
{
    QStringList command;
    bool placed = false;
    for (const QString& part : SplitExec(exec)) {
        if (part == u"%u" || part == u"%U" || part == u"%f" || part == u"%F") {
            command << url;
            placed = true;
        } else if (part.size() == 2 && part.startsWith(u'%')) {
            // %i, %c, %k and the deprecated codes carry nothing the browser needs.
            continue;
        } else {
            command << QString(part).replace(u"%%"_s, u"%"_s);
        }
    }
    if (!command.isEmpty() && !placed)
        command << url;
    return command;
}

} // namespace DesktopEntry

bool DesktopBrowser::OpenWithDesktop(const QString& url)
{
    return QDesktopServices::openUrl(QUrl(url));
}

QStringList DesktopBrowser::DefaultBrowserCommand(const QString& url)
{
    // An https page goes to the https handler, or else to the http one, like every other page.
    QString id;
    if (QUrl(url).scheme() == u"https")
        id = DesktopEntry::DefaultHandler(u"https"_s);
    if (id.isEmpty())
        id = DesktopEntry::DefaultHandler(u"http"_s);
    if (!id.isEmpty()) {
        const QString file = QStandardPaths::locate(QStandardPaths::ApplicationsLocation, id);
        const QStringList command = DesktopEntry::ExpandExec(DesktopEntry::Value(file, u"Exec"_s), url);
        if (!command.isEmpty())
            return command;
    }
    // The older convention: $BROWSER, a list of programs separated by colons.
    const QString browser = qEnvironmentVariable("BROWSER").section(u':', 0, 0).trimmed();
    if (!browser.isEmpty())
        return DesktopEntry::ExpandExec(browser, url);
    return QStringList();
}

bool DesktopBrowser::StartProgram(const QString& program, const QStringList& arguments, QString* error)
{
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    if (process.startDetached())
        return true;
    if (error)
        *error = process.errorString();
    return false;
}
