#pragma once

#include <QString>
#include <QStringList>

// What the logic needs from the main window. The window implements it; the command-line companion and
// tests install their own. Every call has a harmless default so logic runs with no window at all.
class UiHooks
{
public:
    enum class Icon { None, Information, Warning, Critical, Question };
    enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel };
    enum class Answer { Ok, Cancel, Yes, No };

    virtual ~UiHooks() = default;
    // The first panel of the status bar.
    virtual void SetStatusText(const QString& text) { Q_UNUSED(text); }
    // Its current text, for logic that clears only a message of its own.
    virtual QString StatusText() const { return QString(); }
    // The system beep.
    virtual void Beep() {}
    // One alert line; the window stamps it with the time.
    virtual void RaiseAlert(const QString& message) { Q_UNUSED(message); }
    // A message box where logic must ask or tell; the default answers as if the user pressed the first
    // button.
    virtual Answer MessageBox(const QString& title, const QString& text, Icon icon, Buttons buttons)
    {
        Q_UNUSED(title);
        Q_UNUSED(text);
        Q_UNUSED(icon);
        return buttons == Buttons::YesNo || buttons == Buttons::YesNoCancel ? Answer::Yes : Answer::Ok;
    }
    // The main window's caption (set after an auctions file is loaded or saved).
    virtual void SetCaption(const QString& caption) { Q_UNUSED(caption); }
    // The splash window's progress text during start-up.
    virtual void SetSplashText(const QString& text) { Q_UNUSED(text); }
    // Lets pending window events run (the waits that keep the window alive).
    virtual void ProcessEvents() {}
};

// The program-wide hooks; a do-nothing instance until the window or a test installs its own. Called from a
// thread other than the application's, it returns hooks that hand each call to the application's thread
// (queued; a message box waits for its answer), so logic running on the snipe engine's threads may use it.
UiHooks& Ui();
void SetUi(UiHooks* hooks);
