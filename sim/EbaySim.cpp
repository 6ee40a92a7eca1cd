/*
 * Is the public face of the simulator. A SimCore holds all scenario, clock, listing and request
 * state, and almost every method forwards straight to it. Kept here is only the server thread, the
 * SimServer and the bound port, guarded by a mutex. Start builds a SimServer over the core on a
 * new QThread and blocks until the listen result is known; Stop undoes this, and the destructor
 * calls Stop. Page calls the core's Handle directly, with no network involved.
 */
#include "EbaySim.h"
#include "SimCore.h"
#include "SimServer.h"

#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QThread>
#include <utility>

// Only the running-server state lives here; everything the core handles stays in m_core.
struct EbaySim::Private
{
    mutable QMutex mutex; // guards the thread, the server and the port
    QThread* thread = nullptr;
    SimServer* server = nullptr;
    quint16 port = 0;
};

// The core exists from construction, so scenario, clock and listing calls work before Start and
// after Stop.
EbaySim::EbaySim() : d(std::make_unique<Private>()), m_core(std::make_unique<SimCore>()) {}

EbaySim::~EbaySim()
{
    // Stop runs in the destructor body, before any member is destroyed, so the server thread is
    // joined while the core it was given still exists.
    Stop();
}

bool EbaySim::LoadScenario(const QByteArray& json, QString* error)
{
    return m_core->Load(json, error);
}

// When the file cannot be opened, the error is written as the path plus Qt's error string.
// Otherwise the whole contents go to the same loader as LoadScenario.
bool EbaySim::LoadScenarioFile(const QString& path, QString* error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = path + QStringLiteral(": ") + f.errorString();
        return false;
    }
    return m_core->Load(f.readAll(), error);
}

bool EbaySim::Start(quint16 port)
{
    QMutexLocker lock(&d->mutex);
    // When already running this reports success without rebinding, and the port argument is
    // ignored.
    if (d->thread)
        return true;
    auto* thread = new QThread;
    thread->setObjectName(QStringLiteral("ebay-sim"));
    // The server gets a raw pointer to the core and is moved to the thread before the thread
    // starts, so its event handling runs on that thread.
    auto* server = new SimServer(m_core.get());
    server->moveToThread(thread);
    thread->start();
    bool ok = false;
    quint16 bound = 0;
    // BlockingQueuedConnection runs the lambda on the server thread and waits for it, so reading
    // ok and bound through references afterwards is sound. d->mutex stays held meanwhile, so other
    // calls that lock it wait. With port 0, bound is the port actually chosen.
    QMetaObject::invokeMethod(
        server,
        [&] {
            ok = server->Listen(port);
            bound = server->Port();
        },
        Qt::BlockingQueuedConnection);
    // On failure the server is deleted on its own thread, where it lives, before the thread is
    // stopped and joined. Nothing is stored, so IsRunning stays false.
    if (!ok) {
        QMetaObject::invokeMethod(
            server, [server] { delete server; }, Qt::BlockingQueuedConnection);
        thread->quit();
        thread->wait();
        delete thread;
        return false;
    }
    d->thread = thread;
    d->server = server;
    d->port = bound;
    m_core->SetBase(QStringLiteral("http://127.0.0.1:%1").arg(bound));
    return true;
}

void EbaySim::Stop()
{
    QThread* thread = nullptr;
    SimServer* server = nullptr;
    {
        QMutexLocker lock(&d->mutex);
        // Clearing the members under the lock means only one concurrent Stop receives the thread,
        // and IsRunning reports false at once.
        thread = std::exchange(d->thread, nullptr);
        server = std::exchange(d->server, nullptr);
        d->port = 0;
    }
    // Not running, or already stopped: nothing to tear down.
    if (!thread)
        return;
    // Not under the lock: a request logger running on the server thread may still call in.
    QMetaObject::invokeMethod(
        server, [server] { delete server; }, Qt::BlockingQueuedConnection);
    // quit runs only after the server is deleted on its thread; wait then joins before the QThread
    // is deleted.
    thread->quit();
    thread->wait();
    delete thread;
}

bool EbaySim::IsRunning() const
{
    QMutexLocker lock(&d->mutex);
    return d->thread != nullptr;
}

quint16 EbaySim::Port() const
{
    QMutexLocker lock(&d->mutex);
    return d->port;
}

QString EbaySim::BaseUrl() const
{
    // Read from the core, not under d->mutex.
    return m_core->Base();
}

DateTime EbaySim::Now() const
{
    return m_core->Now();
}
void EbaySim::SetNow(const DateTime& ebayNow)
{
    m_core->SetNow(ebayNow);
}
void EbaySim::AdvanceSecs(qint64 secs)
{
    m_core->AdvanceSecs(secs);
}
void EbaySim::SetClockRunning(bool running)
{
    m_core->SetClockRunning(running);
}
bool EbaySim::ClockRunning() const
{
    return m_core->ClockRunning();
}

