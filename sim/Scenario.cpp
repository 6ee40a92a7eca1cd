/*
 * Turns a JSON scenario document into a SimScenario: users, listings, injected faults, a time
 * page, served files, an update package, API settings and user lists. ParseScenario walks the root
 * object in a fixed order and hands each listing to ReadListing, which fills defaults, checks
 * kind, currency and answer names, and lets FillHistory generate a bid history. One Reader carries
 * the first error message through all steps; any failure returns false at once, and out is
 * assigned only after every step succeeds. FaultKindFromName and FaultKindName map fault names to
 * the enum and back.
 */
#include "Scenario.h"
#include "SimPages.h"
#include "SimText.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Keeps only the first error: later failures still return false but never overwrite it, so the
// message names the earliest problem.
struct Reader
{
    QString error;

    bool Fail(const QString& where, const QString& what)
    {
        if (error.isEmpty())
            error = where + QStringLiteral(": ") + what;
        return false;
    }

    // Numbers are taken as they are; strings are trimmed and stripped of commas, so "1,250.00"
    // parses as 1250.00 with a dot separator. An empty string returns no value without recording
    // an error, while any other type or unparsable text records one.
    std::optional<Money> ReadMoney(const QJsonValue& v, const QString& where)
    {
        if (v.isDouble())
            return Money::FromDouble(v.toDouble());
        if (v.isString()) {
            QString t = v.toString().trimmed();
            t.remove(QLatin1Char(','));
            if (t.isEmpty())
                return std::nullopt;
            if (auto m = Money::Parse(t, QStringLiteral(".")))
                return m;
        }
        Fail(where, QStringLiteral("not an amount"));
        return std::nullopt;
    }

    // A non-string value becomes an empty string and so fails here with the format message.
    std::optional<DateTime> ReadTime(const QJsonValue& v, const QString& where)
    {
        if (auto t = DateTime::FromText(v.toString()))
            return t;
        Fail(where, QStringLiteral("not a date-time \"yyyy-mm-dd hh:mm:ss\""));
        return std::nullopt;
    }

    // Accepts an array or one string split on commas and whitespace, e.g. "a, b c" gives a, b, c.
    // Empty entries are dropped and other types give an empty list.
    QStringList ReadList(const QJsonValue& v)
    {
        QStringList out;
        if (v.isArray()) {
            for (const QJsonValue& e : v.toArray())
                out << e.toString().trimmed();
        } else if (v.isString()) {
            for (const QString& s :
                 v.toString().split(QRegularExpression(QStringLiteral("[,\\s]+")), Qt::SkipEmptyParts))
                out << s;
        }
        out.removeAll(QString());
        return out;
    }
};

