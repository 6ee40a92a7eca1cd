#pragma once

#include "HttpCall.h"
#include "core/DateTime.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QMutex>
#include <QPair>
#include <QString>
#include <optional>

// eBay's REST APIs as the program calls them: the application token of the OAuth client-credentials grant,
// and the Browse calls that read a listing. Secrets (the client secret, tokens) never reach a log line, a
// message or a page dump: what is logged names the call and eBay's error, never a header.

// The road the calls take: the program's transport, whose proxy, time-outs, answer size cap and deadlines
// they share. Tests may install their own.
class ApiHttp
{
public:
    virtual ~ApiHttp() = default;
    virtual HttpCallReply Send(const HttpCall& call) = 0;
};
ApiHttp& TheApiHttp();
void SetApiHttp(ApiHttp* http);

// The first error of eBay's error envelope {"errors":[{"errorId","domain","category","message",...}]}.
struct ApiError
{
    int errorId = 0;
    QString domain;
    QString category;
    QString message;
    QString longMessage;
};
std::optional<ApiError> ReadApiError(const QByteArray& body);

// The user's developer keys: MORVASK_EBAY_CLIENT_ID and MORVASK_EBAY_CLIENT_SECRET when set (morvask-cli,
// the demo), else the options' keys. Never taken from a command line: other users of the machine see those.
struct ApiKeys
{
    QString clientId;
    QString clientSecret;
};
ApiKeys CurrentApiKeys();

// The application token. It is held in memory only, renewed a few minutes before it ends and when eBay
// refuses it, and never asked for per call: eBay caps the tokens an application may get in a day. After eBay
// refused the keys, they are not tried again for a while unless they change.
class ApplicationToken
{
public:
    static ApplicationToken& Current();

    // A token that lives a few more minutes; empty, with the reason, when none could be had. *keys says
    // whether the keys are the trouble (missing or refused), which only the user can mend.
    QString Get(QString* reason, bool* keys = nullptr);
    // eBay refused this token: the next Get asks for a new one.
    void Refused(const QString& token);
    // Forgets the token and any refusal (the keys or the hosts changed).
    void Reset();
    // How many tokens were asked for in this run (for the options page's test and tests).
    int Requested() const;

private:
    mutable QMutex m_mutex;
    QString m_token;
    DateTime m_renewAt;
    QByteArray m_for;            // the keys and address the token was got with, hashed
    std::optional<DateTime> m_quietUntil; // no new request before this (after a failure)
    QString m_failure;           // why the last request failed
    bool m_keysFailed = false;   // ... and whether the keys were refused
    int m_requested = 0;
};

// One Browse call: the listing as eBay's API gives it, or why not.
struct BrowseResult
{
    enum class Kind {
        Item,        // the item
        NotFound,    // 11001 (item id) or 11003 (legacy id): no such listing
        Unavailable, // 11004: the item is not available (ended, sold, being revised)
        Failed,      // anything else: the reason says what
    };
    Kind kind = Kind::Failed;
    QJsonObject item;
    int errorId = 0;
    QString reason;
    bool userMustAct = false;        // the keys are missing or refused, or eBay's limit for the day is spent
    std::optional<DateTime> ebayNow; // from the answer's Date header
};

// GETs a Browse address for the marketplace with the application token. A refused token (401) is renewed
// once and the call made again; 429 (the day's limit) marks the day spent; nothing is retried in a loop.
// Every call sent counts against the day's calls.
BrowseResult BrowseGet(const QString& url, const QString& marketplaceId, const QString& language = QString());

namespace ApiText {
inline constexpr char16_t kTokenContext[] = u"EbayApi.ApplicationToken";
inline constexpr char16_t kBrowseContext[] = u"EbayApi.Browse";
inline constexpr char16_t kNoKeys[] =
    u"No eBay API keys: enter your client ID and client secret in Options, eBay API";
inline constexpr char16_t kKeysRefused[] =
    u"eBay refused the API keys ({error}): check the client ID and client secret in Options, eBay API";
inline constexpr char16_t kTokenUnreachable[] = u"eBay's token service could not be reached ({reason})";
inline constexpr char16_t kTokenUnusable[] = u"eBay's token service gave no usable token (HTTP {status})";
inline constexpr char16_t kTokenObtained[] = u"Application token obtained, valid for {secs} seconds";
inline constexpr char16_t kTokenRefused[] = u"eBay refused the application token (401); getting a new one";
inline constexpr char16_t kTokenRefusedAgain[] = u"eBay refused the new application token as well (401)";
inline constexpr char16_t kUnreachable[] = u"eBay's API could not be reached ({reason})";
inline constexpr char16_t kTooMany[] = u"eBay answered 429 (too many requests: {message}); no more API calls today";
inline constexpr char16_t kApiError[] = u"eBay's API answered HTTP {status} ({error})";
inline constexpr char16_t kNotJson[] = u"eBay's API gave an answer that is not JSON (HTTP {status})";
inline constexpr char16_t kEmptyAnswer[] = u"eBay's API gave an empty answer (HTTP {status})";
} // namespace ApiText
