#pragma once

#include "Scenario.h"
#include "SimTypes.h"

#include <QString>
#include <functional>
#include <memory>

class SimCore;

// The project's own eBay on 127.0.0.1. One base address serves every host role; pages are written from
// the markers the program's readers search. The server runs on an internal thread with its own event
// loop, so a caller that blocks its own thread on a read (as the program's page reads do) is still
// answered. Every public method is thread-safe.
class EbaySim
{
public:
    EbaySim();
    ~EbaySim();
    EbaySim(const EbaySim&) = delete;
    EbaySim& operator=(const EbaySim&) = delete;

    // Scenario (see Scenario.h for the keys). Replaces listings, users, faults and queued answers.
    bool LoadScenario(const QByteArray& json, QString* error = nullptr);
    bool LoadScenarioFile(const QString& path, QString* error = nullptr);

    // Starts listening on 127.0.0.1 (port 0: any free port); returns once it listens.
    bool Start(quint16 port = 0);
    void Stop();
    bool IsRunning() const;
    quint16 Port() const;
    // "http://127.0.0.1:PORT"
    QString BaseUrl() const;

    // The simulator's clock, in eBay time (US Pacific wall-clock). Still unless set running.
    DateTime Now() const;
    void SetNow(const DateTime& ebayNow);
    void AdvanceSecs(qint64 secs);
    void SetClockRunning(bool running);
    bool ClockRunning() const;

    // Listings and users.
    void SetListing(const SimListing& listing); // adds or replaces by item number
    std::optional<SimListing> Listing(const QString& item) const;
    QStringList Items() const;
    bool RemoveListing(const QString& item);
    void SetUser(const QString& id, const QString& password, bool adult = true, bool confirmed = true);

    // Faults: the next `count` requests whose path and query contain pathSubstring (any letter case;
    // empty matches all) get the fault; count -1 = every one. Delay: answer after delayMs. Stall: headers
    // and half the body, then hold (closing after delayMs when > 0). Other kinds answer after delayMs.
    void AddFault(const QString& pathSubstring, SimFaultKind kind, int count = 1, int delayMs = 0);
    bool AddFault(const QString& pathSubstring, const QString& kindName, int count = 1, int delayMs = 0);
    // A redirect answer: the status line "HTTP/1.1 <statusCode> <reason>", a Location header unless
    // location is empty, and a short "Object moved" body.
    void AddRedirect(const QString& pathSubstring, const QString& location, int statusCode = 302,
                     const QByteArray& reason = "Found", int count = 1);
    void ClearFaults();

    // Answers forced on the next sign-ins ("welcome", "inputError", "wrongPassword", "tryAgain"), adult-area
    // logins ("authorized", "askAgain", "refused"), and bid requests or confirmations of one listing (see
    // SimPages.h for the names). Without a forced answer the simulator decides from its state.
    void QueueSignInAnswer(const QString& answer, int count = 1);
    void QueueAdultLoginAnswer(const QString& answer, int count = 1);
    bool QueueBidRequestAnswer(const QString& item, const QString& answer, int count = 1);
    bool QueueConfirmAnswer(const QString& item, const QString& answer, int count = 1);

    // The official-time page: form, zone word, offset from the simulator's clock and answer delays.
    void SetTimePage(const SimTimePage& page);
    SimTimePage TimePage() const;

    // A plain file served at an exact path (the update host's files, for example).
    void SetFile(const QString& path, const QByteArray& content,
                 const QByteArray& contentType = "text/plain");

    // The maker's update host (see Scenario.h); enabled = false serves none of its files.
    void SetUpdateHost(const SimUpdate& update);
    SimUpdate UpdateHost() const;

    // The REST API: the developer keys the token endpoint accepts, the daily limit of Browse calls and the
    // lifetime of a token (see Scenario.h). ExpireApiTokens makes every token issued so far invalid.
    void SetApi(const SimApiConfig& api);
    SimApiConfig Api() const;
    void ExpireApiTokens();
    // Browse calls counted on the simulator's current day (refused ones past the limit not counted).
    int ApiCallsToday() const;

    // The user signed in by a Cookie header value ("" when none), and whether it passed the adult login.
    QString SessionUser(const QByteArray& cookieHeader) const;
    bool SessionMature(const QByteArray& cookieHeader) const;

    // The page the simulator would answer for a path and query, without the network, faults or the
    // request record. Answers may change state (a confirmed bid does).
    QByteArray Page(const QString& pathAndQuery, const QByteArray& cookie = QByteArray());

    // The record of requests received.
    QList<SimRequest> Requests() const;
    void ClearRequests();
    // Called on the simulator's thread for every request, after it was recorded.
    void SetRequestLogger(std::function<void(const SimRequest&)> logger);

private:
    struct Private;
    std::unique_ptr<Private> d;
    std::unique_ptr<SimCore> m_core;
};
