/*
 * Ties listings into named groups through the bid-group field, written "name" or "name:N", where N
 * is the number of wins the group wants (1 when absent). GroupsInUse tallies each group's members
 * and wins across the list. PendingToCancel and CancelWonGroups use that tally to remove the
 * pending snipes of groups that have already won enough. CloseMembers finds members whose snipes
 * fall too close together for one outcome to be known before the other fires. GroupOutcomes::Run
 * first refreshes ended members whose results are not yet in, then cancels, and records each
 * refresh time so a listing is fetched again only after kRetrySeconds.
 */
#include "bidding/SnipeGroup.h"

#include "bidding/PendingBid.h"
#include "core/Auction.h"
#include "core/Auctions.h"
#include "core/BidStatus.h"
#include "core/Clock.h"
#include "core/DateTime.h"
#include "core/Log.h"
#include "core/Settings.h"
#include "core/Text.h"
#include "core/UiHooks.h"
#include "web/ItemRefresh.h"

#include <QRegularExpression>

#include <algorithm>

using namespace Qt::StringLiterals;
using namespace SnipeGroupText;

namespace {

// Splits "name:N" at its last colon when a non-empty name stands before a suffix of digits only.
std::optional<std::pair<QString, QString>> SplitSuffix(const QString& text)
{
    // colon <= 0 covers both a missing colon (-1) and a colon with nothing before it. For example,
    // "Lenses:2" splits into "Lenses" and "2", while "Lenses:two" and "a:" do not split.
    const qsizetype colon = text.lastIndexOf(u':');
    if (colon <= 0 || colon == text.size() - 1)
        return std::nullopt;
    const QString digits = text.mid(colon + 1).trimmed();
    if (digits.isEmpty() || !std::all_of(digits.begin(), digits.end(), [](QChar c) { return c.isDigit(); }))
        return std::nullopt;
    const QString name = text.left(colon).trimmed();
    if (name.isEmpty())
        return std::nullopt;
    return std::pair{name, digits};
}

std::optional<DateTime> EndOf(const Auction& a)
{
    return DateTime::FromText(a.EndTime().trimmed());
}

} // namespace

