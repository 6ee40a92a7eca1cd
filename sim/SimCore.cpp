/*
 * Simulates eBay's web server in memory. Handle takes the mutex, stamps the request with the
 * simulated eBay time and passes it to Answer, which records it, may apply one scripted fault and
 * otherwise calls Route. Route serves scenario files first, then the update host, the home page,
 * API paths and finally ISAPI commands. Listings, users, sessions, bid keys, faults, queued
 * answers and the clock are shared state behind m_mutex; helpers that take no lock are called only
 * while Handle or a public method holds it. Load replaces this state from a scenario and drops
 * sessions, keys and API tokens.
 */
#include "SimCore.h"
#include "ApiAnswers.h"
#include "SimText.h"
#include "UpdateHost.h"

#include <QMutexLocker>
#include <QRandomGenerator>
#include <QUrl>

#include <algorithm>

namespace {

// '+' becomes a space before percent-decoding, so a plus sent as %2B survives: "a+b%2Bc" becomes
// "a b+c".
QString Decode(QByteArray raw)
{
    raw.replace('+', ' ');
    // The program encodes form values in its single-byte code page.
    return QString::fromLatin1(QByteArray::fromPercentEncoding(raw));
}

// Splits on '&' and skips empty parts. A part with no '=' becomes a name with an empty value, so
// "ViewItem&item=5" gives ("ViewItem","") and ("item","5"). Only the first '=' splits, so any
// later '=' stays in the value.
QList<QPair<QString, QString>> ParseQuery(const QString& query)
{
    QList<QPair<QString, QString>> out;
    for (const QString& part : query.split(QLatin1Char('&'), Qt::SkipEmptyParts)) {
        const qsizetype eq = part.indexOf(QLatin1Char('='));
        if (eq < 0)
            out.append({Decode(part.toLatin1()), QString()});
        else
            out.append({Decode(part.left(eq).toLatin1()), Decode(part.mid(eq + 1).toLatin1())});
    }
    return out;
}

// Names match case-insensitively and the first match wins. A missing name gives a null QString,
// which callers treat as empty.
QString Param(const QList<QPair<QString, QString>>& params, const char* name)
{
    for (const auto& p : params)
        if (p.first.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return p.second;
    return QString();
}

// Used where only the presence of a name matters, as with a bare "ssPageName" that has no '='.
bool HasParam(const QList<QPair<QString, QString>>& params, const char* name)
{
    for (const auto& p : params)
        if (p.first.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Trims the text and drops thousands separators before parsing with '.' as the decimal mark, so "
// 1,234.50 " is parsed as "1234.50". If Money::Parse gives nullopt, the bid paths answer
// amountProblem.
std::optional<Money> Amount(QString text)
{
    text = text.trimmed();
    text.remove(QLatin1Char(','));
    return Money::Parse(text, QStringLiteral("."));
}

// Returns the value of the first part that starts with "s=" after trimming, so "a=1; s=abc" gives
// "abc". A cookie named "ss" does not match. No s cookie gives an empty token, which FindSession
// treats as no session.
QByteArray TokenOf(const QByteArray& cookieHeader)
{
    for (const QByteArray& part : cookieHeader.split(';')) {
        const QByteArray t = part.trimmed();
        if (t.startsWith("s="))
            return t.mid(2);
    }
    return QByteArray();
}

// The body is converted with toLatin1 to match the declared ISO-8859-1 charset; characters outside
// Latin-1 become '?'.
SimResponse HtmlAnswer(const QString& page, int status = 200, const QByteArray& reason = "OK")
{
    SimResponse r;
    r.status = status;
    r.reason = reason;
    r.AddHeader("Content-Type", "text/html; charset=ISO-8859-1");
    r.body = page.toLatin1();
    return r;
}

// An empty first id never matches, so an empty stored id or an empty session user matches no one.
bool SameUser(const QString& a, const QString& b)
{
    return !a.isEmpty() && a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

SimCore::SimCore()
{
    // The clock base starts at the present Pacific time, and the timer measures the real time that
    // passes while the clock runs.
    m_clockBase = SimText::PacificNow();
    m_clockTimer.start();
}

void SimCore::SetBase(const QString& base)
{
    QMutexLocker lock(&m_mutex);
    m_base = base;
}

QString SimCore::Base() const
{
    QMutexLocker lock(&m_mutex);
    return m_base;
}

bool SimCore::Load(const QByteArray& json, QString* error)
{
    QMutexLocker lock(&m_mutex);
    SimScenario s;
    // Relative listing times are reckoned from the current simulated time when the scenario gives
    // no "now".
    if (!ParseScenario(json, NowLocked(), s, error))
        return false;
    // A given "now" resets the base and restarts the timer, so a running clock counts on from that
    // moment.
    if (s.now) {
        m_clockBase = *s.now;
        m_clockTimer.restart();
    }
    // The base is re-read before the flag changes, so switching the clock on or off keeps its
    // current reading instead of jumping.
    if (s.clockRunning) {
        m_clockBase = NowLocked();
        m_clockTimer.restart();
        m_clockRunning = *s.clockRunning;
    }
    m_listings = s.listings;
    m_users = s.users;
    m_faults = s.faults;
    m_timePage = s.timePage.value_or(SimTimePage());
    m_signInAnswers = s.signInAnswers;
    m_adultAnswers = s.adultLoginAnswers;
    m_files = s.files;
    m_update = s.update.value_or(SimUpdate());
    m_userLists = s.lists;
    // Sessions, bid keys and API tokens belong to the old state, so they are dropped, and the API
    // day and call count start afresh.
    m_sessions.clear();
    m_keys.clear();
    m_api = s.api.value_or(SimApiConfig());
    m_apiTokens.clear();
    m_apiDay = QDate();
    m_apiCalls = 0;
    return true;
}

DateTime SimCore::NowLocked() const
{
    // A stopped clock reads m_clockBase exactly. A running one adds the real milliseconds since
    // the timer last restarted: after SetNow(17:00:00) and 1.5 s of running, it reads 17:00:01.5.
    return m_clockRunning ? m_clockBase.AddMSecs(m_clockTimer.elapsed()) : m_clockBase;
}

DateTime SimCore::Now() const
{
    QMutexLocker lock(&m_mutex);
    return NowLocked();
}

void SimCore::SetNow(const DateTime& now)
{
    QMutexLocker lock(&m_mutex);
    m_clockBase = now;
    m_clockTimer.restart();
}

void SimCore::AdvanceSecs(qint64 secs)
{
    QMutexLocker lock(&m_mutex);
    // Moves only the base, so a running clock keeps its elapsed offset on top.
    m_clockBase = m_clockBase.AddSecs(secs);
}

void SimCore::SetClockRunning(bool running)
{
    QMutexLocker lock(&m_mutex);
    // Elapsed time is folded into the base before the timer restarts, so stopping freezes the
    // current reading and starting resumes from it.
    m_clockBase = NowLocked();
    m_clockTimer.restart();
    m_clockRunning = running;
}

bool SimCore::ClockRunning() const
{
    QMutexLocker lock(&m_mutex);
    return m_clockRunning;
}

SimPages::Context SimCore::ContextLocked() const
{
    return SimPages::Context{m_base, NowLocked()};
}

// Compares the trimmed item number exactly and case-sensitively. The pointer returned points into
// m_listings and is only usable while the mutex is held and the list is unchanged.
SimListing* SimCore::FindListing(const QString& item)
{
    const QString key = item.trimmed();
    for (SimListing& l : m_listings)
        if (l.item == key)
            return &l;
    return nullptr;
}

const SimUser* SimCore::FindUser(const QString& id) const
{
    for (const SimUser& u : m_users)
        if (SameUser(u.id, id))
            return &u;
    return nullptr;
}

// Fills defaults before storing. A currency that normalizes to empty becomes USD, a zero start
// time becomes seven days before the end, and a zero start price takes the price. A "fixed"
// listing gets bids -1 and, if it has none, a Buy It Now price equal to its price.
void SimCore::SetListing(const SimListing& listing)
{
    QMutexLocker lock(&m_mutex);
    SimListing l = listing;
    l.currency = SimText::NormalizeCurrency(l.currency);
    if (l.currency.isEmpty())
        l.currency = QStringLiteral("USD");
    if (l.starts.IsZero())
        l.starts = l.ends.AddDays(-7);
    if (l.startPrice.IsZero())
        l.startPrice = l.price;
    if (l.kind == QLatin1String("fixed")) {
        l.bids = -1;
        if (!l.buyItNow)
            l.buyItNow = l.price;
    }
    // Runs after the defaults, so a listing given a bid count but no rows is stored with history
    // rows that agree with that count.
    FillHistory(l, NowLocked());
    // An existing listing with the same item number is replaced in place, so it keeps its position
    // in Items().
    if (SimListing* existing = FindListing(l.item))
        *existing = l;
    else
        m_listings.append(l);
}

std::optional<SimListing> SimCore::Listing(const QString& item) const
{
    QMutexLocker lock(&m_mutex);
    for (const SimListing& l : m_listings)
        if (l.item == item.trimmed())
            return l;
    return std::nullopt;
}

QStringList SimCore::Items() const
{
    QMutexLocker lock(&m_mutex);
    QStringList out;
    for (const SimListing& l : m_listings)
        out << l.item;
    return out;
}

// Removes only the first listing whose item number equals the trimmed argument.
bool SimCore::RemoveListing(const QString& item)
{
    QMutexLocker lock(&m_mutex);
    for (qsizetype i = 0; i < m_listings.size(); ++i)
        if (m_listings[i].item == item.trimmed()) {
            m_listings.removeAt(i);
            return true;
        }
    return false;
}

void SimCore::SetUser(const SimUser& user)
{
    QMutexLocker lock(&m_mutex);
    // Users match case-insensitively, so setting "Alice" replaces "alice" rather than adding a
    // second user.
    for (SimUser& u : m_users)
        if (SameUser(u.id, user.id)) {
            u = user;
            return;
        }
    m_users.append(user);
}

void SimCore::AddFault(const SimFault& fault)
{
    QMutexLocker lock(&m_mutex);
    m_faults.append(fault);
}

void SimCore::ClearFaults()
{
    QMutexLocker lock(&m_mutex);
    m_faults.clear();
}

QList<SimFault> SimCore::Faults() const
{
    QMutexLocker lock(&m_mutex);
    return m_faults;
}

// SignInWelcome uses queued answers first-in first-out, before any password check. A count of zero
// or less queues nothing.
void SimCore::QueueSignInAnswer(const QString& answer, int count)
{
    QMutexLocker lock(&m_mutex);
    for (int i = 0; i < count; ++i)
        m_signInAnswers.append(answer);
}

void SimCore::QueueAdultLoginAnswer(const QString& answer, int count)
{
    QMutexLocker lock(&m_mutex);
    for (int i = 0; i < count; ++i)
        m_adultAnswers.append(answer);
}

// An unknown answer name is rejected before locking, and a missing listing also gives false.
// Confirmation answers go to confirmAnswers and request answers to requestAnswers; Confirmation or
// BidRequest uses each one once.
bool SimCore::QueueBidAnswer(const QString& item, bool confirmation, const QString& answer, int count)
{
    if (confirmation ? !SimPages::IsKnownConfirmAnswer(answer) : !SimPages::IsKnownRequestAnswer(answer))
        return false;
    QMutexLocker lock(&m_mutex);
    SimListing* l = FindListing(item);
    if (!l)
        return false;
    for (int i = 0; i < count; ++i)
        (confirmation ? l->confirmAnswers : l->requestAnswers).append(answer);
    return true;
}

void SimCore::SetTimePage(const SimTimePage& page)
{
    QMutexLocker lock(&m_mutex);
    m_timePage = page;
}

SimTimePage SimCore::TimePage() const
{
    QMutexLocker lock(&m_mutex);
    return m_timePage;
}

void SimCore::SetUpdate(const SimUpdate& update)
{
    QMutexLocker lock(&m_mutex);
    m_update = update;
}

SimUpdate SimCore::Update() const
{
    QMutexLocker lock(&m_mutex);
    return m_update;
}

void SimCore::SetFile(const QString& path, const SimFile& file)
{
    QMutexLocker lock(&m_mutex);
    m_files.insert(path, file);
}

SimCore::Session* SimCore::FindSession(const QByteArray& cookieHeader)
{
    const QByteArray token = TokenOf(cookieHeader);
    if (token.isEmpty())
        return nullptr;
    auto it = m_sessions.find(token);
    return it == m_sessions.end() ? nullptr : &it.value();
}

const SimCore::Session* SimCore::FindSession(const QByteArray& cookieHeader) const
{
    const QByteArray token = TokenOf(cookieHeader);
    if (token.isEmpty())
        return nullptr;
    auto it = m_sessions.constFind(token);
    return it == m_sessions.cend() ? nullptr : &it.value();
}

QString SimCore::SessionUser(const QByteArray& cookieHeader) const
{
    QMutexLocker lock(&m_mutex);
    const Session* s = FindSession(cookieHeader);
    return s && s->signedIn ? s->user : QString();
}

bool SimCore::SessionMature(const QByteArray& cookieHeader) const
{
    QMutexLocker lock(&m_mutex);
    const Session* s = FindSession(cookieHeader);
    return s && s->mature;
}

// Builds the token from 16-hex-digit chunks of random bits mixed with a rising counter, then cuts
// it to tokenLength: 12 characters for the sign-in form, 48 elsewhere. A new session is never
// mature.
QByteArray SimCore::NewSession(const QString& user, bool signedIn, int tokenLength)
{
    QByteArray token;
    while (token.size() < tokenLength) {
        const quint64 r = QRandomGenerator::global()->generate64() ^ ++m_tokenCounter;
        token += QByteArray::number(r, 16).rightJustified(16, '0');
    }
    token.truncate(tokenLength);
    m_sessions.insert(token, Session{user, signedIn, false});
    return token;
}

// Only the first fault whose path text occurs in the target, compared case-insensitively, fires. A
// positive count is used up one hit at a time and the fault is removed at zero. A negative count
// never runs out, and a zero count is skipped.
std::optional<SimFault> SimCore::TakeFault(const QString& target)
{
    for (qsizetype i = 0; i < m_faults.size(); ++i) {
        SimFault& f = m_faults[i];
        if (f.count == 0 || !target.contains(f.pathSubstring, Qt::CaseInsensitive))
            continue;
        const SimFault hit = f;
        if (f.count > 0 && --f.count == 0)
            m_faults.removeAt(i);
        return hit;
    }
    return std::nullopt;
}

SimResponse SimCore::Handle(SimRequest& request, bool record, bool faults)
{
    QMutexLocker lock(&m_mutex);
    // The time is fixed once per request, so every page built for it and its Date header show the
    // same moment.
    request.ebayTime = NowLocked();
    SimResponse r = Answer(request, record, faults);
    // Every answer carries the simulator's time, as eBay's servers give theirs.
    r.AddHeader("Date", SimText::HttpDate(SimText::UtcFromPacific(request.ebayTime)));
    return r;
}

SimResponse SimCore::Answer(SimRequest& request, bool record, bool faults)
{
    if (record) {
        // A long demo run keeps the newest requests only.
        if (m_requests.size() >= 100000)
            m_requests.removeFirst();
        m_requests.append(request);
    }
    // When faults is false, scripted faults are neither matched nor used up.
    const std::optional<SimFault> fault = faults ? TakeFault(request.target) : std::nullopt;
    if (!fault)
        return Route(request, false);

    SimResponse r;
    // Delay, Stall, Endless and Trickle return the normal page with a changed delivery. Every
    // other kind breaks out to the end, where the fault's delayMs is added.
    switch (fault->kind) {
    case SimFaultKind::Delay:
        r = Route(request, false);
        r.delayMs += fault->delayMs;
        return r;
    case SimFaultKind::Stall:
        r = Route(request, false);
        r.delivery = SimResponse::Delivery::Stall;
        r.stallMs = fault->delayMs;
        return r;
    case SimFaultKind::Endless:
        r = Route(request, false);
        r.delivery = SimResponse::Delivery::Endless;
        return r;
    case SimFaultKind::Trickle:
        r = Route(request, false);
        r.delivery = SimResponse::Delivery::Trickle;
        // stallMs is at least 1 even when the fault's delayMs is 0.
        r.stallMs = std::max(1, fault->delayMs);
        return r;
    case SimFaultKind::FalseEnded:
        r = Route(request, true);
        break;
    case SimFaultKind::EmptyBody:
        r = HtmlAnswer(QString());
        break;
    // Nothing is routed, so the request has no effect on listings or sessions.
    case SimFaultKind::Close:
        r.delivery = SimResponse::Delivery::Close;
        break;
    case SimFaultKind::CloseAfterActing:
        // Routing first lets a bid or sign-in take effect, then the page is thrown away, so the
        // client sees a closed connection after the server has acted.
        Route(request, false);
        r.delivery = SimResponse::Delivery::Close;
        break;
    case SimFaultKind::EmptyAfterActing:
        Route(request, false);
        r = HtmlAnswer(QString());
        break;
    case SimFaultKind::NotFound:
        r = HtmlAnswer(SimPages::NotFoundPage(), 404, "Not Found");
        break;
    case SimFaultKind::Firewall:
        r = HtmlAnswer(SimPages::FirewallPage(), 403, "Forbidden");
        break;
    case SimFaultKind::ServerError:
        if (SimApi::IsApiPath(request.path)) {
            r = JsonAnswer(SimApi::ErrorEnvelope(11000, QStringLiteral("API_BROWSE"), QStringLiteral("APPLICATION"),
                                                 QStringLiteral("There was a problem with an eBay internal system "
                                                                "or process. Contact eBay developer support for "
                                                                "assistance.")),
                           500, "Internal Server Error");
        } else {
            r = HtmlAnswer(SimPages::ServerErrorPage(), 500, "Internal Server Error");
        }
        break;
    case SimFaultKind::WrongPassword:
        r = HtmlAnswer(
            SimPages::SignInAnswerPage(QStringLiteral("wrongPassword"), QString(), ContextLocked()));
        break;
    case SimFaultKind::Redirect:
        // The status and reason come from the fault. No Location header is sent when the fault
        // gives no location.
        r = HtmlAnswer(SimPages::RedirectPage(fault->location), fault->statusCode, fault->reason);
        if (!fault->location.isEmpty())
            r.AddHeader("Location", fault->location.toLatin1());
        break;
    }
    r.delayMs += fault->delayMs;
    return r;
}

SimResponse SimCore::Route(const SimRequest& request, bool claimEnded)
{
    const SimPages::Context ctx = ContextLocked();
    // A scenario file at the exact path wins over every other route, "/" included.
    if (auto it = m_files.constFind(request.path); it != m_files.cend()) {
        SimResponse r;
        r.AddHeader("Content-Type", it->contentType);
        r.body = it->content;
        return r;
    }
    if (std::optional<SimResponse> r = UpdateHostAnswer(m_update, m_base, request.path))
        return *r;
    if (request.path == QLatin1String("/"))
        return HtmlAnswer(SimPages::HomePage(ctx));
    if (std::optional<SimResponse> r = ApiRoute(request, claimEnded))
        return *r;
    // Any path that does not end in "isapi.dll", compared case-insensitively, gets a 404 once the
    // other routes have passed.
    if (!request.path.endsWith(QLatin1String("isapi.dll"), Qt::CaseInsensitive))
        return HtmlAnswer(SimPages::NotFoundPage(), 404, "Not Found");

    const Params params = ParseQuery(request.query);
    QString command = Param(params, "MfcISAPICommand");
    // Without MfcISAPICommand, the first parameter's name is the command, so "?ViewItem&item=5" is
    // "viewitem". Commands are compared in lower case.
    if (command.isEmpty() && !params.isEmpty())
        command = params.first().first;
    command = command.toLower();
    const QString item = Param(params, "item").trimmed();

    if (command == QLatin1String("viewitem")) {
        const SimListing* l = FindListing(item);
        if (!l)
            return HtmlAnswer(SimPages::InvalidItemPage(false));
        // An adult listing needs a session marked mature; without one the adult login page is
        // served in place of the item.
        if (l->kind == QLatin1String("adult")) {
            const Session* s = FindSession(request.cookie);
            if (!s || !s->mature)
                return HtmlAnswer(SimPages::AdultLoginPage(ctx));
        }
        // A listing with the "firewall" page variant is always refused with 403.
        if (l->HasVariant(QStringLiteral("firewall")))
            return HtmlAnswer(SimPages::FirewallPage(), 403, "Forbidden");
        return HtmlAnswer(SimPages::ItemPage(*l, ctx, claimEnded));
    }
    if (command == QLatin1String("viewbids")) {
        const SimListing* l = FindListing(item);
        return HtmlAnswer(l ? SimPages::BidHistoryPage(*l, ctx) : SimPages::InvalidItemPage(false));
    }
    if (command == QLatin1String("viewbidsdutchhighbidder")) {
        const SimListing* l = FindListing(item);
        if (l && l->kind == QLatin1String("adult")) {
            const Session* s = FindSession(request.cookie);
            if (!s || !s->mature)
                return HtmlAnswer(SimPages::AdultLoginPage(ctx));
        }
        return HtmlAnswer(l ? SimPages::MultiWinnerPage(*l, ctx) : SimPages::InvalidItemPage(false));
    }
    if (command == QLatin1String("timeshow")) {
        SimResponse r = HtmlAnswer(
            SimPages::TimePage(ctx.now.AddSecs(m_timePage.offsetSecs), m_timePage.form, m_timePage.zone));
        // While more than one delay is queued, each time-page request takes the next one; the last
        // stays and repeats. [500, 0] gives 500 ms, then 0 ms for every later request.
        if (!m_timePage.delaysMs.isEmpty())
            r.delayMs = m_timePage.delaysMs.size() > 1 ? m_timePage.delaysMs.takeFirst()
                                                       : m_timePage.delaysMs.first();
        return r;
    }
    if (command == QLatin1String("signin")) {
        // ssPageName marks a sign-out: the session named by the cookie is dropped.
        if (HasParam(params, "ssPageName")) {
            if (const QByteArray token = TokenOf(request.cookie); !token.isEmpty())
                m_sessions.remove(token);
            return HtmlAnswer(SimPages::SignOutPage(ctx));
        }
        // Showing the form starts an anonymous session that is not signed in, with a 12-character
        // token.
        SimResponse r = HtmlAnswer(SimPages::SignInPage(ctx));
        r.AddHeader("Set-Cookie", "s=" + NewSession(QString(), false, 12) + "; path=/");
        return r;
    }
    if (command == QLatin1String("signinwelcome"))
        return SignInWelcome(request, params);
    if (command == QLatin1String("adultlogin"))
        return AdultLogin(request, params);
    if (command == QLatin1String("makebid")) {
        // A key parameter or mode=1 means the review page was submitted, so this is a
        // confirmation; otherwise it is a new bid request.
        if (HasParam(params, "key") || Param(params, "mode") == QLatin1String("1"))
            return Confirmation(request, params);
        return BidRequest(request, params);
    }
    if (command == QLatin1String("myebaylogin"))
        return HtmlAnswer(SimPages::SignInPage(ctx));
    // Remaining commands go to UserListPage; when it gives nullopt the answer is 404.
    if (const std::optional<QString> page = UserListPage(command, request, params))
        return HtmlAnswer(*page);
    return HtmlAnswer(SimPages::NotFoundPage(), 404, "Not Found");
}

SimResponse SimCore::SignInWelcome(const SimRequest& request, const Params& params)
{
    Q_UNUSED(request);
    const SimPages::Context ctx = ContextLocked();
    const QString userId = Param(params, "userid");
    const SimUser* u = FindUser(userId);
    QString answer;
    // Queued answers win over the password check, in the order they were queued.
    if (!m_signInAnswers.isEmpty())
        answer = m_signInAnswers.takeFirst();
    else
        answer = u && u->password == Param(params, "pass") ? QStringLiteral("welcome")
                                                           : QStringLiteral("inputError");

    // After a welcome, pNextPage=AdultLoginShow serves the adult login form in place of the
    // welcome page.
    const bool adultNext =
        Param(params, "pNextPage").compare(QLatin1String("AdultLoginShow"), Qt::CaseInsensitive) == 0;
    const bool welcome = answer == QLatin1String("welcome");
    SimResponse r =
        HtmlAnswer(welcome && adultNext ? SimPages::AdultLoginPage(ctx)
                                        : SimPages::SignInAnswerPage(answer, u ? u->id : userId, ctx));
    // Both welcome and tryAgain start a session, but only welcome marks it signed in, so a
    // tryAgain session cannot confirm bids.
    if (welcome || answer == QLatin1String("tryAgain")) {
        const QByteArray token = NewSession(u ? u->id : userId, welcome, 48);
        r.AddHeader("Set-Cookie", "s=" + token + "; path=/; domain=127.0.0.1");
        // A shorter session cookie after the real one: the client keeps the longest it has seen.
        if (welcome)
            r.AddHeader("Set-Cookie", "s=deleted; path=/");
        r.AddHeader("Set-Cookie", "nonsession=1; path=/");
    }
    return r;
}

SimResponse SimCore::AdultLogin(const SimRequest& request, const Params& params)
{
    const SimPages::Context ctx = ContextLocked();
    const QString userId = Param(params, "userid");
    const SimUser* u = FindUser(userId);
    QString answer;
    // A queued answer comes first. Otherwise a known user whose "password" field matches (not
    // "pass" as on sign-in) gets authorized or refused by their adult flag, and anything else gets
    // askAgain.
    if (!m_adultAnswers.isEmpty())
        answer = m_adultAnswers.takeFirst();
    else if (u && u->password == Param(params, "password"))
        answer = u->adult ? QStringLiteral("authorized") : QStringLiteral("refused");
    else
        answer = QStringLiteral("askAgain");

    SimResponse r = HtmlAnswer(SimPages::AdultLoginAnswerPage(answer, ctx));
    // Authorization upgrades the caller's existing session in place. Without one, a new signed-in,
    // mature session is issued by cookie.
    if (answer == QLatin1String("authorized")) {
        const QString id = u ? u->id : userId;
        if (Session* s = FindSession(request.cookie)) {
            s->user = id;
            s->signedIn = true;
            s->mature = true;
        } else {
            const QByteArray token = NewSession(id, true, 48);
            m_sessions[token].mature = true;
            r.AddHeader("Set-Cookie", "s=" + token + "; path=/; domain=127.0.0.1");
        }
    }
    return r;
}

// The answer is chosen in this order: a queued request answer, a missing or "invalid" listing, an
// ended listing (endedBuyItNow if bought now), a blocked signed-in bidder, an unreadable or
// below-minimum amount, and otherwise review. The quantity is at least 1, so a missing or "0"
// quant gives 1.
SimResponse SimCore::BidRequest(const SimRequest& request, const Params& params)
{
    const SimPages::Context ctx = ContextLocked();
    SimListing* l = FindListing(Param(params, "item"));
    const std::optional<Money> maxBid = Amount(Param(params, "maxbid"));
    const int quantity = qMax(1, Param(params, "quant").toInt());
    QString answer;
    if (l && !l->requestAnswers.isEmpty()) {
        answer = l->requestAnswers.takeFirst();
    } else if (!l || l->kind == QLatin1String("invalid")) {
        answer = QStringLiteral("invalidItem");
    } else if (l->IsEnded(ctx.now)) {
        answer = l->boughtNow ? QStringLiteral("endedBuyItNow") : QStringLiteral("ended");
    } else {
        const Session* s = FindSession(request.cookie);
        if (s && s->signedIn && l->blockedBidders.contains(s->user, Qt::CaseInsensitive))
            answer = QStringLiteral("blocked");
        else if (!maxBid || *maxBid < SimPages::MinimumBid(*l))
            answer = QStringLiteral("amountProblem");
        else
            answer = QStringLiteral("review");
    }
    QString key;
    // A review answer other than reviewNoKey gets a key made from random bits and the counter. The
    // key is stored with the item, maximum and quantity, and Confirmation later requires it to
    // name the same item.
    if (answer.startsWith(QLatin1String("review")) && answer != QLatin1String("reviewNoKey")) {
        const QByteArray raw = QByteArray::number(QRandomGenerator::global()->generate64(), 16) +
                               QByteArray::number(++m_tokenCounter, 16);
        key = QString::fromLatin1(raw);
        m_keys.insert(key, BidKey{l ? l->item : QString(), maxBid.value_or(Money()), quantity});
    }
    return HtmlAnswer(SimPages::BidRequestPage(answer, l, key, maxBid.value_or(Money()), quantity, ctx));
}

SimResponse SimCore::Confirmation(const SimRequest& request, const Params& params)
{
    const SimPages::Context ctx = ContextLocked();
    SimListing* l = FindListing(Param(params, "item"));
    const std::optional<Money> maxBid = Amount(Param(params, "maxbid"));
    const QString userId = Param(params, "user");
    // The first failing check decides the answer: queued answer, unknown user, wrong password,
    // unconfirmed user, session not signed in as that user, unknown key or key for another item,
    // blocked bidder, ended listing, then amount below minimum. Only after all pass does ApplyBid
    // change the listing.
    QString answer;
    if (l && !l->confirmAnswers.isEmpty()) {
        answer = l->confirmAnswers.takeFirst();
    } else {
        const SimUser* u = FindUser(userId);
        const Session* s = FindSession(request.cookie);
        const QString key = Param(params, "key").trimmed();
        if (!u)
            answer = QStringLiteral("badUser");
        else if (u->password != Param(params, "pass"))
            answer = QStringLiteral("badPassword");
        else if (!u->confirmed)
            answer = QStringLiteral("notConfirmed");
        else if (!s || !s->signedIn || !SameUser(s->user, u->id))
            answer = QStringLiteral("signInPage");
        else if (!l || !m_keys.contains(key) || m_keys.value(key).item != l->item)
            answer = QStringLiteral("unknownError");
        else if (l->blockedBidders.contains(u->id, Qt::CaseInsensitive))
            answer = QStringLiteral("blocked");
        else if (l->IsEnded(ctx.now))
            answer = QStringLiteral("closed");
        else if (!maxBid || *maxBid < SimPages::MinimumBid(*l))
            answer = QStringLiteral("amountProblem");
        else
            answer = ApplyBid(*l, u->id, *maxBid);
    }
    return HtmlAnswer(SimPages::ConfirmPage(answer, l, userId, maxBid.value_or(Money()), ctx));
}

QString SimCore::ApplyBid(SimListing& l, const QString& user, const Money& maxBid)
{
    // eBay's proxy bidding: the price rises one increment above the second-highest maximum, never above the
    // highest; a reserve lifts the price to the reserve once a maximum reaches it.
    const bool hadBids = l.bids > 0 && !l.highBidder.isEmpty();
    QString answer = QStringLiteral("high");
    // On the first bid the price is the start price, or the bidder's own maximum when the start
    // price is zero.
    if (!hadBids) {
        l.price = l.startPrice.IsZero() ? maxBid : l.startPrice;
        l.highBidder = user;
        l.highBidderMax = maxBid;
    } else if (SameUser(l.highBidder, user)) {
        l.highBidderMax = qMax(maxBid, l.highBidderMax.value_or(l.price));
    } else {
        const Money highMax = l.highBidderMax.value_or(l.price);
        // Ties go to the earlier bidder, since an equal maximum is outbid. With a high maximum of
        // 10.00, a new 12.00 sets the price to min(12.00, 10.00 plus the increment at 10.00). A
        // new 8.00 sets it to min(10.00, 8.00 plus the increment at 8.00) and answers outbid.
        if (maxBid > highMax) {
            l.price = qMin(maxBid, highMax + SimText::BidIncrement(highMax));
            l.highBidder = user;
            l.highBidderMax = maxBid;
        } else {
            l.price = qMin(highMax, maxBid + SimText::BidIncrement(maxBid));
            answer = QStringLiteral("outbid");
        }
    }
    // qMax turns a fixed listing's -1 into 0 first, so its first bid counts as 1.
    l.bids = qMax(0, l.bids) + 1;
    // With a reserve of 20.00 and a top maximum of 25.00, a price of 12.00 is lifted to 20.00.
    // With a top of 15.00, a leading bidder gets reserveNotMet.
    if (!l.reserve.IsZero()) {
        const Money top = l.highBidderMax.value_or(l.price);
        if (top >= l.reserve)
            l.price = qMax(l.price, l.reserve);
        else if (answer != QLatin1String("outbid"))
            answer = QStringLiteral("reserveNotMet");
    }
    // Any reserveMet value given with the listing is cleared after a bid.
    l.reserveMet.reset();
    // Every bid that gets here, outbid ones included, adds a history row at the simulated time.
    l.history.append(SimBid{user, maxBid, NowLocked()});
    if (l.kind == QLatin1String("multi") && answer != QLatin1String("outbid")) {
        // Several winners: the bidder joins the list at their own maximum.
        l.winners.append(SimWinner{user, 1, maxBid});
    }
    return answer;
}

// Returns a copy taken under the lock, so the caller can read it while requests keep arriving.
QList<SimRequest> SimCore::Requests() const
{
    QMutexLocker lock(&m_mutex);
    return m_requests;
}

void SimCore::ClearRequests()
{
    QMutexLocker lock(&m_mutex);
    m_requests.clear();
}

void SimCore::SetRequestLogger(std::function<void(const SimRequest&)> logger)
{
    QMutexLocker lock(&m_mutex);
    m_logger = std::move(logger);
}

std::function<void(const SimRequest&)> SimCore::RequestLogger() const
{
    QMutexLocker lock(&m_mutex);
    return m_logger;
}
