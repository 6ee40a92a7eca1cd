#pragma once

#include "MyDictionary.h"

#include <QString>
#include <QStringList>

// Web pages in the user's browser: the web shortcuts of the Tools menu and OpenWebPage, which every part of
// the program uses to show a page (listings, bid histories, help, downloads).

// The desktop's side of opening a page; the window installs the desktop's own, tests a recording one.
class BrowserLauncher
{
public:
    virtual ~BrowserLauncher() = default;
    // Hands the address to the desktop's handler for it: the browser that runs already, when one does.
    virtual bool OpenWithDesktop(const QString& url) = 0;
    // The desktop's default web browser as a program and its arguments, the address placed where the
    // browser's desktop entry puts it; empty when no browser is known.
    virtual QStringList DefaultBrowserCommand(const QString& url) = 0;
    // Starts a program on its own, without a shell; false with the reason in *error.
    virtual bool StartProgram(const QString& program, const QStringList& arguments, QString* error) = 0;
};

// The program-wide launcher; with none installed nothing opens and the failure is logged.
BrowserLauncher* Browser();
void SetBrowserLauncher(BrowserLauncher* launcher);

// Opens a page. With oneInstance the desktop's handler shows it (in the browser already open); otherwise a
// new process of the default browser does, with the desktop's handler as the fallback when no browser is
// found or it does not start. Failures are logged; true when something took the page. The address goes to
// the browser as one argument, as a full URL (an address without a scheme is taken as a web address).
bool OpenWebPage(const QString& url, bool oneInstance);

// The web shortcuts of the run, name to address in menu order (start-up fills them from the settings).
MyDictionary& gdicURLS();

// The caption of a shortcut in the Tools > "&Open URL" menu: the address (cut after 100 characters), three
// blanks and the name in parentheses.
QString UrlMenuCaption(const QString& name, const QString& url);

namespace WebPagesText {
inline constexpr char16_t kContext[] = u"frmAuctions.OpenWebPage";
inline constexpr char16_t kErrorContext[] = u"modMain.OpenWebPage";
inline constexpr char16_t kExisting[] = u"Opening URL in existing browser instance";
inline constexpr char16_t kNew[] = u"Opening URL in new browser instance";
inline constexpr char16_t kOneFailed[] = u"URL Failed (one browser option). RC = ";
inline constexpr char16_t kNoBrowser[] = u"Could not find associated Browser";
inline constexpr char16_t kSeparateFailed[] = u"URL Failed (separate browser option). RC = ";
inline constexpr char16_t kInvalidAddress[] = u"not a web address";
inline constexpr int kCaptionCut = 100;
} // namespace WebPagesText