namespace SnipeGroup {

std::optional<BidGroup> Parse(const QString& field)
{
    const QString text = field.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    const auto split = SplitSuffix(text);
    // Text without a usable suffix is a single name wanting one win, colons included, so "Set:A"
    // is one name.
    if (!split)
        return BidGroup{text, 1};
    bool ok = false;
    const int n = split->second.toInt(&ok);
    // Stored fields are corrected rather than refused: 0 becomes 1, a count above kMaxWanted is
    // cut to it, and digits too long for an int (toInt fails) also give kMaxWanted.
    return BidGroup{split->first, ok ? std::clamp(n, 1, kMaxWanted) : kMaxWanted};
}

std::optional<BidGroup> ParseInput(const QString& text, QString* error)
{
    const QString t = text.trimmed();
    if (error)
        error->clear();
    // Empty input means no group. The error is left empty, so callers can tell this case apart
    // from a refusal.
    if (t.isEmpty())
        return std::nullopt;
    const auto fail = [&](const char16_t* message, const QString& name) -> std::optional<BidGroup> {
        if (error)
            *error = Fill(message, {{u"G"_s, name}});
        return std::nullopt;
    };
    BidGroup group{t, 1};
    // A count with a sign ("x:-1", "x:+2") is a count typed wrong, not a part of the name.
    static const QRegularExpression signedCount(u"^(.*\\S)\\s*:\\s*[+-]\\s*\\d+$"_s);
    if (const QRegularExpressionMatch m = signedCount.match(t); m.hasMatch())
        return fail(kBadCount, m.captured(1).trimmed());
    if (const auto split = SplitSuffix(t)) {
        bool ok = false;
        const int n = split->second.toInt(&ok);
        // Unlike Parse, this refuses a count outside 1..kMaxWanted, so "x:0" gives kBadCount
        // naming "x".
        if (!ok || n < 1 || n > kMaxWanted)
            return fail(kBadCount, split->first);
        group = BidGroup{split->first, n};
    }
    // The length is checked on the text that will be stored, so "x:1" is measured as "x".
    if (Format(group).size() > kFieldWidth)
        return fail(kTooLong, Format(group));
    return group;
}

QString Format(const BidGroup& group)
{
    // A count of 1 is left out, so Parse(Format(g)) gives back the same name and count.
    return group.Wanted == 1 ? group.Name : group.Name + u':' + QString::number(group.Wanted);
}

std::optional<BidGroup> Of(const Auction& auction)
{
    return Parse(auction.MyBidGroup());
}

bool SameName(const QString& a, const QString& b)
{
    return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0;
}

bool IsWon(const Auction& auction, const QString& ebayId)
{
    // A listing counts as won when it has ended, this ID is the high bidder, and its reserve
    // status is anything but the not-met text.
    return ListingRules::HasEnded(auction) && ListingRules::IsUserHighBidder(auction, ebayId) &&
           auction.ReserveStatus().trimmed().compare(QStringView(ListingText::kReserveNotMet), Qt::CaseInsensitive) != 0;
}

QList<GroupInUse> GroupsInUse(const Auctions& list, const QString& ebayId)
{
    QList<GroupInUse> groups;
    for (qsizetype i = 0; i < list.Count(); ++i) {
        const Auction& a = list.Item(i);
        const auto g = Of(a);
        if (!g)
            continue;
        // Names are matched ignoring case and surrounding spaces, and the group keeps the spelling
        // of its first member in list order.
        auto it = std::find_if(groups.begin(), groups.end(),
                               [&](const GroupInUse& u) { return SameName(u.Group.Name, g->Name); });
        if (it == groups.end()) {
            groups.append(GroupInUse{*g, 0, 0});
            it = groups.end() - 1;
        }
        // When members disagree on the count, the smallest wins: "A:3" and "a:2" form one group
        // wanting 2.
        it->Group.Wanted = std::min(it->Group.Wanted, g->Wanted);
        ++it->Members;
        if (IsWon(a, ebayId))
            ++it->Won;
    }
    return groups;
}

void Assign(Auctions& list, Auction& auction, const std::optional<BidGroup>& group)
{
    if (!group) {
        auction.SetMyBidGroup(QString());
        return;
    }
    const QString text = Format(*group);
    for (qsizetype i = 0; i < list.Count(); ++i) {
        Auction& a = list.Item(i);
        const auto g = Of(a);
        if (&a != &auction && g && SameName(g->Name, group->Name) && g->Wanted != group->Wanted)
            a.SetMyBidGroup(Format(BidGroup{g->Name, group->Wanted}));
    }
    auction.SetMyBidGroup(text);
}

QList<GroupCancellation> PendingToCancel(const Auctions& list, const QString& ebayId, const QSet<QString>& firing)
{
    QList<GroupCancellation> out;
    for (const GroupInUse& use : GroupsInUse(list, ebayId)) {
        // Only groups that have reached their wanted number of wins have anything to cancel.
        if (use.Won < use.Group.Wanted)
            continue;
        // The win that completed the group: the last to end.
        QString wonWith;
        std::optional<DateTime> lastEnd;
        for (qsizetype i = 0; i < list.Count(); ++i) {
            const Auction& a = list.Item(i);
            const auto g = Of(a);
            if (!g || !SameName(g->Name, use.Group.Name) || !IsWon(a, ebayId))
                continue;
            const auto end = EndOf(a);
            // The first won member is taken even if its end time does not parse. A later one
            // replaces it only when its own end parses and is not earlier than the end held.
            if (wonWith.isEmpty() || (end && (!lastEnd || *end >= *lastEnd))) {
                wonWith = a.Number().trimmed();
                lastEnd = end;
            }
        }
        for (qsizetype i = 0; i < list.Count(); ++i) {
            const Auction& a = list.Item(i);
            const auto g = Of(a);
            // Listings in `firing` are about to place their bids and are left alone; every other
            // pending member of the group is cancelled.
            if (g && SameName(g->Name, use.Group.Name) && BidStatus::IsPending(a) &&
                !firing.contains(a.Number().trimmed()))
                out.append(GroupCancellation{a.Number().trimmed(), g->Name, wonWith});
        }
    }
    return out;
}

QList<GroupCancellation> CancelWonGroups(Auctions& list, const QString& ebayId, const QSet<QString>& firing)
{
    const QList<GroupCancellation> cancels = PendingToCancel(list, ebayId, firing);
    const QString context = Str(kContext);
    for (const GroupCancellation& c : cancels) {
        // Each listing is looked up again by number. A number no longer in the list is skipped,
        // but it still appears in the returned list.
        Auction* a = list.Item(c.Number);
        if (!a)
            continue;
        const QString text = Fill(kCancelled, {{u"N"_s, c.Number}, {u"G"_s, c.Group}, {u"M"_s, c.WonWith}});
        LogIt(context, Str(PendingBid::Text::kRemoving) + c.Number + u"..."_s);
        PendingBid::ClearBid(*a);
        LogIt(context, text);
        if (!CurrentSettings().AlertNone) {
            Ui().RaiseAlert(text);
        } else {
            // Added to what the notes hold: the reason a snipe vanished must not be lost.
            const QString note = Fill(kNoteStamp, {{u"now"_s, GeneralDateText(LocalNow())}}) + text;
            const QString old = a->Notes().trimmed();
            // "&!" separates the new note from the notes already held.
            a->SetNotes(old.isEmpty() ? note : old + u"&!"_s + note);
        }
    }
    return cancels;
}

QString StatusSentence(const Auction& auction, const Auctions& list, const QString& ebayId)
{
    const auto g = Of(auction);
    if (!g)
        return {};
    for (const GroupInUse& use : GroupsInUse(list, ebayId)) {
        if (!SameName(use.Group.Name, g->Name))
            continue;
        // A group with enough wins gets the completed sentence whatever its member count.
        // Otherwise the placeholders G, C, M and W receive the name, the wanted count, the members
        // and the wins.
        if (use.Won >= use.Group.Wanted)
            return Fill(kStatusDone, {{u"G"_s, use.Group.Name}});
        return Fill(kStatus, {{u"G"_s, use.Group.Name},
                              {u"C"_s, QString::number(use.Group.Wanted)},
                              {u"M"_s, QString::number(use.Members)},
                              {u"W"_s, QString::number(use.Won)}});
    }
    return {};
}

QStringList CloseMembers(const Auctions& list, const QString& number, const DateTime& moment,
                         const DateTime& end, const QString& groupName)
{
    QStringList out;
    if (groupName.trimmed().isEmpty())
        return out;
    // The later event is blind when it comes before the earlier-ending listing's end plus
    // kOutcomeKnownSeconds, the time allowed for that outcome to become known.
    const auto blind = [](const DateTime& firstEnd, const DateTime& laterMoment) {
        return laterMoment < firstEnd.AddSecs(kOutcomeKnownSeconds);
    };
    for (qsizetype i = 0; i < list.Count(); ++i) {
        const Auction& a = list.Item(i);
        const auto g = Of(a);
        if (!g || !SameName(g->Name, groupName) || !BidStatus::IsPending(a) ||
            a.Number().trimmed().compare(number.trimmed(), Qt::CaseInsensitive) == 0)
            continue;
        const auto otherEnd = EndOf(a);
        if (!otherEnd)
            continue;
        // Whichever listing ends first sets the reference. If the other ends no later, this bid's
        // moment is tested against the other's end; otherwise the other's bid moment is tested
        // against this end. Equal ends take the first branch.
        if (*otherEnd <= end ? blind(*otherEnd, moment) : blind(end, a.MyBidWhenToPlace()))
            out.append(a.Number().trimmed());
    }
    return out;
}

} // namespace SnipeGroup

