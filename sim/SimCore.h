#pragma once

#include "Scenario.h"
#include "SimPages.h"
#include "SimTypes.h"

#include <QElapsedTimer>
#include <QHash>
#include <QMutex>
#include <functional>

// What the server sends for one request.
struct SimResponse
{
    enum class Delivery { Normal, Stall, Close, Endless, Trickle };
    int status = 200;
    QByteArray reason = "OK";
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    Delivery delivery = Delivery::Normal;
    int delayMs = 0; // before anything is sent
    int stallMs =
        0; // Stall: how long the half-sent answer is held before the connection closes (0 = until stop);
           // Trickle: the pause between two bytes

    void AddHeader(const QByteArray& name, const QByteArray& value)
    {
        headers.append(qMakePair(name, value));
    }
};

// A JSON answer of the REST paths.
SimResponse JsonAnswer(const QByteArray& body, int status = 200, const QByteArray& reason = "OK");

// The simulator's state and its request dispatch. Every public method takes the one lock, so the
// server thread and the tests' thread may call them at any time.
class SimCore
{
public:
    SimCore();

    void SetBase(const QString& base);
    QString Base() const;

    // Replaces listings, users, faults and answers by the scenario's; sets the clock when it names "now".
    bool Load(const QByteArray& json, QString* error);

    DateTime Now() const;
    void SetNow(const DateTime& now);
    void AdvanceSecs(qint64 secs);
    void SetClockRunning(bool running);
    bool ClockRunning() const;

    void SetListing(const SimListing& listing);
    std::optional<SimListing> Listing(const QString& item) const;
    QStringList Items() const;
    bool RemoveListing(const QString& item);
    void SetUser(const SimUser& user);

    void AddFault(const SimFault& fault);
    void ClearFaults();
    QList<SimFault> Faults() const;
    void QueueSignInAnswer(const QString& answer, int count);
    void QueueAdultLoginAnswer(const QString& answer, int count);
    bool QueueBidAnswer(const QString& item, bool confirmation, const QString& answer, int count);
    void SetTimePage(const SimTimePage& page);
    SimTimePage TimePage() const;
    void SetFile(const QString& path, const SimFile& file);
    void SetUpdate(const SimUpdate& update);
    SimUpdate Update() const;

    // The REST API side: keys, daily limit, token lifetime; issued tokens stay valid until they expire.
    void SetApi(const SimApiConfig& api);
    SimApiConfig Api() const;
    // Every token issued so far stops being valid (the next call with one is refused with 401).
    void ExpireApiTokens();
    // Browse calls answered (or refused for the limit) on the current eBay day.
    int ApiCallsToday() const;

    QString SessionUser(const QByteArray& cookieHeader) const;
    bool SessionMature(const QByteArray& cookieHeader) const;

    // Answers one request. record: keep it in the request list (with its eBay time); faults: apply
    // the configured faults.
    SimResponse Handle(SimRequest& request, bool record, bool faults);

    QList<SimRequest> Requests() const;
    void ClearRequests();
    void SetRequestLogger(std::function<void(const SimRequest&)> logger);
    std::function<void(const SimRequest&)> RequestLogger() const;

private:
    struct Session
    {
        QString user;
        bool signedIn = false;
        bool mature = false;
    };
    struct BidKey
    {
        QString item;
        Money maxBid;
        int quantity = 1;
    };
    using Params = QList<QPair<QString, QString>>;

    DateTime NowLocked() const;
    SimPages::Context ContextLocked() const;
    SimListing* FindListing(const QString& item);
    const SimUser* FindUser(const QString& id) const;
    Session* FindSession(const QByteArray& cookieHeader);
    const Session* FindSession(const QByteArray& cookieHeader) const;
    QByteArray NewSession(const QString& user, bool signedIn, int tokenLength);
    std::optional<SimFault> TakeFault(const QString& target);

    SimResponse Answer(SimRequest& request, bool record, bool faults);
    SimResponse Route(const SimRequest& request, bool claimEnded);
    // The REST paths (ApiRoutes.cpp); nullopt for any other path.
    std::optional<SimResponse> ApiRoute(const SimRequest& request, bool claimEnded);
    SimResponse TokenAnswer(const SimRequest& request);
    SimResponse BrowseAnswer(const SimRequest& request, bool claimEnded);
    SimResponse SignInWelcome(const SimRequest& request, const Params& params);
    SimResponse AdultLogin(const SimRequest& request, const Params& params);
    SimResponse BidRequest(const SimRequest& request, const Params& params);
    SimResponse Confirmation(const SimRequest& request, const Params& params);
    QString ApplyBid(SimListing& listing, const QString& user, const Money& maxBid);
    // The seller, bidder and My eBay pages (UserListPages.cpp); nullopt for other commands.
    std::optional<QString> UserListPage(const QString& command, const SimRequest& request,
                                        const Params& params);

    mutable QMutex m_mutex;
    QString m_base;
    DateTime m_clockBase;
    QElapsedTimer m_clockTimer;
    bool m_clockRunning = false;
    QList<SimListing> m_listings;
    QList<SimUser> m_users;
    QHash<QByteArray, Session> m_sessions;
    QHash<QString, BidKey> m_keys;
    QList<SimFault> m_faults;
    QStringList m_signInAnswers;
    QStringList m_adultAnswers;
    SimTimePage m_timePage;
    QHash<QString, SimFile> m_files;
    SimUpdate m_update;
    SimUserLists m_userLists;
    QList<SimRequest> m_requests;
    std::function<void(const SimRequest&)> m_logger;
    quint64 m_tokenCounter = 0;
    SimApiConfig m_api;
    QHash<QByteArray, DateTime> m_apiTokens; // access token to its expiry in eBay time
    QDate m_apiDay;
    int m_apiCalls = 0;
};
