/*
 * Calls eBay's REST APIs through a replaceable ApiHttp. TheApiHttp returns the installed test
 * double, or the shared transport when none is set. ApplicationToken is a mutex-guarded singleton
 * that caches one client-credentials token, keyed by a hash of the keys and token address. It
 * renews the token before its lifetime ends and repeats a stored failure for a quiet period
 * instead of calling again. BrowseGet gets a token, sends the GET and sorts the reply into a
 * BrowseResult. A 401 makes it drop that token and try once more with a new one.
 */
#include "ApiClient.h"

#include "ApiQuota.h"
#include "HttpTransport.h"
#include "Sites.h"
#include "core/Clock.h"
#include "core/Log.h"
#include "core/Settings.h"
#include "core/Text.h"
#include "timekeeping/TimeZone.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QUrl>

#include <algorithm>

using namespace Qt::StringLiterals;
using namespace ApiText;

namespace {

// This scope is sent percent-encoded in the token request body.
constexpr char kApiScope[] = "https://api.ebay.com/oauth/api_scope";
// Renewed this long before it ends (at most half its life).
constexpr qint64 kRenewMarginSecs = 300;
// After a failure the token service is left alone for a while: a refused key for ten minutes, a line
// failure for half a minute, anything else for a minute.
constexpr qint64 kQuietAfterRefusalSecs = 600;
// Counted from the moment the failed request was sent.
constexpr qint64 kQuietAfterLineFailureSecs = 30;
constexpr qint64 kQuietAfterOtherSecs = 60;

class TransportApiHttp : public ApiHttp
{
public:
    HttpCallReply Send(const HttpCall& call) override { return Transport().Call(call); }
};

// Null means the real transport is used.
ApiHttp* g_http = nullptr;

QString TokenContext()
{
    return Str(kTokenContext);
}

} // namespace

ApiHttp& TheApiHttp()
{
    // Function-local static, built on first use.
    static TransportApiHttp transport;
    return g_http ? *g_http : transport;
}

void SetApiHttp(ApiHttp* http)
{
    g_http = http;
}

std::optional<ApiError> ReadApiError(const QByteArray& body)
{
    // A body that is not JSON, or has no "errors" array, yields an undefined value here and so
    // nullopt. Only the first error in the array is read.
    const QJsonValue first = QJsonDocument::fromJson(body).object().value(u"errors"_s).toArray().at(0);
    if (!first.isObject())
        return std::nullopt;
    const QJsonObject o = first.toObject();
    ApiError e;
    e.errorId = o.value(u"errorId"_s).toInt();
    e.domain = o.value(u"domain"_s).toString();
    e.category = o.value(u"category"_s).toString();
    e.message = o.value(u"message"_s).toString();
    e.longMessage = o.value(u"longMessage"_s).toString();
    return e;
}

ApiKeys CurrentApiKeys()
{
    const Settings& settings = CurrentSettings();
    // Each environment variable replaces its setting on its own. A variable that is set but empty
    // still replaces the setting, and so leads to the no-keys failure.
    ApiKeys keys{settings.ApiClientID.trimmed(), settings.ApiClientSecret.trimmed()};
    if (qEnvironmentVariableIsSet("MORVASK_EBAY_CLIENT_ID"))
        keys.clientId = qEnvironmentVariable("MORVASK_EBAY_CLIENT_ID").trimmed();
    if (qEnvironmentVariableIsSet("MORVASK_EBAY_CLIENT_SECRET"))
        keys.clientSecret = qEnvironmentVariable("MORVASK_EBAY_CLIENT_SECRET").trimmed();
    return keys;
}

// ---------------------------------------------------------------------------------------------------------

ApplicationToken& ApplicationToken::Current()
{
    static ApplicationToken token;
    return token;
}