bool GroupOutcomes::Run(Auctions& list, const DateTime& ebayNow, const std::function<void(Auction&)>& refresh,
                        const QString& ebayId, const QSet<QString>& firing)
{
    // m_cancelled holds only the cancellations made by this run.
    m_cancelled.clear();
    // Only groups that still have something to cancel need their members' outcomes.
    QStringList waiting;
    for (const Auction& a : list) {
        const auto g = SnipeGroup::Of(a);
        // Names are kept case-folded, so different casings of one group count once.
        if (g && BidStatus::IsPending(a) && !waiting.contains(g->Name.toCaseFolded()))
            waiting << g->Name.toCaseFolded();
    }
    // With no pending member anywhere, no outcome is awaited, and the retry record is dropped.
    if (waiting.isEmpty()) {
        m_tried.clear();
        return false;
    }
    QStringList due;
    for (const Auction& a : list) {
        const auto g = SnipeGroup::Of(a);
        // The targets are members that are no longer pending, in a group that is still waiting,
        // whose stored state does not yet show that they have ended.
        if (!g || BidStatus::IsPending(a) || !waiting.contains(g->Name.toCaseFolded()) || ListingRules::HasEnded(a))
            continue;
        const auto end = EndOf(a);
        // A member is refreshed only once kRefreshAfterEndSeconds have passed since its end in
        // eBay time.
        if (!end || ebayNow < end->AddSecs(SnipeGroup::kRefreshAfterEndSeconds))
            continue;
        const auto tried = m_tried.constFind(a.Number().trimmed());
        // A listing refreshed less than kRetrySeconds ago is skipped, so a listing whose state
        // never shows its end is not fetched on every call.
        if (tried != m_tried.constEnd() && ebayNow < tried->AddSecs(kRetrySeconds))
            continue;
        due << a.Number().trimmed();
    }
    bool changed = false;
    for (const QString& number : std::as_const(due)) {
        // The attempt is recorded before the refresh, so a refresh that brings nothing still waits
        // kRetrySeconds before the next try.
        m_tried.insert(number, ebayNow);
        // Looked up again: a refresh may let events run that change the list.
        if (Auction* a = list.Item(number)) {
            refresh(*a);
            changed = true;
        }
    }
    m_cancelled = SnipeGroup::CancelWonGroups(list, ebayId, firing);
    // Returns true when any listing was refreshed or any bid was cancelled, since in either case
    // the list may have changed.
    return changed || !m_cancelled.isEmpty();
}
