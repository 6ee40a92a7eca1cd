/*
 * Routes the simulator's REST requests inside SimCore and keeps their state: the client
 * configuration, the issued tokens with their expiry times, and a per-day call count. ApiRoute
 * sends the token path to TokenAnswer and item paths to BrowseAnswer. It answers other API paths
 * with a 404 envelope and returns nothing for the rest, so the caller can serve them another way.
 * TokenAnswer checks the Basic credentials, the grant type and the scope, then records a random
 * token. BrowseAnswer accepts only a recorded, unexpired Bearer token, counts the call against the
 * daily limit, finds the listing and writes it out with SimApi::ItemJson. These three use m_api,
 * m_apiTokens and the counters without taking m_mutex, unlike the four small accessors.
 */
#include "ApiAnswers.h"
#include "SimCore.h"
#include "SimText.h"

#include <QRandomGenerator>
#include <QUrl>
#include <QUrlQuery>

namespace {

constexpr char kTokenPath[] = "/identity/v1/oauth2/token";
constexpr char kItemPath[] = "/buy/browse/v1/item/";
constexpr char kApiScope[] = "https://api.ebay.com/oauth/api_scope";

QString QueryValue(const QString& query, const QString& name)
{
    return QUrlQuery(query).queryItemValue(name, QUrl::FullyDecoded);
}

QString FormValue(const QByteArray& body, const QString& name)
{
    QString text = QString::fromUtf8(body);
    // Plus signs become spaces before the percent-decoding, so a literal plus sent as %2B
    // survives.
    text.replace(QLatin1Char('+'), QLatin1Char(' '));
    return QueryValue(text, name);
}

SimResponse BrowseError(int status, const QByteArray& reason, int errorId, const QString& domain,
                        const QString& message, const QString& longMessage = QString(),
                        const QList<QPair<QString, QString>>& parameters = {})
{
    // Every Browse error goes out with the category REQUEST.
    return JsonAnswer(
        SimApi::ErrorEnvelope(errorId, domain, QStringLiteral("REQUEST"), message, longMessage, parameters), status,
        reason);
}

SimResponse InvalidToken()
{
    return BrowseError(401, "Unauthorized", 1001, QStringLiteral("OAuth"), QStringLiteral("Invalid access token"),
                       QStringLiteral("Invalid access token. Check the value of the Authorization HTTP request "
                                      "header."));
}

} // namespace

SimResponse JsonAnswer(const QByteArray& body, int status, const QByteArray& reason)
{
    SimResponse r;
    r.status = status;
    r.reason = reason;
    r.AddHeader("Content-Type", "application/json");
    r.body = body;
    return r;
}

void SimCore::SetApi(const SimApiConfig& api)
{
    QMutexLocker lock(&m_mutex);
    m_api = api;
}

SimApiConfig SimCore::Api() const
{
    QMutexLocker lock(&m_mutex);
    return m_api;
}

void SimCore::ExpireApiTokens()
{
    QMutexLocker lock(&m_mutex);
    m_apiTokens.clear();
}

int SimCore::ApiCallsToday() const
{
    QMutexLocker lock(&m_mutex);
    // A count left over from an earlier day reads as 0, even before BrowseAnswer resets it.
    return m_apiDay == NowLocked().Date() ? m_apiCalls : 0;
}

std::optional<SimResponse> SimCore::ApiRoute(const SimRequest& request, bool claimEnded)
{
    // The exact token path is tested before the item prefix. Anything else under /identity/ or
    // /buy/ is answered with the 404 error.
    if (request.path == QLatin1String(kTokenPath))
        return TokenAnswer(request);
    if (request.path.startsWith(QLatin1String(kItemPath)))
        return BrowseAnswer(request, claimEnded);
    if (SimApi::IsApiPath(request.path))
        return BrowseError(404, "Not Found", 2002, QStringLiteral("ACCESS"), QStringLiteral("Resource not found"));
    return std::nullopt;
}

SimResponse SimCore::TokenAnswer(const SimRequest& request)
{
    const QByteArray authorization = request.Header("Authorization").trimmed();
    const QByteArray credentials =
        authorization.startsWith("Basic ") ? QByteArray::fromBase64(authorization.mid(6).trimmed()) : QByteArray();
    // When the decoded credentials have no colon, the id is empty and the secret is the whole
    // text. Requiring colon > 0 means an empty id never matches a client.
    const qsizetype colon = credentials.indexOf(':');
    const QString id = QString::fromUtf8(credentials.left(colon < 0 ? 0 : colon));
    const QString secret = QString::fromUtf8(credentials.mid(colon + 1));
    // With no clients configured, the fixed pair sim-client / sim-secret is accepted.
    const QList<SimApiClient> clients = m_api.clients.isEmpty()
                                            ? QList<SimApiClient>{{QStringLiteral("sim-client"),
                                                                   QStringLiteral("sim-secret")}}
                                            : m_api.clients;
    bool known = false;
    for (const SimApiClient& c : clients)
        known = known || (colon > 0 && c.id == id && c.secret == secret);
    // A wrong method is answered exactly like bad credentials: invalid_client with status 401.
    if (request.method != "POST" || !known)
        return JsonAnswer(SimApi::OAuthError(QStringLiteral("invalid_client"),
                                             QStringLiteral("client authentication failed")),
                          401, "Unauthorized");
    if (FormValue(request.body, QStringLiteral("grant_type")) != QLatin1String("client_credentials"))
        return JsonAnswer(SimApi::OAuthError(QStringLiteral("unsupported_grant_type"),
                                             QStringLiteral("grant type in request is not supported by the "
                                                            "authorization server")),
                          400, "Bad Request");
    // The scope field is a space-separated list, and one of its entries must equal the API scope
    // exactly.
    const QStringList scopes = FormValue(request.body, QStringLiteral("scope")).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (!scopes.contains(QLatin1String(kApiScope)))
        return JsonAnswer(SimApi::OAuthError(QStringLiteral("invalid_scope"),
                                             QStringLiteral("The requested scope is invalid, unknown, malformed, or "
                                                            "exceeds the scope granted to the client")),
                          400, "Bad Request");

    QByteArray token = "v^1.1#i^1#sim#";
    // Hex numbers (random, XOR-ed with a rising counter) are appended until the token has at least
    // 96 bytes, so it can end up longer.
    while (token.size() < 96)
        token += QByteArray::number(QRandomGenerator::global()->generate64() ^ ++m_tokenCounter, 16);
    // The token is stored with an expiry of now plus the configured lifetime.
    m_apiTokens.insert(token, NowLocked().AddSecs(m_api.tokenLifetimeSecs));
    return JsonAnswer(SimApi::TokenJson(token, m_api.tokenLifetimeSecs));
}