bool ReadListing(Reader& r, const QJsonObject& o, const DateTime& now, SimListing& l)
{
    // where uses the raw string for messages, while l.item also accepts a numeric item through
    // toVariant.
    const QString where = QStringLiteral("listing ") + o.value(QStringLiteral("item")).toString();
    l.item = o.value(QStringLiteral("item")).toVariant().toString().trimmed();
    if (l.item.isEmpty())
        return r.Fail(QStringLiteral("listing"), QStringLiteral("\"item\" missing"));
    l.title = o.value(QStringLiteral("title")).toString(QStringLiteral("Item ") + l.item);
    l.seller = o.value(QStringLiteral("seller")).toString(QStringLiteral("seller"));
    l.kind = o.value(QStringLiteral("kind")).toString(QStringLiteral("auction")).trimmed().toLower();
    static const QStringList kinds = {QStringLiteral("auction"), QStringLiteral("fixed"),
                                      QStringLiteral("multi"),   QStringLiteral("motors"),
                                      QStringLiteral("adult"),   QStringLiteral("private"),
                                      QStringLiteral("invalid")};
    // kind is trimmed and lowercased first, so "Fixed " is accepted as fixed.
    if (!kinds.contains(l.kind))
        return r.Fail(where, QStringLiteral("unknown kind \"") + l.kind + QLatin1Char('"'));
    // An empty result from NormalizeCurrency counts as unknown and aborts the listing.
    l.currency = SimText::NormalizeCurrency(o.value(QStringLiteral("currency")).toString());
    if (l.currency.isEmpty())
        return r.Fail(where, QStringLiteral("unknown currency \"") +
                                 o.value(QStringLiteral("currency")).toString() + QLatin1Char('"'));

    // Missing or null keys leave the field at its default. Success is judged from r.error rather
    // than the parse result, so an empty string leaves the target unchanged and still succeeds.
    auto money = [&](const char* key, Money& target) {
        const QJsonValue v = o.value(QLatin1String(key));
        if (v.isUndefined() || v.isNull())
            return true;
        const auto m = r.ReadMoney(v, where + QStringLiteral(" ") + QLatin1String(key));
        if (m)
            target = *m;
        return r.error.isEmpty();
    };
    // Like money but for optional fields: blank strings are skipped as well, and a successful
    // parse assigns the value.
    auto optMoney = [&](const char* key, std::optional<Money>& target) {
        const QJsonValue v = o.value(QLatin1String(key));
        if (v.isUndefined() || v.isNull() || (v.isString() && v.toString().trimmed().isEmpty()))
            return true;
        target = r.ReadMoney(v, where + QStringLiteral(" ") + QLatin1String(key));
        return r.error.isEmpty();
    };
    if (!money("price", l.price) || !money("startPrice", l.startPrice) || !money("reserve", l.reserve) ||
        !optMoney("buyItNow", l.buyItNow) || !optMoney("usdPrice", l.usdPrice) ||
        !optMoney("minimumBid", l.minimumBid) || !optMoney("highBidderMax", l.highBidderMax))
        return false;
    // A missing or zero startPrice becomes price, so pages see a zero start price only when price
    // is zero too.
    if (l.startPrice.IsZero())
        l.startPrice = l.price;
    // Fixed listings always carry a Buy It Now amount, defaulting to price.
    if (l.kind == QLatin1String("fixed") && !l.buyItNow)
        l.buyItNow = l.price;

    // Fixed listings are forced to bids -1 whatever the JSON says; the pages then treat them as
    // having no bids and count winners instead.
    l.bids = o.value(QStringLiteral("bids")).toInt(l.kind == QLatin1String("fixed") ? -1 : 0);
    if (l.kind == QLatin1String("fixed"))
        l.bids = -1;
    l.highBidder = o.value(QStringLiteral("highBidder")).toString();
    l.quantity = o.value(QStringLiteral("quantity")).toInt(1);
    // reserveMet stays unset when absent, letting ReserveText work it out from price, reserve and
    // bids.
    if (o.contains(QStringLiteral("reserveMet")))
        l.reserveMet = o.value(QStringLiteral("reserveMet")).toBool();

    if (o.contains(QStringLiteral("ends"))) {
        const auto t = r.ReadTime(o.value(QStringLiteral("ends")), where + QStringLiteral(" ends"));
        if (!t)
            return false;
        l.ends = *t;
    } else {
        // Without ends, the end is now plus endsInSecs, default 3 * 86400 = 259200 seconds, three
        // days.
        l.ends = now.AddSecs(o.value(QStringLiteral("endsInSecs")).toInteger(3 * 86400));
    }
    if (o.contains(QStringLiteral("starts"))) {
        const auto t = r.ReadTime(o.value(QStringLiteral("starts")), where + QStringLiteral(" starts"));
        if (!t)
            return false;
        l.starts = *t;
    } else {
        // Without starts, the start is seven days before the end, so it follows a relative or
        // absolute end alike.
        l.starts = l.ends.AddDays(-7);
    }

    l.endedWording = o.value(QStringLiteral("endedWording")).toString();
    // pageVariant and pageVariants are concatenated, so tags may come from either key or both.
    l.variants = r.ReadList(o.value(QStringLiteral("pageVariant")));
    l.variants += r.ReadList(o.value(QStringLiteral("pageVariants")));
    l.description = o.value(QStringLiteral("description")).toString();
    l.sold = o.value(QStringLiteral("sold")).toInt(0);
    l.boughtNow = o.value(QStringLiteral("boughtNow")).toBool(false);
    l.blockedBidders = r.ReadList(o.value(QStringLiteral("blockedBidders")));
    l.sellerFeedback = o.value(QStringLiteral("sellerFeedback")).toInt(120);
    l.apiUnavailable = o.value(QStringLiteral("apiUnavailable")).toBool(false);
    l.requestAnswers = r.ReadList(o.value(QStringLiteral("bidRequestAnswers")));
    l.confirmAnswers = r.ReadList(o.value(QStringLiteral("confirmAnswers")));
    // Answer names are checked against the names SimPages knows, so a misspelt answer fails the
    // whole scenario instead of being ignored.
    for (const QString& a : l.requestAnswers)
        if (!SimPages::IsKnownRequestAnswer(a))
            return r.Fail(where, QStringLiteral("unknown bid request answer \"") + a + QLatin1Char('"'));
    for (const QString& a : l.confirmAnswers)
        if (!SimPages::IsKnownConfirmAnswer(a))
            return r.Fail(where, QStringLiteral("unknown confirmation answer \"") + a + QLatin1Char('"'));

    for (const QJsonValue& wv : o.value(QStringLiteral("winners")).toArray()) {
        const QJsonObject w = wv.toObject();
        SimWinner winner;
        winner.id = w.value(QStringLiteral("id")).toString();
        winner.quantity = w.value(QStringLiteral("quantity")).toInt(1);
        // A winner without bid pays the listing price; a bid that fails to parse aborts the
        // listing.
        winner.bid = l.price;
        if (w.contains(QStringLiteral("bid"))) {
            const auto m = r.ReadMoney(w.value(QStringLiteral("bid")), where + QStringLiteral(" winner bid"));
            if (!m)
                return false;
            winner.bid = *m;
        }
        l.winners.append(winner);
    }
    for (const QJsonValue& hv : o.value(QStringLiteral("history")).toArray()) {
        const QJsonObject h = hv.toObject();
        SimBid bid;
        bid.user = h.value(QStringLiteral("user")).toString();
        // Both fields are read before the check, so the Reader records whichever fails first;
        // either failure aborts.
        const auto m =
            r.ReadMoney(h.value(QStringLiteral("amount")), where + QStringLiteral(" history amount"));
        const auto t = r.ReadTime(h.value(QStringLiteral("time")), where + QStringLiteral(" history time"));
        if (!m || !t)
            return false;
        bid.amount = *m;
        bid.time = *t;
        l.history.append(bid);
    }
    // Runs after explicit history has been read, so it generates entries only when none were
    // given.
    FillHistory(l, now);
    return true;
}

} // namespace

