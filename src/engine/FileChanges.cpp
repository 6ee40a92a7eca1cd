/*
 * Turns morvask-cli's snipe, add, bid and cancel into edits of a loaded auction list, and carries
 * them between processes. Apply reads the JSON "command" and runs one handler, which writes its
 * lines through a Printer into an Outcome. Exit code 2 means malformed input, 1 a refusal or
 * failure, 0 success. A command that sends its change uses SendToHolder: one CHANGE line goes over
 * the file's InstanceChannel. On the holder's side, HeldFileChannel queues each request, runs
 * Apply once the host frees the list, then calls ListChanged and writes the encoded Outcome back
 * as one line.
 */
#include "FileChanges.h"

#include "InstanceChannel.h"

#include "bidding/BidEntry.h"
#include "bidding/BidPlacement.h"
#include "bidding/PendingBid.h"
#include "bidding/SnipeGroup.h"
#include "core/Auctions.h"
#include "core/BidStatus.h"
#include "core/Clock.h"
#include "core/Log.h"
#include "core/MorvaskError.h"
#include "core/Text.h"
#include "engine/SnipeRules.h"
#include "web/AuctionListOps.h"
#include "web/ItemRefresh.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTextStream>
#include <QTimer>

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace FileChanges {

namespace {

// The bid dialog's context: a snipe stored by the command is stored as the dialog stores it.
constexpr char16_t kSnipeContext[] = u"frmBidEntry.cmdOK_Click";

// Every line the command prints goes through these, so the holder's answer reads as the command's own.
struct Printer
{
    // The streams write into this Outcome's strings, so it must be declared before them. Done
    // flushes both streams before copying the Outcome out; otherwise text still buffered would be
    // missing.
    Outcome outcome;
    QTextStream out{&outcome.Out};
    QTextStream err{&outcome.Err};
    Outcome Done(int exitCode, bool changed = false)
    {
        out.flush();
        err.flush();
        outcome.ExitCode = exitCode;
        outcome.Changed = changed;
        return outcome;
    }
};

std::optional<Money> AmountOf(const QJsonObject& change)
{
    const std::optional<Money> amount = Money::Parse(change.value(u"amount"_s).toString().trimmed(), u"."_s);
    // Only an amount that parses and is above a default Money counts. Zero, negative or unreadable
    // text gives nullopt, which the callers treat as an incomplete change.
    return amount && Money() < *amount ? amount : std::nullopt;
}

Outcome ApplySnipe(Auctions& list, const QJsonObject& change)
{
    Printer p;
    const QString item = change.value(u"item"_s).toString().trimmed();
    const std::optional<Money> amount = AmountOf(change);
    const int quantity = change.value(u"quantity"_s).toInt(1);
    const QString user = change.value(u"user"_s).toString().trimmed();
    const QString password = change.value(u"password"_s).toString();
    const QString atText = change.value(u"at"_s).toString().trimmed();
    // An "at" that does not parse counts as absent, so the snipe then needs a positive "before".
    // When both are given, "at" decides the moment.
    const std::optional<DateTime> at = atText.isEmpty() ? std::nullopt : DateTime::FromText(atText);
    const double before = change.value(u"before"_s).toDouble();
    const bool hasGroup = change.contains(u"group"_s);
    QString groupError;
    const std::optional<BidGroup> group =
        SnipeGroup::ParseInput(change.value(u"group"_s).toString(), &groupError);
    // Writing !(before > 0) also treats a missing or NaN "before" as absent. A "group" key that is
    // present but does not parse refuses the snipe, while no key leaves grouping alone.
    if (item.isEmpty() || !amount || user.isEmpty() || password.isEmpty() || quantity < 1 ||
        (!at && !(before > 0)) || (hasGroup && !group)) {
        p.err << "morvask-cli: the snipe is not complete\n";
        return p.Done(2);
    }

    // An item not yet in the list is added as a bare record, so UpdateAuctionData has a listing to
    // fill; "added" lets refuse take it out again.
    Auction* a = list.Contains(item) ? list.Item(item) : nullptr;
    const bool added = !a;
    if (!a) {
        Auction fresh;
        fresh.SetNumber(item);
        a = &list.AddLoaded(std::move(fresh));
    }
    // A listing added only for a snipe that was then refused goes again.
    const auto refuse = [&](const QString& message) {
        if (added)
            list.RemoveKey(item);
        p.err << message << '\n';
        return p.Done(1);
    };
    // As the bid dialog does: the listing as eBay shows it now. A listing eBay does not show (an item number
    // that is not one) takes no snipe.
    const bool read = UpdateAuctionData(*a);
    // The listing's own state is checked before its read result and the user's values; the first
    // failing check gives the message.
    if (ListingRules::HasEnded(*a))
        return refuse(Str(BidEntry::Text::kEnded));
    if (!read)
        return refuse(u"morvask-cli: listing "_s + item + u" could not be read from eBay"_s);
    const std::optional<DateTime> end = DateTime::FromText(a->EndTime().trimmed());
    if (!end)
        return refuse(u"morvask-cli: the end of listing "_s + item + u" could not be read from eBay"_s);
    if (*amount < a->MinimumBid())
        return refuse(u"morvask-cli: the amount is below the minimum bid of "_s +
                      BidEntry::AmountText(a->MinimumBid()));
    if (a->Quantity() > 0 && quantity > a->Quantity())
        return refuse(Str(BidEntry::Text::kQuantityExceeds));
    // With no "at", the moment is counted back from the end. An end of 12:00:00 with a "before" of
    // 7.6 rounds to 8 seconds, giving 11:59:52 eBay time.
    const DateTime moment = at ? *at : end->AddSecs(-std::llround(before));
    // A moment equal to the end is refused, as well as one after it.
    if (!(moment < *end))
        return refuse(Str(BidEntry::Text::kTimeInvalid));
    // The moment is in eBay time. The differential turns it into a local moment, both for the
    // check below and for the stored pending bid.
    const float timeDifferential = RefreshTimeDifferential();
    // A moment already past would fire at once, not when the user asked.
    if (!(LocalNow() < BidEntry::LocalMomentOf(moment, timeDifferential)))
        return refuse(u"morvask-cli: the moment "_s + moment.ToText() +
                      u" eBay time has passed already (eBay time is "_s + EbayNowFor(timeDifferential).ToText() +
                      u')');

    // A password the file's column cannot keep goes to the keyring; without one the snipe is refused.
    if (!list.KeepSnipePassword(a->Number(), password))
        return refuse(u"morvask-cli: "_s + Str(BidEntry::Text::kPasswordNotKept));
    BidEntry::StoreBid(*a, *amount, user, password, qint16(quantity));
    BidEntry::StorePendingBid(*a, moment, timeDifferential, Str(kSnipeContext));
    if (hasGroup)
        SnipeGroup::Assign(list, *a, group);
    const DateTime local = BidEntry::LocalMomentOf(moment, timeDifferential);
    p.out << "Pending bid on " << a->Number() << " (" << a->Description() << ") for "
          << BidEntry::AmountText(*amount) << " x " << quantity << " at " << moment.ToText() << " eBay time ("
          << local.ToText() << " local); the listing ends at " << end->ToText() << ".\n";
    if (group) {
        // Other group members near this moment only draw a warning on standard error; the snipe
        // stays stored and the exit code stays 0.
        const QStringList close = SnipeGroup::CloseMembers(list, a->Number(), moment, *end, group->Name);
        p.out << "Group " << group->Name << ": " << group->Wanted << " wanted.\n";
        if (!close.isEmpty())
            p.err << "morvask-cli: warning: "
                  << Fill(SnipeGroupText::kCloseWarning, {{u"G"_s, group->Name}, {u"L"_s, close.join(u", "_s)}})
                  << '\n';
    }
    // Changed tells the caller that the list is to be saved.
    return p.Done(0, true);
}

Outcome ApplyAdd(Auctions& list, const QJsonObject& change)
{
    Printer p;
    int rc = 0;
    // Each item is tried on its own. One that is not added sets the exit code to 1 without
    // stopping the rest. A missing "items" array gives an empty loop and exit 0.
    for (const QJsonValue& value : change.value(u"items"_s).toArray()) {
        const QString item = value.toString();
        // Add writes its own record; the rest of the file stays as it is.
        AuctionListOps::Add(list, item, 1);
        // Success is judged by whether the trimmed item is in the list afterwards, not by a result
        // from Add.
        if (const Auction* a = list.Exists(item.trimmed()) ? list.Item(item) : nullptr) {
            p.out << a->Number() << "\tadded\t" << a->Description() << '\n';
        } else {
            p.out << item.trimmed() << "\tnot added\n";
            rc = 1;
        }
    }
    // Add writes each record to the file itself.
    return p.Done(rc);
}

Outcome ApplyBid(Auctions& list, const QJsonObject& change, const PlaceBidNow& placeBid)
{
    Printer p;
    const QString item = change.value(u"item"_s).toString().trimmed();
    const std::optional<Money> amount = AmountOf(change);
    const int quantity = change.value(u"quantity"_s).toInt(1);
    const QString user = change.value(u"user"_s).toString().trimmed();
    const QString password = change.value(u"password"_s).toString();
    if (item.isEmpty() || !amount || user.isEmpty() || password.isEmpty() || quantity < 1) {
        p.err << "morvask-cli: the bid is not complete\n";
        return p.Done(2);
    }
    // Unlike a snipe, a bid needs the item already in the list; otherwise it exits with 2.
    Auction* auction = list.Contains(item) ? list.Item(item) : nullptr;
    if (!auction) {
        p.err << "morvask-cli: item " << item << " is not in " << list.AuctionsFileName() << '\n';
        return p.Done(2);
    }
    // As the bid dialog does: the bid goes out on a copy, and the listing (a pending snipe on it among its
    // fields) takes the outcome.
    Auction bid = *auction;
    BidEntry::StoreBid(bid, *amount, user, password, qint16(quantity));
    const int code = placeBid(bid);
    const bool snipeReplaced = BidEntry::SettleImmediateBid(*auction, bid, BidEntry::ImmediateOutcomeFor(code));
    // BidResult::Failed means the bid never started, so it gets its own line instead of
    // BidResultMessage.
    p.out << (code == BidResult::Failed ? u"Bid not placed on eBay Auction "_s + item +
                                              u" : the bid could not be started (see the log)."_s
                                        : BidResultMessage(code, auction->Number()))
          << '\n';
    if (snipeReplaced)
        p.out << Str(BidEntry::Text::kSnipeReplaced) << '\n';
    // Result codes from HighBid to ReserveNotMet, both included, exit 0, and any other code exits
    // 1. Changed is true either way, since the listing has been settled.
    return p.Done(code >= BidResult::HighBid && code <= BidResult::ReserveNotMet ? 0 : 1, true);
}

Outcome ApplyCancel(Auctions& list, const QJsonObject& change)
{
    Printer p;
    const QString item = change.value(u"item"_s).toString().trimmed();
    Auction* a = list.Contains(item) ? list.Item(item) : nullptr;
    // Exit 1 when the item is missing from the list or its bid is not pending.
    if (!a || !BidStatus::IsPending(*a)) {
        p.err << "morvask-cli: item " << item << " has no pending bid in " << list.AuctionsFileName() << '\n';
        return p.Done(1);
    }
    LogIt(Str(PendingBid::Text::kCancelContext), Str(PendingBid::Text::kRemoving) + a->Number());
    PendingBid::ClearBid(*a);
    LogIt(Str(PendingBid::Text::kCancelContext), Str(PendingBid::Text::kRemoved) + a->Number());
    p.out << "Pending bid on " << a->Number() << " (" << a->Description() << ") cancelled.\n";
    return p.Done(0, true);
}

} // namespace

Outcome Apply(Auctions& list, const QJsonObject& change, const PlaceBidNow& placeBid)
{
    // A std::exception from any handler is logged and answered with exit 1, so the asker still
    // gets an outcome.
    try {
        const QString command = change.value(u"command"_s).toString();
        if (command == u"snipe")
            return ApplySnipe(list, change);
        if (command == u"add")
            return ApplyAdd(list, change);
        if (command == u"bid")
            return ApplyBid(list, change, placeBid);
        if (command == u"cancel")
            return ApplyCancel(list, change);
        // A missing, empty or unknown command is exit 2.
        Outcome o;
        o.ExitCode = 2;
        o.Err = u"morvask-cli: not a change: "_s + command + u'\n';
        return o;
    } catch (const std::exception& e) {
        LogError(u"FileChanges.Apply"_s, e);
        Outcome o;
        o.ExitCode = 1;
        o.Err = u"morvask-cli: the change failed (see the log)\n"_s;
        return o;
    }
}

QJsonObject Snipe(const QString& item, const QString& amount, int quantity, const QString& user,
                  const QString& password, const QString& at, double beforeSecs, const QString& group)
{
    QJsonObject o{{u"command"_s, u"snipe"_s}, {u"item"_s, item},         {u"amount"_s, amount},
                  {u"quantity"_s, quantity},  {u"user"_s, user},         {u"password"_s, password},
                  {u"at"_s, at},              {u"before"_s, beforeSecs}};
    // The key is sent only for a non-null group, so ApplySnipe can tell "no group given" from a
    // group given as empty text.
    if (!group.isNull())
        o.insert(u"group"_s, group);
    return o;
}

QJsonObject Add(const QStringList& items)
{
    return {{u"command"_s, u"add"_s}, {u"items"_s, QJsonArray::fromStringList(items)}};
}

QJsonObject Bid(const QString& item, const QString& amount, int quantity, const QString& user,
                const QString& password)
{
    return {{u"command"_s, u"bid"_s}, {u"item"_s, item},         {u"amount"_s, amount},
            {u"quantity"_s, quantity}, {u"user"_s, user},         {u"password"_s, password}};
}

QJsonObject Cancel(const QString& item)
{
    return {{u"command"_s, u"cancel"_s}, {u"item"_s, item}};
}

QByteArray EncodeChange(const QJsonObject& change)
{
    // Compact JSON holds no raw line breaks, because those inside strings are escaped. The change
    // therefore fits the channel's one-line request.
    return QByteArray(kChangeVerb) + ' ' + QJsonDocument(change).toJson(QJsonDocument::Compact);
}

QString EncodeOutcome(const Outcome& outcome)
{
    // Line breaks in Out and Err are escaped by the JSON, so the channel's replacement of newlines
    // leaves them intact.
    const QJsonObject o{{u"exit"_s, outcome.ExitCode}, {u"out"_s, outcome.Out}, {u"err"_s, outcome.Err}};
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

std::optional<Outcome> DecodeOutcome(const QString& line)
{
    const QJsonDocument doc = QJsonDocument::fromJson(line.toUtf8());
    // Only a JSON object whose "exit" is a number counts as an outcome; a missing "out" or "err"
    // reads as empty.
    if (!doc.isObject() || !doc.object().value(u"exit"_s).isDouble())
        return std::nullopt;
    Outcome o;
    o.ExitCode = doc.object().value(u"exit"_s).toInt();
    o.Out = doc.object().value(u"out"_s).toString();
    o.Err = doc.object().value(u"err"_s).toString();
    return o;
}

std::optional<Outcome> SendToHolder(const QString& auctionsFile, const QJsonObject& change, int timeoutMs)
{
    // The name comes from the file's path, so it matches the one the holder's HeldFileChannel
    // listens on.
    InstanceChannel channel(InstanceChannel::NameForFile(auctionsFile), nullptr);
    bool reached = false;
    // Connecting may take 3000 ms, and timeoutMs bounds the wait for the answer. "reached" turns
    // true only once the request has been written.
    const std::optional<QString> answer = channel.Ask(EncodeChange(change), 3000, timeoutMs, &reached);
    // Not reached means the change was never delivered.
    if (!reached)
        return std::nullopt;
    if (answer)
        if (std::optional<Outcome> outcome = DecodeOutcome(*answer))
            return outcome;
    // The change was delivered but no readable answer came, so it may have been made. The result
    // is therefore an exit-1 outcome, not nullopt.
    Outcome o;
    o.ExitCode = 1;
    o.Err = u"morvask-cli: the program that holds "_s + auctionsFile +
            u" took the change but gave no outcome in time; see its log for what became of it\n"_s;
    return o;
}

} // namespace FileChanges

// --- The holder's end ---

struct HeldFileChannel::Pending
{
    QJsonObject Change;
    InstanceChannel::Reply Reply;
};

HeldFileChannel::HeldFileChannel(HeldFileHost& host, const QString& auctionsFile, QObject* parent)
    : QObject(parent), m_host(host),
      m_channel(std::make_unique<InstanceChannel>(InstanceChannel::NameForFile(auctionsFile), nullptr))
{
    // The argument is the JSON after the verb and its space. The reply is kept with the change and
    // called once that change has been made.
    m_channel->AddCommand(FileChanges::kChangeVerb, [this](const QByteArray& argument,
                                                           InstanceChannel::Reply reply) {
        const QJsonDocument doc = QJsonDocument::fromJson(argument);
        // A change that is not a JSON object is answered at once with exit 2 and never queued.
        if (!doc.isObject()) {
            FileChanges::Outcome refused;
            refused.ExitCode = 2;
            refused.Err = u"morvask-cli: not a change\n"_s;
            reply(FileChanges::EncodeOutcome(refused));
            return;
        }
        m_queue.push_back(std::make_shared<Pending>(Pending{doc.object(), std::move(reply)}));
        TakeNext();
    });
}

HeldFileChannel::~HeldFileChannel()
{
    Close();
}

bool HeldFileChannel::Listen()
{
    return m_channel && m_channel->Listen();
}

void HeldFileChannel::Close()
{
    // The channel is dropped first, so no further change can queue while the waiting ones are
    // refused with exit 1.
    m_channel.reset();
    for (const std::shared_ptr<Pending>& pending : m_queue) {
        FileChanges::Outcome refused;
        refused.ExitCode = 1;
        refused.Err = u"morvask-cli: the program that holds the file is closing. Nothing was changed.\n"_s;
        pending->Reply(FileChanges::EncodeOutcome(refused));
    }
    m_queue.clear();
}

void HeldFileChannel::TakeNext()
{
    // m_busy stops a nested run. Apply can run events (PlaceBidNow waits with events running), and
    // a change arriving then calls TakeNext.
    if (m_busy || m_queue.empty())
        return;
    // With no held list, or a list in use, the queue's head stays put and this retries every 200
    // ms.
    Auctions* list = m_host.HeldList();
    if (!list || !m_host.ListFree()) {
        // Made once nothing walks the list any more.
        QTimer::singleShot(200, this, &HeldFileChannel::TakeNext);
        return;
    }
    m_busy = true;
    const std::shared_ptr<Pending> next = m_queue.front();
    m_queue.pop_front();
    FileChanges::Outcome outcome = FileChanges::Apply(
        *list, next->Change, [this](Auction& bid) { return m_host.PlaceBidNow(bid); });
    // A change to a list that has grown or shrunk by an add is saved by the holder like any other.
    m_host.ListChanged();
    m_busy = false;
    next->Reply(FileChanges::EncodeOutcome(outcome));
    // Remaining changes run from a zero-delay timer, one per return to the event loop.
    if (!m_queue.empty())
        QTimer::singleShot(0, this, &HeldFileChannel::TakeNext);
}
