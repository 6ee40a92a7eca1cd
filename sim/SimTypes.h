#pragma once

#include "core/DateTime.h"
#include "core/Money.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <optional>

// One winner of a listing with several items, as its high-bidder page lists them.
struct SimWinner
{
    QString id;
    int quantity = 1;
    Money bid;
};

// One row of a listing's bid history.
struct SimBid
{
    QString user;
    Money amount;
    DateTime time; // eBay time
};

// One listing as the simulator holds it. Prices are in the listing's own currency.
struct SimListing
{
    QString item;
    QString title;
    QString seller;
    // auction, fixed, multi, motors, adult, private, invalid
    QString kind = QStringLiteral("auction");
    // The currency as eBay's pages name it: "USD", "C $", "AU $", "GBP", "EUR", "CHF", "DM", "NLG", "ITL",
    // "FRF", "JPY" ("CAD" and "AUD" are read as "C $" and "AU $").
    QString currency = QStringLiteral("USD");
    Money price;
    Money startPrice;
    int bids = 0;
    QString highBidder;
    int quantity = 1;
    Money reserve;                 // 0 = no reserve
    std::optional<Money> buyItNow; // none = no Buy It Now
    DateTime starts;
    DateTime ends;

    std::optional<Money> usdPrice;      // the approximate US-dollar figure shown beside another currency
    std::optional<bool> reserveMet;     // overrides the comparison of price and reserve
    QString endedWording;               // how the page says the listing has ended (see SimPages.h)
    QStringList variants;               // page variants (see SimPages.h)
    std::optional<Money> minimumBid;    // overrides the computed next bid
    QString description;                // the seller's text after the description marker
    std::optional<Money> highBidderMax; // the high bidder's hidden proxy maximum (default: the price)
    QList<SimWinner> winners;           // for listings with several items
    QList<SimBid> history;              // newest last; generated from bids when the scenario gives none
    int sold = 0;                       // units sold of a fixed-price listing
    bool boughtNow = false;             // ended early through a Buy It Now purchase
    QStringList blockedBidders;
    int sellerFeedback = 120;
    bool apiUnavailable = false; // the Browse API answers "item not available" (11004) for it

    // Answers forced on the next bid requests and confirmations, consumed one per request.
    QStringList requestAnswers;
    QStringList confirmAnswers;

    bool HasVariant(const QString& v) const { return variants.contains(v, Qt::CaseInsensitive); }
    bool IsEnded(const DateTime& now) const { return boughtNow || now >= ends; }
};

// One application's developer keys the token endpoint accepts.
struct SimApiClient
{
    QString id;
    QString secret;
};

// The REST API side: the keys, the daily call limit of the Browse calls and how long a token lives.
struct SimApiConfig
{
    QList<SimApiClient> clients; // none named: "sim-client" with the secret "sim-secret"
    int dailyLimit = 5000;       // Browse calls per eBay day; 0: no limit
    qint64 tokenLifetimeSecs = 7200;
};

struct SimUser
{
    QString id;
    QString password;
    bool adult = true;     // may pass the adult-area login
    bool confirmed = true; // registration confirmed
};

enum class SimFaultKind {
    Delay,       // answer normally after delayMs
    Stall,       // send the headers and half the body, then hold (close after delayMs when > 0)
    EmptyBody,   // 200 with an empty body
    Close,       // close the connection without an answer
    NotFound,    // eBay's 404 error page
    Firewall,    // the firewall's refusal page
    ServerError, // a 500 answer
    FalseEnded,  // an item page that claims the listing has ended although it runs
    Redirect,    // a redirect answer (statusCode, reason, location)
    // The request is acted on (a confirmation places its bid), then its answer is lost:
    CloseAfterActing, // the connection closed without an answer
    EmptyAfterActing, // 200 with an empty body
    // eBay's final refusal of a sign-in, as for a wrong password (no retry wording)
    WrongPassword,
    // A server that never ends its answer: the headers without a length, then body bytes without end.
    Endless,
    // The answer trickles in: the headers, then one byte of the body every delayMs.
    Trickle,
};

struct SimFault
{
    QString pathSubstring; // matched against path and query; empty matches every request
    SimFaultKind kind = SimFaultKind::Delay;
    int count = 1; // answers left; -1 = every matching request
    int delayMs = 0;
    // Redirects
    QString location; // empty = no Location header
    int statusCode = 302;
    QByteArray reason = "Found";
};

// The official-time page.
struct SimTimePage
{
    enum class Form { AtTheTone, Official };
    enum class Zone { Auto, PDT, PST };
    Form form = Form::AtTheTone;
    Zone zone = Zone::Auto;
    qint64 offsetSecs = 0; // shown time = the simulator's eBay time + offset
    QList<int> delaysMs;   // answer delays, one per request in order; the last repeats; empty = none
};

// One request as the simulator received it.
struct SimRequest
{
    QByteArray method;
    QString target; // path and query as sent
    QString path;
    QString query;     // without the "?"
    QByteArray cookie; // the Cookie header's value
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    QDateTime arrival; // local time, with milliseconds, when the request had fully arrived
    DateTime ebayTime; // the simulator's eBay time at that moment

    QByteArray Header(const QByteArray& name) const;
    // One line for logs: arrival, eBay time, method, target, cookie.
    QString Describe() const;
};
