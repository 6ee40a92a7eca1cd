#pragma once

#include "core/DateTime.h"
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class Auction;
class Auctions;

// A snipe group: listings of which the user wants to win only some. The group lives in the listing's
// MyBidGroup field as "name" or "name:N" (N listings wanted; 1 without the suffix). Listings without a
// group are not touched by anything here.
struct BidGroup
{
    QString Name;
    int Wanted = 1;

    bool operator==(const BidGroup&) const = default;
};

// A pending snipe to drop because its group has already been won often enough.
struct GroupCancellation
{
    QString Number;  // the pending listing
    QString Group;   // the group's name
    QString WonWith; // the won listing that completed the group
};

// The groups in use with their wanted counts, for the bid dialog's list.
struct GroupInUse
{
    BidGroup Group;
    int Members = 0;
    int Won = 0;
};

namespace SnipeGroup {

// The width of MyBidGroup in the auctions file: name and suffix together.
inline constexpr int kFieldWidth = 20;
// The engine refreshes a member this long after its end to learn its outcome...
inline constexpr int kRefreshAfterEndSeconds = 3;
// ...and the outcome is taken as known this long after the end (the refresh's page read included). A
// member whose moment comes earlier after another's end fires whatever that one's outcome.
inline constexpr int kOutcomeKnownSeconds = 8;
// The largest wanted count a group may ask for (the suffix keeps the name at least one character).
inline constexpr int kMaxWanted = 999;

// The group a stored MyBidGroup names (blanks around ignored); nullopt for none. A stored count outside
// 1..kMaxWanted is clamped; a suffix that is not a number is part of the name.
std::optional<BidGroup> Parse(const QString& field);
// What the user typed ("camera", "lens:2"): nullopt for an empty text; an error text in *error (and
// nullopt) when it does not fit the field or its count is not a whole number from 1 to kMaxWanted.
std::optional<BidGroup> ParseInput(const QString& text, QString* error);
// "name" for a count of 1, else "name:N".
QString Format(const BidGroup& group);
// The listing's group, or nullopt.
std::optional<BidGroup> Of(const Auction& auction);
// Whether two group names are the same group (blanks around and letter case ignored).
bool SameName(const QString& a, const QString& b);

// The listing ended with the user as its high bidder (and the reserve, if any, met).
bool IsWon(const Auction& auction, const QString& ebayId);

// The groups of the list with their counts, in order of first appearance. The wanted count of a group
// whose members disagree is the smallest, so a group never wins more than any member asked for.
QList<GroupInUse> GroupsInUse(const Auctions& list, const QString& ebayId);
// Puts the listing in the group (none for an empty name) and gives every other member the group's new
// wanted count, so the members agree.
void Assign(Auctions& list, Auction& auction, const std::optional<BidGroup>& group);

// The pending snipes whose group's won count has reached its wanted count. A bid already fired (its item
// number in firing) is left to its own result.
QList<GroupCancellation> PendingToCancel(const Auctions& list, const QString& ebayId,
                                         const QSet<QString>& firing = {});
// Cancels them: each bid is cleared as the cancel command clears it, logged, and reported by alert (or
// in the listing's notes when alerts are off). Returns the cancellations made.
QList<GroupCancellation> CancelWonGroups(Auctions& list, const QString& ebayId,
                                         const QSet<QString>& firing = {});

// The sentence "View Bid Status" adds for a member, empty for a listing without a group.
QString StatusSentence(const Auction& auction, const Auctions& list, const QString& ebayId);
// The other pending members of the group that may fire together with this snipe (moment and end in eBay
// time): of two members, the later-ending one fires without knowing the other's outcome when its moment
// comes less than kOutcomeKnownSeconds after the other's end. Their item numbers.
QStringList CloseMembers(const Auctions& list, const QString& number, const DateTime& moment,
                         const DateTime& end, const QString& groupName);

} // namespace SnipeGroup

// The scheduler's part in snipe groups, run at each of its ticks before any bid is due: it refreshes every
// group member kRefreshAfterEndSeconds after its end (while the group still has pending snipes), so its
// outcome is known before the next member's moment, then cancels the pending snipes of the groups that are
// won. A refresh that did not show the end yet is tried again kRetrySeconds later.
class GroupOutcomes
{
public:
    static constexpr int kRetrySeconds = 10;

    // refresh reads one listing afresh. Returns whether a listing was refreshed or a snipe cancelled.
    bool Run(Auctions& list, const DateTime& ebayNow, const std::function<void(Auction&)>& refresh,
             const QString& ebayId, const QSet<QString>& firing = {});
    // The cancellations of the last Run.
    const QList<GroupCancellation>& Cancelled() const { return m_cancelled; }

private:
    QHash<QString, DateTime> m_tried;
    QList<GroupCancellation> m_cancelled;
};

namespace SnipeGroupText {
inline constexpr char16_t kContext[] = u"SnipeGroup.CancelWonGroups";
inline constexpr char16_t kCancelled[] = u"Pending bid on {N} cancelled: group {G} already won with item {M}";
inline constexpr char16_t kNoteStamp[] = u"{now}: ";
inline constexpr char16_t kTooLong[] = u"The group \"{G}\" is longer than 20 characters.";
inline constexpr char16_t kBadCount[] =
    u"The wanted count of group \"{G}\" must be a whole number from 1 to 999.";
inline constexpr char16_t kStatus[] =
    u" It belongs to group \"{G}\" ({M} listings): once {C} of them are won, the "
    u"group's remaining pending bids are cancelled. Won so far: {W}.";
inline constexpr char16_t kCloseWarning[] =
    u"Another listing of group \"{G}\" ends within seconds of this one ({L}). Its outcome may not be "
    u"known before this bid is placed, so both bids may be placed and both listings won.";
inline constexpr char16_t kStatusDone[] =
    u" Its group \"{G}\" is already won: the remaining snipes of the group are cancelled.";
} // namespace SnipeGroupText
