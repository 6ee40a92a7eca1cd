#include "UiHooks.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QMutex>
#include <QThread>

#include <atomic>

namespace {

UiHooks g_default;
std::atomic<UiHooks*> g_current{nullptr};

// The window lives on the application's thread. What another thread (a bid on its own thread, say) asks of
// it goes there as a queued call, so no widget is touched from elsewhere and the caller never waits for a
// busy window.
class ForwardingHooks : public UiHooks
{
public:
    void SetStatusText(const QString& text) override
    {
        {
            QMutexLocker lock(&m_mutex);
            m_status = text;
        }
        Post([text] { Ui().SetStatusText(text); });
    }
    // What was last shown from another thread: enough for logic that clears only a message of its own.
    QString StatusText() const override
    {
        QMutexLocker lock(&m_mutex);
        return m_status;
    }
    void Beep() override
    {
        Post([] { Ui().Beep(); });
    }
    void RaiseAlert(const QString& message) override
    {
        Post([message] { Ui().RaiseAlert(message); });
    }
    Answer MessageBox(const QString& title, const QString& text, Icon icon, Buttons buttons) override
    {
        // A question needs its answer: the caller waits for the window.
        Answer answer = UiHooks::MessageBox(title, text, icon, buttons);
        if (QCoreApplication* app = QCoreApplication::instance())
            QMetaObject::invokeMethod(
                app, [&] { answer = Ui().MessageBox(title, text, icon, buttons); },
                Qt::BlockingQueuedConnection);
        return answer;
    }
    void SetCaption(const QString& caption) override
    {
        Post([caption] { Ui().SetCaption(caption); });
    }
    void SetSplashText(const QString& text) override
    {
        Post([text] { Ui().SetSplashText(text); });
    }
    // The window's events are not this thread's to run.
    void ProcessEvents() override {}

private:
    template <typename F> static void Post(F&& call)
    {
        if (QCoreApplication* app = QCoreApplication::instance())
            QMetaObject::invokeMethod(app, std::forward<F>(call), Qt::QueuedConnection);
    }

    mutable QMutex m_mutex;
    QString m_status;
};

ForwardingHooks g_forwarding;

bool OnApplicationThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return !app || QThread::currentThread() == app->thread();
}

} // namespace

UiHooks& Ui()
{
    UiHooks* current = g_current.load();
    if (!current)
        return g_default;
    return OnApplicationThread() ? *current : g_forwarding;
}

void SetUi(UiHooks* hooks)
{
    g_current.store(hooks);
}
