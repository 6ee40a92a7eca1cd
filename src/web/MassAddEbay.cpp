/*
 * Finds item numbers for a mass add and adds them to the auction list. Run reads them from a
 * seller's or bidder's list page, or from the watch list after signing in. It makes up to two
 * attempts within one discovery deadline. AddFound asks the user, adds each number through
 * AuctionListOps and reports those that did not appear in the list. While this runs the host is
 * busy and its refresh timer stopped; Restore puts both back on every way out. The readers only
 * search page text, leaving out duplicates and numbers the list already holds.
 */
#include "MassAddEbay.h"

#include "AuctionListOps.h"
#include "HttpTransport.h"
#include "PageSearch.h"
#include "RequestDeadline.h"
#include "SignIn.h"
#include "Sites.h"

#include "core/Auctions.h"
#include "core/Clock.h"
#include "core/Formats.h"
#include "core/Log.h"
#include "core/MorvaskError.h"
#include "core/ProgramFolder.h"
#include "core/Settings.h"
#include "core/Text.h"
#include "core/TextFile.h"
#include "core/TextHelpers.h"
#include "core/UiHooks.h"

#include <QFile>
#include <QSet>

using namespace MassAddText;
using namespace Qt::Literals::StringLiterals;

namespace {

QString Count(qsizetype n)
{
    return Formats::FormatNumber(static_cast<qint64>(n), Str(kCountPicture));
}

bool AllDigits(const QString& text)
{
    if (text.isEmpty())
        return false;
    // Only ASCII digits pass, and an empty text never does. For example, 12345 passes but 12 345
    // fails.
    for (const QChar c : text)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

// The watch-list page is a private page of the user's account: only its owner may read the copy.
void WriteWatchListDump(const QString& page)
{
    const QString path =
        ProgramFile(Str(kDumpPrefix) + Formats::FormatDate(LocalNow(), Str(kDumpStamp)) + Str(kDumpSuffix));
    LogIt(Str(kWatchContext), Str(kWritingOut) + path);
    constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    QFile f(path);
    // When the file cannot be opened, the page is not written; the log line above is the only
    // trace.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate, kOwnerOnly))
        return;
    // An older copy of the same second keeps its permissions through the truncation.
    f.setPermissions(kOwnerOnly);
    // Written in Windows-1252 with a CRLF ending.
    f.write(TextFile::ToWindows1252(page + u"\r\n"_s));
}

} // namespace

MassAddSource MassAddSourceFromSetting(int value)
{
    // Setting values 1 and 2 choose the bidder list and the watch list; 0 and every other value
    // fall back to the seller list.
    switch (value) {
    case 1:
        return MassAddSource::Bidder;
    case 2:
        return MassAddSource::WatchList;
    default:
        return MassAddSource::Seller;
    }
}

const QStringList& MassAddLimitTexts()
{
    // The choices the limit is picked from. "All" is not a number, so MassAddLimitFromText gives
    // it the no-limit value.
    static const QStringList texts{u"All"_s, u"5"_s, u"10"_s, u"25"_s, u"50"_s, u"100"_s, u"200"_s};
    return texts;
}

int MassAddLimitFromText(const QString& text)
{
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    // A text that is not a positive integer, such as All, 0 or -5, gives 10000. For example, " 25
    // " gives 25.
    return ok && n > 0 ? n : 10000;
}

namespace MassAddReaders {

// Each link after the item marker is read up to its closing quote. Line breaks and anything from #
// on are dropped, and the rest goes through RemoveNonNumeric. Numbers come back in page order,
// leaving out duplicates and known items, until limit is reached.
QStringList ListedItemNumbers(const QString& page, int limit, const KnownItem& known)
{
    QStringList found;
    if (limit <= 0)
        return found;
    QSet<QString> seen;
    // Links are taken only up to the last row of the table: the rest of the page is not the user's list.
    const qsizetype lastRowEnd = PageSearch::UpperKeepLength(page).lastIndexOf(QStringView(kRowEnd));
    const QStringView marker(kItemMarker);
    for (qsizetype pos = PageSearch::Find(page, marker); pos >= 0;
         pos = PageSearch::Find(page, marker, pos + 1)) {
        const qsizetype start = pos + marker.size();
        const std::optional<QString> link = PageSearch::UpTo(page, start, u"\"");
        // A link with no closing quote ends the search, keeping the numbers found so far.
        if (!link)
            break;
        // A link past the last row end is skipped, and so is every link when the page has no row
        // end (lastRowEnd is -1). The search goes on.
        if (lastRowEnd < start)
            continue;
        QString text = *link;
        text.remove(u'\r').remove(u'\n');
        if (const qsizetype hash = text.indexOf(u'#'); hash >= 0)
            text.truncate(hash);
        const QString number = RemoveNonNumeric(text).trimmed();
        if (number.isEmpty() || seen.contains(number) || (known && known(number)))
            continue;
        seen.insert(number);
        found << number;
        if (found.size() >= limit)
            break;
    }
    return found;
}

std::optional<QString> BiddingOnLink(const QString& accountPage)
{
    // Every blank is removed after cleaning, so the marker and the link are matched in that
    // blank-free form. The link's &amp; entities become &.
    const QString page = CleanHTML(accountPage).remove(u' ');
    const qsizetype start = PageSearch::Find(page, MyEbayBiddingOnMarker());
    if (start < 0)
        return std::nullopt;
    const std::optional<QString> link = PageSearch::UpTo(page, start, u"\"");
    if (!link)
        return std::nullopt;
    return QString(*link).replace(u"&amp;"_s, u"&"_s);
}

std::optional<QStringList> WatchListItemNumbers(const QString& page, int limit, const KnownItem& known)
{
    // The watch list starts at either of two heading forms. No heading gives nullopt, while a
    // heading with no items gives an empty list.
    qsizetype start = PageSearch::Find(page, kWatchHeadingFont);
    if (start < 0)
        start = PageSearch::Find(page, kWatchHeadingSpan);
    if (start < 0)
        return std::nullopt;
    // With no end marker the search runs to the end of the page.
    const qsizetype end = PageSearch::Find(page, kWatchEnd, start);
    QStringList found;
    QSet<QString> seen;
    const QStringView marker(kWatchItem);
    for (qsizetype pos = PageSearch::Find(page, marker, start); pos >= 0 && found.size() < limit;
         pos = PageSearch::Find(page, marker, pos + 1)) {
        if (end >= 0 && pos > end)
            break;
        // Each number runs up to the next &. One that is not all digits is skipped, and a missing
        // & ends the search.
        const std::optional<QString> number = PageSearch::UpTo(page, pos + marker.size(), u"&");
        if (!number)
            break;
        const QString n = number->trimmed();
        if (!AllDigits(n) || seen.contains(n) || (known && known(n)))
            continue;
        seen.insert(n);
        found << n;
    }
    return found;
}

} // namespace MassAddReaders

bool MassAddEbay::Known(const QString& number) const
{
    return m_list.Contains(number);
}

std::optional<QStringList> MassAddEbay::ReadListPage(const QString& url, int limit)
{
    const QString ctx = Str(kOkContext);
    LogIt(ctx, Str(kGettingHtml));
    // A page that could not be read is a failure, not a list without items: only a whole, successful answer
    // is searched.
    const HttpTransport::BinaryAnswer answer = Transport().GetBinary(url, AnswerKind::ListPage);
    if (const QString why = answer.Problem(); !why.isEmpty()) {
        // Only an answer that never reached eBay sets the no-internet status. Every problem is
        // logged and gives nullopt, which Run may try once more.
        if (answer.Unreached())
            Ui().SetStatusText(Str(TransportText::kNoInternetStatus));
        LogIt(ctx, Str(kListPageUnread) + why);
        return std::nullopt;
    }
    const QString page = HttpTransport::DecodeBody(answer.body, answer.contentType);
    return MassAddReaders::ListedItemNumbers(page, limit, [this](const QString& n) { return Known(n); });
}

// Signs in, opens the account page, follows its bidding-on link and reads the watch list there. A
// sign-in that fails returns nullopt at once. Later failures throw and are caught below: they are
// logged, the last page read is dumped, and nullopt is returned.
std::optional<QStringList> MassAddEbay::GetWatchList(const QString& userId, const QString& password,
                                                     int limit)
{
    const QString ctx = Str(kWatchContext);
    QString lastPage;
    try {
        LogIt(ctx, Str(kExecutingWatch));
        SignInOutcome signIn = SignInOutcome::Refused;
        if (!eBaySignIn(UrlEncode(userId), UrlEncode(password), false, &signIn)) {
            // No answer at all says nothing of the password: that is a failure to read, not a refusal.
            m_signInFailed = signIn == SignInOutcome::Refused;
            return std::nullopt;
        }
        bool mature = false;
        lastPage = OpenURL(MyEbayAccountUrl(userId), mature);
        const std::optional<QString> link = MassAddReaders::BiddingOnLink(lastPage);
        if (!link)
            throw MorvaskError(ErrorNumber::kInvalidCall, u"frmMassAddEbay"_s,
                               u"No link to the bidding-on page in My eBay"_s);
        // The watch list of a busy account is a long page; it may be no longer than a list page.
        OpenRequest biddingOn;
        biddingOn.url = *link;
        biddingOn.kind = AnswerKind::ListPage;
        const OpenResult read = OpenURL(biddingOn);
        // A failed read leaves an empty page. It has no watch heading, so the search below throws.
        lastPage = read.kind == OpenResult::Kind::Failed ? QString() : read.page;
        const std::optional<QStringList> numbers = MassAddReaders::WatchListItemNumbers(
            lastPage, limit, [this](const QString& n) { return Known(n); });
        if (!numbers)
            throw MorvaskError(ErrorNumber::kInvalidCall, u"frmMassAddEbay"_s,
                               u"No watch list on the bidding-on page"_s);
        LogIt(ctx, Str(kCountIs) + QString::number(numbers->size()));
        return numbers;
    } catch (const std::exception& e) {
        LogError(ctx, e);
        WriteWatchListDump(lastPage);
        return std::nullopt;
    }
}

void MassAddEbay::Restore()
{
    // The timer restarts only if Run found it running. The flag is then cleared, so a later call
    // does not start it again.
    m_host.SetBusy(false);
    if (m_timerWasRunning) {
        m_host.SetRefreshTimerRunning(true);
        m_timerWasRunning = false;
    }
}

MassAddOutcome MassAddEbay::Run(MassAddSource source, const QString& userIdText, const QString& password,
                                int limit)
{
    const QString ctx = Str(kOkContext);
    m_found.clear();
    m_added.clear();
    m_notAdded.clear();
    // Cleared before the try, so Restore, which runs on every exit, restarts the timer only when
    // this run stopped it.
    m_timerWasRunning = false;
    try {
        const QString userId = userIdText.trimmed();
        m_host.SetBusy(true);
        m_timerWasRunning = m_host.RefreshTimerRunning();
        m_host.SetRefreshTimerRunning(false);

        QString url;
        // The watch list needs no address here, so url stays empty for it.
        if (source == MassAddSource::Seller) {
            url = SellerListUrl(userId);
            LogIt(ctx, Str(kBySeller));
        } else if (source == MassAddSource::Bidder) {
            url = BidderListUrl(userId);
            LogIt(ctx, Str(kByBidder));
        }

        m_signInFailed = false;
        // Finding the numbers (signing in, reading the pages, both attempts) has one deadline of its own;
        // adding them afterwards reads one page per listing, each with its own. The password goes to eBay as
        // typed: blanks around it are part of it, and a trimmed one is refused.
        std::optional<QStringList> found;
        {
            const RequestDeadline discovery{QDeadlineTimer(m_discoveryMs)};
            // There are at most two attempts. A sign-in refusal ends the run at once with its
            // message. An expired discovery deadline stops before a second try and falls through
            // to the not-found message.
            for (int attempt = 1; attempt <= 2 && !found; ++attempt) {
                found = source == MassAddSource::WatchList ? GetWatchList(userId, password, limit)
                                                           : ReadListPage(url, limit);
                if (found)
                    break;
                if (m_signInFailed) {
                    Restore();
                    Ui().MessageBox(Str(kSignInTitle), Str(kSignInText), UiHooks::Icon::Critical,
                                    UiHooks::Buttons::Ok);
                    return MassAddOutcome::SignInFailed;
                }
                if (RequestDeadline::Current().hasExpired()) {
                    LogIt(ctx, Str(kDiscoveryTimedOut));
                    break;
                }
            }
        }
        // Any list, even an empty one, goes on to AddFound. Only the absence of a list gives the
        // not-found message and Failed.
        if (found) {
            m_found = *found;
            const MassAddOutcome outcome = AddFound(source, userId);
            Restore();
            return outcome;
        }
        Restore();
        Ui().MessageBox(Str(kLoadTitle), Str(kNoneFound) + u"\r\n"_s + Str(kCertain),
                        UiHooks::Icon::Information, UiHooks::Buttons::Ok);
        return MassAddOutcome::Failed;
    } catch (const std::exception& e) {
        LogError(ctx, e);
        Restore();
        m_host.SetProgress(QString());
        return MassAddOutcome::Error;
    }
}

MassAddOutcome MassAddEbay::AddFound(MassAddSource source, const QString& userId)
{
    const QString ctx = Str(kOkContext);
    const qsizetype count = m_found.size();
    // An empty list returns NothingFound. Run then calls Restore again, which finds the timer flag
    // already cleared.
    if (count == 0) {
        Restore();
        Ui().MessageBox(Str(kLoadTitle), Str(kNoneFound), UiHooks::Icon::Information, UiHooks::Buttons::Ok);
        return MassAddOutcome::NothingFound;
    }
    // A single number is named in the question; several are given only as a count in the count
    // picture.
    const QString question = count == 1 ? Str(kOneFoundLead) + m_found.first() + Str(kOneFoundTail)
                                        : Count(count) + Str(kManyFoundTail);
    // Busy is lifted while the question is shown, and set again only after Yes.
    m_host.SetBusy(false);
    if (Ui().MessageBox(Str(kAskTitle), question, UiHooks::Icon::Question, UiHooks::Buttons::YesNo) !=
        UiHooks::Answer::Yes) {
        Restore();
        LogIt(ctx, Str(kDeclined));
        return MassAddOutcome::Declined;
    }
    m_host.SetBusy(true);

    LogIt(ctx, Str(kAddingLead) + QString::number(count) + Str(kAddingTail));
    // The user's own bids: what they bid on is theirs unless it already carries a bid status.
    const bool ownBids = source == MassAddSource::Bidder &&
                         userId.compare(CurrentSettings().EbayID.trimmed(), Qt::CaseInsensitive) == 0;
    for (qsizetype i = 0; i < count; ++i) {
        const QString& number = m_found.at(i);
        m_host.SetProgress(Str(kLeftToAdd) + Count(count - i));
        // Whether a number was added is judged by its presence in the list afterwards, not by
        // Add's result.
        AuctionListOps::Add(m_list, number, 1);
        if (m_list.Exists(number)) {
            m_added << number;
            Auction* a = m_list.Item(number);
            if (ownBids && a && a->MyBidStatus().trimmed().isEmpty())
                a->SetMyBidStatus(Str(kPlaced));
        } else {
            m_notAdded << number;
        }
        // Events are processed after each item, which lets the progress text update.
        Ui().ProcessEvents();
    }
    LogIt(ctx, Str(kDoneAdding));
    if (!m_notAdded.isEmpty()) {
        // Busy is lifted while the warning lists the numbers not added, separated by commas.
        m_host.SetBusy(false);
        Ui().MessageBox(Str(kErrorTitle),
                        Str(kUnableLead) + Count(m_notAdded.size()) + Str(kUnableTail) + u"\r\n\r\n"_s +
                            m_notAdded.join(u", "_s),
                        UiHooks::Icon::Warning, UiHooks::Buttons::Ok);
        m_host.SetBusy(true);
    }
    // The grid is rebuilt once, after all items, and before the finished message.
    m_host.RebuildGrid();
    Restore();
    m_host.SetProgress(QString());
    Ui().MessageBox(Str(kFinishedTitle), Str(kFinished), UiHooks::Icon::Information, UiHooks::Buttons::Ok);
    m_host.EnableRowCommands();
    return MassAddOutcome::Added;
}
