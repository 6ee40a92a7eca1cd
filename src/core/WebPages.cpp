/*
 * Opens web pages through the installed BrowserLauncher and keeps the Tools-menu web shortcuts.
 * OpenWebPage turns the text into a full URL. It then either hands the URL to the desktop's
 * handler, or starts the default browser as a program and falls back to the desktop's handler.
 * Each step and failure is logged inside one RunLogged call.
 */
#include "WebPages.h"

#include "Log.h"
#include "MorvaskError.h"
#include "Text.h"

#include <QUrl>

using namespace Qt::Literals::StringLiterals;
using namespace WebPagesText;

namespace {

BrowserLauncher* g_launcher = nullptr;

// The address as the browser gets it: always with a scheme, so it can never pass for an option of the
// browser's command line.
QString FullUrl(const QString& text)
{
    // fromUserInput adds a scheme to bare input, so "example.com" becomes an http URL. Invalid
    // input gives an empty string, which both branches below refuse.
    const QUrl url = QUrl::fromUserInput(text.trimmed());
    return url.isValid() ? url.toString(QUrl::FullyEncoded) : QString();
}

bool OpenWithDesktop(const QString& url)
{
    // False, without calling the launcher, when none is installed or the address is empty.
    return g_launcher && !url.isEmpty() && g_launcher->OpenWithDesktop(url);
}

} // namespace

BrowserLauncher* Browser()
{
    return g_launcher;
}

void SetBrowserLauncher(BrowserLauncher* launcher)
{
    g_launcher = launcher;
}

bool OpenWebPage(const QString& address, bool oneInstance)
{
    const QString ctx = Str(kContext);
    bool opened = false;
    RunLogged(Str(kErrorContext), [&] {
        const QString url = FullUrl(address);
        if (oneInstance) {
            LogIt(ctx, Str(kExisting));
            opened = OpenWithDesktop(url);
            if (!opened)
                LogIt(ctx, Str(kOneFailed) + u'0');
            return;
        }
        LogIt(ctx, Str(kNew));
        if (url.isEmpty()) {
            LogIt(ctx, Str(kSeparateFailed) + Str(kInvalidAddress));
            return;
        }
        // No launcher installed counts the same as no browser found.
        const QStringList command = g_launcher ? g_launcher->DefaultBrowserCommand(url) : QStringList();
        if (command.isEmpty()) {
            LogIt(ctx, Str(kNoBrowser));
        } else {
            QString error;
            if (g_launcher->StartProgram(command.first(), command.mid(1), &error)) {
                opened = true;
                return;
            }
            LogIt(ctx, Str(kSeparateFailed) + error);
        }
        // Some window is better than none.
        opened = OpenWithDesktop(url);
        if (!opened)
            LogIt(ctx, Str(kOneFailed) + u'0');
    });
    return opened;
}

MyDictionary& gdicURLS()
{
    // A function-local static, built on first use and shared for the whole run.
    static MyDictionary shortcuts;
    return shortcuts;
}

QString UrlMenuCaption(const QString& name, const QString& url)
{
    // Only addresses of 100 characters or more are trimmed and cut: a 120-character address shows
    // its first 100 characters and "...", while a 99-character one shows whole.
    const QString shown = url.size() < kCaptionCut ? url : url.trimmed().left(kCaptionCut) + u"..."_s;
    return shown + u"   ("_s + name + u')';
}