// Generates one entry per bid when history is empty and bids is positive. Amounts rise linearly
// from startPrice to price, rounded to 2 places: startPrice 10.00, price 16.00, bids 3 gives
// 10.00, 13.00, 16.00. Times step by 600 seconds, the last one 600 seconds before the earlier of
// now and ends, and none before starts. The last bid goes to highBidder when named, the others to
// bidder1, bidder2 and so on.
void FillHistory(SimListing& l, const DateTime& now)
{
    if (!l.history.isEmpty() || l.bids <= 0)
        return;
    const DateTime last = qMin(now, l.ends);
    for (int i = 0; i < l.bids; ++i) {
        SimBid b;
        const bool top = i == l.bids - 1;
        b.user = top && !l.highBidder.isEmpty() ? l.highBidder : QStringLiteral("bidder%1").arg(i + 1);
        // Amounts climb from the start price to the current price.
        const int64_t span = (l.price - l.startPrice).Raw();
        // With one bid the whole span is added, so that bid equals price; the divisor bids - 1 is
        // used only when it is at least 1.
        b.amount =
            Money::FromRaw(l.startPrice.Raw() + (l.bids > 1 ? span * i / (l.bids - 1) : span)).Rounded(2);
        b.time = qMax(l.starts, last.AddSecs(-int64_t(l.bids - i) * 600));
        l.history.append(b);
    }
}