QString ApplicationToken::Get(QString* reason, bool* keys)
{
    // The lock is held through the network request, so concurrent callers wait and then share one
    // token rather than each asking for its own.
    QMutexLocker lock(&m_mutex);
    const ApiKeys apiKeys = CurrentApiKeys();
    const QString& id = apiKeys.clientId;
    const QString& secret = apiKeys.clientSecret;
    const QString url = ApiTokenUrl();
    const auto fail = [&](const QString& why, bool keysFailed) {
        if (reason)
            *reason = why;
        if (keys)
            *keys = keysFailed;
        return QString();
    };
    // Missing keys fail at once, without a request and without starting a quiet period.
    if (id.isEmpty() || secret.isEmpty())
        return fail(Str(kNoKeys), true);

    // Only a hash of the id, secret and address is kept. A change in any of them drops the cached
    // token and the quiet period, so new keys are tried at once.
    const QByteArray holder =
        QCryptographicHash::hash((id + u'\n' + secret + u'\n' + url).toUtf8(), QCryptographicHash::Sha256);
    if (holder != m_for) {
        m_for = holder;
        m_token.clear();
        m_quietUntil.reset();
    }
    const DateTime now = LocalNow();
    if (!m_token.isEmpty() && now < m_renewAt)
        return m_token;
    // During a quiet period the stored reason and key flag are returned without contacting eBay.
    if (m_quietUntil && now < *m_quietUntil)
        return fail(m_failure, m_keysFailed);

    HttpCall call;
    call.verb = "POST";
    call.url = url;
    call.headers = {{"Authorization", "Basic " + (id + u':' + secret).toUtf8().toBase64()},
                    {"Content-Type", "application/x-www-form-urlencoded"},
                    {"Accept", "application/json"}};
    call.body = "grant_type=client_credentials&scope=" + QUrl::toPercentEncoding(QString::fromLatin1(kApiScope));
    // Counts every request sent, whatever its outcome.
    ++m_requested;
    const HttpCallReply r = TheApiHttp().Send(call);
    // Cleared before the reply is judged, so a failed renewal leaves no stale token behind.
    m_token.clear();
    const auto quiet = [&](qint64 secs, const QString& why, bool keysFailed) {
        m_failure = why;
        m_keysFailed = keysFailed;
        m_quietUntil = now.AddSecs(secs);
        LogIt(TokenContext(), why);
        return fail(why, keysFailed);
    };
    if (!r.answered)
        return quiet(kQuietAfterLineFailureSecs, Fill(kTokenUnreachable, {{u"reason"_s, r.reason}}), false);
    const QJsonObject o = QJsonDocument::fromJson(r.body).object();
    const QString token = o.value(u"access_token"_s).toString();
    const qint64 lifetime = o.value(u"expires_in"_s).toInteger();
    // A token is accepted only from a 200 reply that has a non-empty token and a positive
    // lifetime.
    if (r.status == 200 && !token.isEmpty() && lifetime > 0) {
        m_token = token;
        // Renewal comes before expiry by 300 seconds, or by half the lifetime if that is shorter.
        // For example, expires_in 7200 renews after 6900 s, and expires_in 400 renews after 400 −
        // min(300, 200) = 200 s.
        m_renewAt = now.AddSecs(lifetime - std::min(kRenewMarginSecs, lifetime / 2));
        m_quietUntil.reset();
        LogIt(TokenContext(), Fill(kTokenObtained, {{u"secs"_s, QString::number(lifetime)}}));
        return m_token;
    }
    const QString error = o.value(u"error"_s).toString();
    // Only 400 or 401 carrying an "error" field count as refused keys. Other statuses, or those
    // two without the field, take the one-minute quiet period with keys not blamed.
    if ((r.status == 400 || r.status == 401) && !error.isEmpty())
        return quiet(kQuietAfterRefusalSecs, Fill(kKeysRefused, {{u"error"_s, error}}), true);
    return quiet(kQuietAfterOtherSecs, Fill(kTokenUnusable, {{u"status"_s, QString::number(r.status)}}), false);
}

void ApplicationToken::Refused(const QString& token)
{
    QMutexLocker lock(&m_mutex);
    // Compares against the held token, so a stale caller cannot discard a newer token that another
    // caller already fetched.
    if (m_token == token)
        m_token.clear();
}

void ApplicationToken::Reset()
{
    QMutexLocker lock(&m_mutex);
    m_token.clear();
    // Clearing the hash makes the next Get treat the keys as new. The request count is kept.
    m_for.clear();
    m_quietUntil.reset();
    m_failure.clear();
    m_keysFailed = false;
}