SimResponse SimCore::BrowseAnswer(const SimRequest& request, bool claimEnded)
{
    const DateTime now = NowLocked();
    const QByteArray authorization = request.Header("Authorization").trimmed();
    const QByteArray token = authorization.startsWith("Bearer ") ? authorization.mid(7).trimmed() : QByteArray();
    const auto issued = m_apiTokens.constFind(token);
    // A missing, unknown or expired token (now at or past its expiry) gets a 401. Expired tokens
    // are not removed here.
    if (token.isEmpty() || issued == m_apiTokens.cend() || now >= issued.value())
        return InvalidToken();

    // On the first call of a new day the count starts again from zero.
    if (m_apiDay != now.Date()) {
        m_apiDay = now.Date();
        m_apiCalls = 0;
    }
    // A limit of 0 or less means no limit. The rejected call is not counted: with a limit of 5,
    // the sixth call of the day gets 429. Calls that fail after this point do count, since the
    // count is raised before the request is checked further.
    if (m_api.dailyLimit > 0 && m_apiCalls >= m_api.dailyLimit)
        return BrowseError(429, "Too Many Requests", 2001, QStringLiteral("ACCESS"),
                           QStringLiteral("Too many requests. The request limit has been reached for the resource."));
    ++m_apiCalls;

    // The rest of the path is percent-decoded, so "v1%7C123%7C0" becomes "v1|123|0".
    const QString rest = QUrl::fromPercentEncoding(request.path.mid(int(qstrlen(kItemPath))).toLatin1());
    const QString fieldgroups = QueryValue(request.query, QStringLiteral("fieldgroups"));
    // Only these three fieldgroups values are accepted, and only COMPACT changes the answer.
    if (!fieldgroups.isEmpty() && fieldgroups != QLatin1String("COMPACT") &&
        fieldgroups != QLatin1String("PRODUCT") && fieldgroups != QLatin1String("ADDITIONAL_SELLER_DETAILS"))
        return BrowseError(400, "Bad Request", 11501, QStringLiteral("API_BROWSE"),
                           QStringLiteral("The 'fieldgroups' value(s) are invalid: ") + fieldgroups);

    const SimListing* l = nullptr;
    if (rest == QLatin1String("get_item_by_legacy_id")) {
        const QString number = QueryValue(request.query, QStringLiteral("legacy_item_id")).trimmed();
        l = number.isEmpty() ? nullptr : FindListing(number);
        // A listing of kind "invalid" is answered as if it did not exist.
        if (!l || l->kind == QLatin1String("invalid"))
            return BrowseError(400, "Bad Request", 11003, QStringLiteral("API_BROWSE"),
                               QStringLiteral("The specified legacy item ID was not found."), QString(),
                               {{QStringLiteral("legacyItemId"), number}});
    } else {
        const QString number = SimApi::NumberOfItemId(rest);
        l = number.isEmpty() ? nullptr : FindListing(number);
        if (!l || l->kind == QLatin1String("invalid"))
            return BrowseError(400, "Bad Request", 11001, QStringLiteral("API_BROWSE"),
                               QStringLiteral("The specified item ID was not found."), QString(),
                               {{QStringLiteral("itemId"), rest}});
    }
    // A listing marked unavailable to the API, or already bought, gives error 11004 whichever id
    // form was used.
    if (l->apiUnavailable || l->boughtNow)
        return BrowseError(400, "Bad Request", 11004, QStringLiteral("API_BROWSE"),
                           QStringLiteral("The item is not available for purchase. This can be for many reasons, "
                                          "such as when the listing is being updated by the seller. Wait a few "
                                          "minutes and try the call again."));
    // Without the marketplace header the name is empty, and MarketplaceCurrency then falls back to
    // USD.
    const QString marketplace = QString::fromLatin1(request.Header("X-EBAY-C-MARKETPLACE-ID"));
    return JsonAnswer(SimApi::ItemJson(*l, ContextLocked(), marketplace, fieldgroups == QLatin1String("COMPACT"),
                                       claimEnded));
}