// Matching ignores case and surrounding spaces; notfound and servererror also accept 404 and 500.
std::optional<SimFaultKind> FaultKindFromName(const QString& name)
{
    const QString n = name.trimmed().toLower();
    if (n == QLatin1String("delay"))
        return SimFaultKind::Delay;
    if (n == QLatin1String("stall"))
        return SimFaultKind::Stall;
    if (n == QLatin1String("empty"))
        return SimFaultKind::EmptyBody;
    if (n == QLatin1String("close"))
        return SimFaultKind::Close;
    if (n == QLatin1String("notfound") || n == QLatin1String("404"))
        return SimFaultKind::NotFound;
    if (n == QLatin1String("firewall"))
        return SimFaultKind::Firewall;
    if (n == QLatin1String("servererror") || n == QLatin1String("500"))
        return SimFaultKind::ServerError;
    if (n == QLatin1String("falseended"))
        return SimFaultKind::FalseEnded;
    if (n == QLatin1String("redirect"))
        return SimFaultKind::Redirect;
    if (n == QLatin1String("closeafter"))
        return SimFaultKind::CloseAfterActing;
    if (n == QLatin1String("emptyafter"))
        return SimFaultKind::EmptyAfterActing;
    if (n == QLatin1String("wrongpassword"))
        return SimFaultKind::WrongPassword;
    if (n == QLatin1String("endless"))
        return SimFaultKind::Endless;
    if (n == QLatin1String("trickle"))
        return SimFaultKind::Trickle;
    return std::nullopt;
}

// Returns the lowercase names FaultKindFromName accepts, using the word form for the two kinds
// with numeric aliases; a value outside the enum returns an empty string.
QString FaultKindName(SimFaultKind kind)
{
    switch (kind) {
    case SimFaultKind::Delay:
        return QStringLiteral("delay");
    case SimFaultKind::Stall:
        return QStringLiteral("stall");
    case SimFaultKind::EmptyBody:
        return QStringLiteral("empty");
    case SimFaultKind::Close:
        return QStringLiteral("close");
    case SimFaultKind::NotFound:
        return QStringLiteral("notfound");
    case SimFaultKind::Firewall:
        return QStringLiteral("firewall");
    case SimFaultKind::ServerError:
        return QStringLiteral("servererror");
    case SimFaultKind::FalseEnded:
        return QStringLiteral("falseended");
    case SimFaultKind::Redirect:
        return QStringLiteral("redirect");
    case SimFaultKind::CloseAfterActing:
        return QStringLiteral("closeafter");
    case SimFaultKind::EmptyAfterActing:
        return QStringLiteral("emptyafter");
    case SimFaultKind::WrongPassword:
        return QStringLiteral("wrongpassword");
    case SimFaultKind::Endless:
        return QStringLiteral("endless");
    case SimFaultKind::Trickle:
        return QStringLiteral("trickle");
    }
    return QString();
}