int ApplicationToken::Requested() const
{
    QMutexLocker lock(&m_mutex);
    return m_requested;
}

// ---------------------------------------------------------------------------------------------------------

BrowseResult BrowseGet(const QString& url, const QString& marketplaceId, const QString& language)
{
    const QString context = Str(kBrowseContext);
    BrowseResult result;
    const auto failed = [&](const QString& why) {
        result.kind = BrowseResult::Kind::Failed;
        result.reason = why;
        return result;
    };
    ApplicationToken& tokens = ApplicationToken::Current();
    // The loop makes at most two attempts: the second runs only after a 401, once Refused has
    // cleared that token so Get fetches a new one.
    for (int attempt = 0; attempt < 2; ++attempt) {
        QString why;
        bool keys = false;
        const QString token = tokens.Get(&why, &keys);
        if (token.isEmpty()) {
            // The key flag from Get becomes userMustAct, so missing or refused keys reach the
            // user.
            result.userMustAct = keys;
            return failed(why);
        }
        HttpCall call;
        call.url = url;
        call.headers = {{"Authorization", "Bearer " + token.toUtf8()},
                        {"X-EBAY-C-MARKETPLACE-ID", marketplaceId.toLatin1()},
                        {"Accept", "application/json"}};
        if (!language.isEmpty())
            call.headers.append({"Accept-Language", language.toLatin1()});
        const HttpCallReply r = TheApiHttp().Send(call);
        // A call that got no answer returns before ApiQuota::Counted, so it does not count against
        // the day's calls.
        if (!r.answered)
            return failed(Fill(kUnreachable, {{u"reason"_s, r.reason}}));
        ApiQuota::Counted();
        // eBay's Date header gives the time callers use as eBay's current time.
        result.ebayNow = EbayTimeFromUtcText(QString::fromLatin1(r.Header("Date")));
        const QString status = QString::number(r.status);
        if (r.status == 401) {
            tokens.Refused(token);
            if (attempt > 0)
                return failed(Str(kTokenRefusedAgain));
            LogIt(context, Str(kTokenRefused));
            continue;
        }
        const std::optional<ApiError> error = ReadApiError(r.body);
        // 429 tells the quota the day is spent. eBay's message is shown if the body has one,
        // otherwise the bare status.
        if (r.status == 429) {
            ApiQuota::Refused();
            result.userMustAct = true;
            return failed(Fill(kTooMany, {{u"message"_s, error ? error->message : status}}));
        }
        if (r.status == 200) {
            // A 200 reply is an item only if its body is non-empty and a JSON object.
            if (r.body.trimmed().isEmpty())
                return failed(Fill(kEmptyAnswer, {{u"status"_s, status}}));
            const QJsonDocument doc = QJsonDocument::fromJson(r.body);
            if (!doc.isObject())
                return failed(Fill(kNotJson, {{u"status"_s, status}}));
            result.kind = BrowseResult::Kind::Item;
            result.item = doc.object();
            return result;
        }
        if (error) {
            result.errorId = error->errorId;
            // Error ids 11001 and 11003 mean no such listing, and 11004 means the item is
            // unavailable. These are results, not failures. Any other error id fails with the
            // status and eBay's message.
            if (error->errorId == 11001 || error->errorId == 11003) {
                result.kind = BrowseResult::Kind::NotFound;
                result.reason = QString::number(error->errorId) + u' ' + error->message;
                return result;
            }
            if (error->errorId == 11004) {
                result.kind = BrowseResult::Kind::Unavailable;
                result.reason = QString::number(error->errorId) + u' ' + error->message;
                return result;
            }
            return failed(Fill(kApiError, {{u"status"_s, status},
                                           {u"error"_s, QString::number(error->errorId) + u' ' + error->message}}));
        }
        // Non-200 with no error envelope: the reason tells an empty body from one that is not
        // JSON.
        return failed(r.body.trimmed().isEmpty() ? Fill(kEmptyAnswer, {{u"status"_s, status}})
                                                 : Fill(kNotJson, {{u"status"_s, status}}));
    }
    return failed(Str(kTokenRefusedAgain));
}