void EbaySim::SetListing(const SimListing& listing)
{
    m_core->SetListing(listing);
}
std::optional<SimListing> EbaySim::Listing(const QString& item) const
{
    return m_core->Listing(item);
}
QStringList EbaySim::Items() const
{
    return m_core->Items();
}
bool EbaySim::RemoveListing(const QString& item)
{
    return m_core->RemoveListing(item);
}

void EbaySim::SetUser(const QString& id, const QString& password, bool adult, bool confirmed)
{
    m_core->SetUser(SimUser{id, password, adult, confirmed});
}

void EbaySim::AddFault(const QString& pathSubstring, SimFaultKind kind, int count, int delayMs)
{
    SimFault f;
    f.pathSubstring = pathSubstring;
    f.kind = kind;
    f.count = count;
    f.delayMs = delayMs;
    m_core->AddFault(f);
}

// An unknown kind name returns false and adds no fault.
bool EbaySim::AddFault(const QString& pathSubstring, const QString& kindName, int count, int delayMs)
{
    const auto kind = FaultKindFromName(kindName);
    if (!kind)
        return false;
    AddFault(pathSubstring, *kind, count, delayMs);
    return true;
}

// Stored as a fault of kind Redirect, so it follows the same path-substring and count matching as
// other faults.
void EbaySim::AddRedirect(const QString& pathSubstring, const QString& location, int statusCode,
                          const QByteArray& reason, int count)
{
    SimFault f;
    f.pathSubstring = pathSubstring;
    f.kind = SimFaultKind::Redirect;
    f.count = count;
    f.location = location;
    f.statusCode = statusCode;
    f.reason = reason;
    m_core->AddFault(f);
}

void EbaySim::ClearFaults()
{
    m_core->ClearFaults();
}

void EbaySim::QueueSignInAnswer(const QString& answer, int count)
{
    m_core->QueueSignInAnswer(answer, count);
}
void EbaySim::QueueAdultLoginAnswer(const QString& answer, int count)
{
    m_core->QueueAdultLoginAnswer(answer, count);
}

// Both queue methods use the same core call; false selects the bid-request queue and true the
// confirmation queue.
bool EbaySim::QueueBidRequestAnswer(const QString& item, const QString& answer, int count)
{
    return m_core->QueueBidAnswer(item, false, answer, count);
}

bool EbaySim::QueueConfirmAnswer(const QString& item, const QString& answer, int count)
{
    return m_core->QueueBidAnswer(item, true, answer, count);
}

void EbaySim::SetTimePage(const SimTimePage& page)
{
    m_core->SetTimePage(page);
}
SimTimePage EbaySim::TimePage() const
{
    return m_core->TimePage();
}

void EbaySim::SetApi(const SimApiConfig& api)
{
    m_core->SetApi(api);
}

SimApiConfig EbaySim::Api() const
{
    return m_core->Api();
}

void EbaySim::ExpireApiTokens()
{
    m_core->ExpireApiTokens();
}

int EbaySim::ApiCallsToday() const
{
    return m_core->ApiCallsToday();
}

void EbaySim::SetUpdateHost(const SimUpdate& update)
{
    m_core->SetUpdate(update);
}

SimUpdate EbaySim::UpdateHost() const
{
    return m_core->Update();
}

void EbaySim::SetFile(const QString& path, const QByteArray& content, const QByteArray& contentType)
{
    m_core->SetFile(path, SimFile{content, contentType});
}

QString EbaySim::SessionUser(const QByteArray& cookieHeader) const
{
    return m_core->SessionUser(cookieHeader);
}
bool EbaySim::SessionMature(const QByteArray& cookieHeader) const
{
    return m_core->SessionMature(cookieHeader);
}

// The target is split at the first '?': "/ws/eBayISAPI.dll?MakeBid&item=1" gives path
// "/ws/eBayISAPI.dll" and query "MakeBid&item=1". A target without '?' gets an empty query. Only
// the body of the core's answer is returned.
QByteArray EbaySim::Page(const QString& pathAndQuery, const QByteArray& cookie)
{
    SimRequest req;
    req.method = "GET";
    req.target = pathAndQuery;
    const qsizetype q = pathAndQuery.indexOf(QLatin1Char('?'));
    req.path = q < 0 ? pathAndQuery : pathAndQuery.left(q);
    req.query = q < 0 ? QString() : pathAndQuery.mid(q + 1);
    req.cookie = cookie;
    req.arrival = QDateTime::currentDateTime();
    return m_core->Handle(req, false, false).body;
}

QList<SimRequest> EbaySim::Requests() const
{
    return m_core->Requests();
}
void EbaySim::ClearRequests()
{
    m_core->ClearRequests();
}
void EbaySim::SetRequestLogger(std::function<void(const SimRequest&)> logger)
{
    m_core->SetRequestLogger(std::move(logger));
}