// On the first problem returns false and, when error is non-null, stores the Reader's message
// there; out is written only at the end.
bool ParseScenario(const QByteArray& json, const DateTime& fallbackNow, SimScenario& out, QString* error)
{
    Reader r;
    auto done = [&](bool ok) {
        if (!ok && error)
            *error = r.error;
        return ok;
    };
    QJsonParseError pe;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &pe);
    // pe holds a parser message only for malformed JSON; valid JSON that is not an object gets the
    // fixed text.
    if (doc.isNull() || !doc.isObject())
        return done(r.Fail(QStringLiteral("scenario"), pe.error != QJsonParseError::NoError
                                                           ? pe.errorString()
                                                           : QStringLiteral("not a JSON object")));
    const QJsonObject root = doc.object();
    SimScenario s;
    if (root.contains(QStringLiteral("now"))) {
        s.now = r.ReadTime(root.value(QStringLiteral("now")), QStringLiteral("now"));
        if (!s.now)
            return done(false);
    }
    // Relative end times count from a whole second, so pages and end times agree to the second.
    const DateTime at = s.now.value_or(fallbackNow);
    // Example: 12:00:05.750 becomes 12:00:05.000. s.now keeps its milliseconds; only this local
    // now, used for relative listing times, is truncated.
    const DateTime now = DateTime::FromMSecsSinceZero(at.MSecsSinceZero() - at.MSecsSinceZero() % 1000);
    if (root.contains(QStringLiteral("clockRunning")))
        s.clockRunning = root.value(QStringLiteral("clockRunning")).toBool();

    for (const QJsonValue& uv : root.value(QStringLiteral("users")).toArray()) {
        const QJsonObject u = uv.toObject();
        SimUser user;
        user.id = u.value(QStringLiteral("id")).toString();
        user.password = u.value(QStringLiteral("password")).toString();
        // adult and confirmed default to true; an entry without id aborts the whole scenario.
        user.adult = u.value(QStringLiteral("adult")).toBool(true);
        user.confirmed = u.value(QStringLiteral("confirmed")).toBool(true);
        if (user.id.isEmpty())
            return done(r.Fail(QStringLiteral("users"), QStringLiteral("\"id\" missing")));
        s.users.append(user);
    }
    for (const QJsonValue& lv : root.value(QStringLiteral("listings")).toArray()) {
        SimListing l;
        if (!ReadListing(r, lv.toObject(), now, l))
            return done(false);
        s.listings.append(l);
    }
    for (const QJsonValue& fv : root.value(QStringLiteral("faults")).toArray()) {
        const QJsonObject f = fv.toObject();
        SimFault fault;
        const auto kind = FaultKindFromName(f.value(QStringLiteral("kind")).toString());
        if (!kind)
            return done(r.Fail(QStringLiteral("faults"), QStringLiteral("unknown kind \"") +
                                                             f.value(QStringLiteral("kind")).toString() +
                                                             QLatin1Char('"')));
        fault.kind = *kind;
        fault.pathSubstring = f.value(QStringLiteral("path")).toString();
        // Defaults: count 1, delay 0 ms, status 302 with reason Found, so a redirect fault needs
        // no status of its own.
        fault.count = f.value(QStringLiteral("count")).toInt(1);
        fault.delayMs = f.value(QStringLiteral("delayMs")).toInt(0);
        fault.location = f.value(QStringLiteral("location")).toString();
        fault.statusCode = f.value(QStringLiteral("status")).toInt(302);
        fault.reason = f.value(QStringLiteral("reason")).toString(QStringLiteral("Found")).toLatin1();
        s.faults.append(fault);
    }
    if (root.contains(QStringLiteral("timePage"))) {
        const QJsonObject t = root.value(QStringLiteral("timePage")).toObject();
        SimTimePage tp;
        // An unrecognised form falls back to AtTheTone and an unrecognised zone to Auto, with no
        // error recorded.
        const QString form = t.value(QStringLiteral("form")).toString(QStringLiteral("tone")).toLower();
        tp.form =
            form == QLatin1String("official") ? SimTimePage::Form::Official : SimTimePage::Form::AtTheTone;
        const QString zone = t.value(QStringLiteral("zone")).toString(QStringLiteral("auto")).toUpper();
        tp.zone = zone == QLatin1String("PDT")   ? SimTimePage::Zone::PDT
                  : zone == QLatin1String("PST") ? SimTimePage::Zone::PST
                                                 : SimTimePage::Zone::Auto;
        tp.offsetSecs = t.value(QStringLiteral("offsetSecs")).toInteger(0);
        for (const QJsonValue& d : t.value(QStringLiteral("delaysMs")).toArray())
            tp.delaysMs.append(d.toInt());
        s.timePage = tp;
    }
    s.signInAnswers = r.ReadList(root.value(QStringLiteral("signInAnswers")));
    s.adultLoginAnswers = r.ReadList(root.value(QStringLiteral("adultLoginAnswers")));
    const QJsonObject files = root.value(QStringLiteral("files")).toObject();
    // Each file is either an object holding base64 or content plus an optional type, default
    // text/plain, or a plain string whose contentType stays as SimFile initialises it.
    for (auto it = files.begin(); it != files.end(); ++it) {
        SimFile f;
        if (it.value().isObject()) {
            const QJsonObject o = it.value().toObject();
            // base64 takes precedence when both base64 and content are given.
            f.content = o.contains(QStringLiteral("base64"))
                            ? QByteArray::fromBase64(o.value(QStringLiteral("base64")).toString().toLatin1())
                            : o.value(QStringLiteral("content")).toString().toLatin1();
            f.contentType = it.value()
                                .toObject()
                                .value(QStringLiteral("type"))
                                .toString(QStringLiteral("text/plain"))
                                .toLatin1();
        } else {
            f.content = it.value().toString().toLatin1();
        }
        s.files.insert(it.key(), f);
    }
    if (root.contains(QStringLiteral("update"))) {
        const QJsonObject u = root.value(QStringLiteral("update")).toObject();
        SimUpdate up;
        // The update key alone enables updates; each field not given keeps SimUpdate's own default
        // through toString(up.field).
        up.enabled = true;
        up.currentVersion = u.value(QStringLiteral("currentVersion")).toString(up.currentVersion);
        up.earliestCompatible = u.value(QStringLiteral("earliestCompatible")).toString(up.earliestCompatible);
        up.executable =
            u.contains(QStringLiteral("executableBase64"))
                ? QByteArray::fromBase64(u.value(QStringLiteral("executableBase64")).toString().toLatin1())
                : u.value(QStringLiteral("executable")).toString().toLatin1();
        up.executableSignature = u.value(QStringLiteral("executableSignature")).toString();
        up.updateSignature = u.value(QStringLiteral("updateSignature")).toString();
        up.readMe = u.value(QStringLiteral("readMe")).toString(up.readMe);
        up.upgradeInstructions =
            u.value(QStringLiteral("upgradeInstructions")).toString(up.upgradeInstructions);
        up.sounds = u.value(QStringLiteral("sounds")).toBool(true);
        up.faults = r.ReadList(u.value(QStringLiteral("faults")));
        s.update = up;
    }
    // API settings are built only when one of the three keys is present. Each client needs both id
    // and secret, the limit must be non-negative and the lifetime positive, else the whole
    // scenario fails.
    if (root.contains(QStringLiteral("apiClients")) || root.contains(QStringLiteral("apiDailyLimit")) ||
        root.contains(QStringLiteral("apiTokenLifetimeSecs"))) {
        SimApiConfig api;
        for (const QJsonValue& cv : root.value(QStringLiteral("apiClients")).toArray()) {
            const QJsonObject c = cv.toObject();
            SimApiClient client{c.value(QStringLiteral("id")).toString(), c.value(QStringLiteral("secret")).toString()};
            if (client.id.isEmpty() || client.secret.isEmpty())
                return done(r.Fail(QStringLiteral("apiClients"), QStringLiteral("\"id\" or \"secret\" missing")));
            api.clients.append(client);
        }
        api.dailyLimit = root.value(QStringLiteral("apiDailyLimit")).toInt(api.dailyLimit);
        api.tokenLifetimeSecs = root.value(QStringLiteral("apiTokenLifetimeSecs")).toInteger(api.tokenLifetimeSecs);
        if (api.dailyLimit < 0 || api.tokenLifetimeSecs <= 0)
            return done(r.Fail(QStringLiteral("api"), QStringLiteral("a negative limit or lifetime")));
        s.api = api;
    }
    // User lists are parsed last, and their error text is reported under lists.
    if (QString listsError; !ParseUserLists(root, s.lists, &listsError))
        return done(r.Fail(QStringLiteral("lists"), listsError));
    // Assigning only here means a failed parse never leaves out half-filled.
    out = s;
    return done(true);
}
