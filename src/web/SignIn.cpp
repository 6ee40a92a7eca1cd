/*
 * Signs in to eBay on the ordinary and the mature-audiences sessions by requesting the sign-in
 * addresses through OpenURL and searching eBay's answer for fixed phrases, and keeps the
 * program-wide record of who is signed in. The record is one function-local static, written here
 * only under g_stateMutex. Each session has its own recursive turn lock, taken by
 * SessionSignInTurn, so a sign-out, the sign-in attempts and the adult-area login of one session
 * run as one unit. Failed sign-ins are prepended to HTML files in the program folder. The public
 * entry points catch exceptions and log them rather than letting them out.
 */
#include "SignIn.h"

#include "HttpTransport.h"
#include "ItemRefresh.h"
#include "RequestDeadline.h"
#include "Sites.h"

#include "core/Clock.h"
#include "core/Log.h"
#include "core/MorvaskError.h"
#include "core/PageDump.h"
#include "core/ProgramFolder.h"
#include "core/Settings.h"
#include "core/TextHelpers.h"
#include "core/UiHooks.h"

#include <QCoreApplication>
#include <QFile>
#include <QMutex>
#include <QRecursiveMutex>
#include <QSaveFile>
#include <QThread>

using namespace SignInText;
using namespace Qt::StringLiterals;

namespace {

// The SignInText arrays are null-terminated literals, so fromUtf16 with its default length reads
// each one up to its terminator.
QString Str(const char16_t* s)
{
    return QString::fromUtf16(s);
}

// The sign-in loop repeats only while eBay answers with its input-error page. The adult-area loop
// repeats only while eBay asks for the ID and password again.
constexpr int kMaxSignInAttempts = 5;
constexpr int kMaxAdultAttempts = 5;

// g_stateMutex guards the record that CurrentSignIn returns. g_sessionTurns holds one recursive
// lock per session: index 0 for the ordinary session and 1 for the mature one. Because the locks
// are recursive, a thread that holds a turn can take the same turn again.
QMutex g_stateMutex;
QRecursiveMutex g_sessionTurns[2];

// Without a QCoreApplication this also answers true, so such code waits like the application
// thread instead of checking thread interruption and deadlines.
bool OnApplicationThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return !app || QThread::currentThread() == app->thread();
}

// A new entry goes in front of what the file holds; the old lines are joined without their breaks.
void PrependEntry(const QString& fileName, const QString& userId, const char16_t* tail, const QString& answer)
{
    PageDump::Prepend(ProgramFile(fileName), u"<h3>"_s + GeneralDateText(LocalNow()) + u" - "_s + userId +
                                                 Str(tail) + answer + u"<br><br>"_s);
}

void LogSignIn(const char16_t* message)
{
    LogIt(Str(kSignInContext), Str(message));
}

// Each attempt first fetches the sign-in page and discards the answer. It then requests the
// sign-in address with the credentials and leaves eBay's answer in `answer` for the caller.
// `session` is set to `mature` again before the second request, because it is passed as a variable
// rather than a constant, and this keeps both requests on the same session.
bool SignInAttempts(const QString& userId, const QString& password, bool mature, QString& answer)
{
    for (int attempt = 1;; ++attempt) {
        // Checked on every pass: empty credentials clear the signed-in part of the record and end
        // the loop before any request is made.
        if (userId.isEmpty() || password.isEmpty()) {
            ClearSignedInState();
            return false;
        }
        bool session = mature;
        OpenURL(SignInPageUrl(), session); // only collects eBay's cookie
        LogIt(Str(kSigningInContext), Str(kSigningIn));
        session = mature;
        answer = OpenURL(SignInUrl(userId, password), session);

        // The welcome phrase is matched case-sensitively on the answer as received. A welcome
        // writes the record before the input-error check, so a later retry or a "try again" return
        // can run with that state already set.
        const bool welcomed = answer.contains(QStringView(kWelcome));
        if (welcomed) {
            QMutexLocker lock(&g_stateMutex);
            SignInState& state = CurrentSignIn();
            state.SignedInUserID = userId;
            state.SignedInPassword = password;
            state.SignedInTime = LocalNow();
        } else {
            LogSignIn(kSignInFailed);
            ClearSignedInState();
        }

        // The input-error and try-again phrases are matched on the lowered answer. For example, an
        // input error on attempts 1 to 4 logs "failure #n" and retries. On attempt 5 it logs the
        // maximum, clears the state and returns false.
        const QString lower = answer.toLower();
        if (lower.contains(QStringView(kInputError))) {
            if (attempt < kMaxSignInAttempts) {
                LogIt(Str(kSignInContext),
                      Str(kFailureNumber) + QString::number(attempt) + Str(kAttemptingAgain));
                continue;
            }
            LogSignIn(kMaximumFailures);
            ClearSignedInState();
            return false;
        }
        // "please try again" fails the sign-in but leaves the state a welcome has set.
        return welcomed && !lower.contains(QStringView(kTryAgain));
    }
}

// Gives the item page refresh the adult-area login and the mature credentials held in the record.
// It reads the credentials through a snapshot and clears them under the guard.
class SignInAdultLogin : public AdultSignIn
{
public:
    // The `::` qualifier calls the free AdultLogin below rather than this override, with no
    // outcome pointer.
    bool AdultLogin(QString& userId, QString& password) override { return ::AdultLogin(userId, password); }
    bool HasMatureCredentials() const override
    {
        const SignInState s = SignInSnapshot();
        return !s.MatureUserID.isEmpty() && !s.MaturePassword.isEmpty();
    }
    void ClearMatureCredentials() override
    {
        QMutexLocker lock(&g_stateMutex);
        CurrentSignIn().MatureUserID.clear();
        CurrentSignIn().MaturePassword.clear();
    }
};

} // namespace

DateTime NoSignInTime()
{
    return DateTime::FromParts(1800, 1, 1);
}

SignInState& CurrentSignIn()
{
    // The record is built once, on the first call. The reference is returned unguarded, so code in
    // this file writes through it only while holding g_stateMutex.
    static SignInState state{QString(), QString(), NoSignInTime(), QString(), QString()};
    return state;
}

SignInState SignInSnapshot()
{
    // The copy is taken while the lock is held, so a reader never sees a record that is only half
    // updated.
    QMutexLocker lock(&g_stateMutex);
    return CurrentSignIn();
}

SessionSignInTurn::SessionSignInTurn(bool mature) : m_session(mature ? 1 : 0)
{
    QRecursiveMutex& turn = g_sessionTurns[m_session];
    // On the application thread the wait has no limit. It alternates a 20 ms lock attempt with up
    // to 20 ms of event processing.
    if (OnApplicationThread()) {
        // The window stays alive while another thread's sign-in finishes.
        while (!turn.tryLock(20))
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        m_held = true;
        return;
    }
    // Worker threads try in 50 ms slices. When they give up, m_held stays false, the destructor
    // unlocks nothing, and the caller goes on without the turn.
    while (!turn.tryLock(50)) {
        // The thread is ending, or its requests' deadline has passed: they give up at once.
        if (QThread::currentThread()->isInterruptionRequested() || RequestDeadline::Current().hasExpired())
            return;
    }
    m_held = true;
}

// Each successful tryLock is matched by exactly one unlock of the recursive lock. An object that
// gave up unlocks nothing.
SessionSignInTurn::~SessionSignInTurn()
{
    if (m_held)
        g_sessionTurns[m_session].unlock();
}

// Only the signed-in part is cleared here; the mature credentials stay.
void ClearSignedInState()
{
    QMutexLocker lock(&g_stateMutex);
    SignInState& s = CurrentSignIn();
    s.SignedInUserID.clear();
    s.SignedInPassword.clear();
    s.SignedInTime = NoSignInTime();
}

// ClearSignedInState takes and releases g_stateMutex itself. Locking the non-recursive mutex here
// first would deadlock, so the second hold starts after that call returns.
void ResetSignInState()
{
    ClearSignedInState();
    QMutexLocker lock(&g_stateMutex);
    CurrentSignIn().MatureUserID.clear();
    CurrentSignIn().MaturePassword.clear();
}

// The outcome is set to Refused first, so every early return and every caught exception leaves
// Refused. For example, if a password is given and every request comes back empty, there is no
// welcome and no input error, so the attempts return false. An entry with an empty answer is then
// prepended, and the outcome becomes NoAnswer.
bool eBaySignIn(const QString& userId, const QString& password, bool mature, SignInOutcome* outcome)
{
    const auto tell = [outcome](SignInOutcome o) {
        if (outcome)
            *outcome = o;
    };
    tell(SignInOutcome::Refused);
    try {
        // An empty password with a user ID still reaches SignInAttempts, which returns false
        // without any request. In that case no error entry is written and the outcome is Refused.
        if (userId.isEmpty()) {
            LogSignIn(kNoUserId);
            ClearSignedInState();
            return false;
        }
        // eBaySignOut takes this same recursive turn again, so the sign-out and all the attempts
        // run under one turn.
        const SessionSignInTurn turn(mature);
        eBaySignOut(mature);
        QString answer;
        const bool ok = SignInAttempts(userId, password, mature, answer);
        if (!ok && !password.isEmpty())
            PrependEntry(Str(kSignInErrorFile), userId, kSignInEntryTail, answer);
        tell(ok ? SignInOutcome::SignedIn
                : answer.isEmpty() && !password.isEmpty() ? SignInOutcome::NoAnswer
                                                          : SignInOutcome::Refused);
        return ok;
    } catch (const MorvaskError& e) {
        LogIt(Str(kSignInContext), ErrorEntryText(e.Number(), e.Description()));
    } catch (const std::exception& e) {
        LogIt(Str(kSignInContext), ErrorEntryText(0, QString::fromLocal8Bit(e.what())));
    }
    // This line is reached only after an exception. The outcome then stays Refused.
    ClearSignedInState();
    return false;
}

// If the sign-out request throws, ClearCookie is skipped and the error is only logged.
void eBaySignOut(bool mature)
{
    try {
        const SessionSignInTurn turn(mature);
        bool session = mature;
        OpenURL(SignOutUrl(), session);
        Transport().ClearCookie(mature);
    } catch (const MorvaskError& e) {
        LogIt(Str(kSignOutContext), ErrorEntryText(e.Number(), e.Description()));
    } catch (const std::exception& e) {
        LogIt(Str(kSignOutContext), ErrorEntryText(0, QString::fromLocal8Bit(e.what())));
    }
}

// The mature turn is held across the record check and every attempt. Each attempt signs in on the
// mature session (its result is ignored), opens the adult sign-in page, and then requests the
// adult login. The loop goes on only while eBay asks for the ID and password again.
bool AdultLogin(QString& userId, QString& password, SignInOutcome* outcome)
{
    const auto tell = [outcome](SignInOutcome o) {
        if (outcome)
            *outcome = o;
    };
    tell(SignInOutcome::Refused);
    const QString context = Str(kAdultContext);
    // The helper returns false so that each catch can log and return in one statement.
    auto errorEntry = [&context](long number, const QString& description) {
        LogIt(context, u"Error #"_s + QString::number(number) + u": "_s + description);
        return false;
    };
    try {
        // Both parameters are references, so after the substitution the caller holds the settings'
        // encoded ID and password.
        if (userId.isEmpty()) {
            // Every caller passes form-encoded credentials; the user's own are encoded the same way, so they
            // cannot cut the login addresses short either.
            userId = UrlEncode(CurrentSettings().EbayID);
            password = UrlEncode(CurrentSettings().EbayPW);
        }
        if (userId.isEmpty() || password.isEmpty()) {
            LogIt(context, Str(kNoAdultCredentials));
            return false;
        }
        const SessionSignInTurn turn(true);
        const SignInState known = SignInSnapshot();
        if (userId == known.MatureUserID && password == known.MaturePassword) {
            LogIt(context, Str(kUserIdLead) + userId + Str(kAlreadyLoggedIn));
            tell(SignInOutcome::SignedIn);
            return true;
        }
        QString answer;
        for (int attempt = 1; attempt <= kMaxAdultAttempts; ++attempt) {
            eBaySignIn(userId, password, true);
            LogIt(context, Str(kValidatingAdult));
            bool mature = true;
            OpenURL(AdultSignInUrl(userId, password), mature);
            mature = true;
            answer = OpenURL(AdultLoginUrl(userId, password), mature);
            // The record lock covers only this update. It is released explicitly before the next
            // attempt's requests, and on the return paths the locker releases it.
            QMutexLocker lock(&g_stateMutex);
            SignInState& state = CurrentSignIn();
            if (answer.contains(QStringView(kAuthorized))) {
                state.MatureUserID = userId;
                state.MaturePassword = password;
                tell(SignInOutcome::SignedIn);
                return true;
            }
            state.MatureUserID.clear();
            state.MaturePassword.clear();
            lock.unlock();
            if (!answer.contains(QStringView(kAskedAgain))) {
                tell(answer.isEmpty() ? SignInOutcome::NoAnswer : SignInOutcome::Refused);
                return false;
            }
        }
        // This is reached only after five answers that asked for the credentials again. `answer`
        // is the last of them, and the outcome stays Refused.
        LogIt(Str(kAdultFailContext), Str(kAdultFailed));
        PrependEntry(Str(kMatureErrorFile), userId, kAdultEntryTail, answer);
        return false;
    } catch (const MorvaskError& e) {
        return errorEntry(e.Number(), e.Description());
    } catch (const std::exception& e) {
        return errorEntry(0, QString::fromLocal8Bit(e.what()));
    }
}

bool TestEbaySignIn(const QString& userId, const QString& password)
{
    bool ok = false;
    try {
        // The typed values are encoded here because eBaySignIn expects form-encoded credentials.
        // The catch covers what is thrown outside eBaySignIn's own handlers.
        ok = eBaySignIn(UrlEncode(userId), UrlEncode(password), false);
    } catch (const std::exception& e) {
        LogIt(Str(kTestContext), ErrorEntryText(0, QString::fromLocal8Bit(e.what())));
        return false;
    }
    if (ok) {
        Ui().MessageBox(Str(kTestTitle), Str(kTestSucceeded), UiHooks::Icon::Information,
                        UiHooks::Buttons::Ok);
    } else {
        QStringList lines;
        for (const char16_t* line : kTestFailedLines)
            lines << Str(line);
        Ui().MessageBox(Str(kTestTitle), lines.join(u"\r\n"_s), UiHooks::Icon::Critical,
                        UiHooks::Buttons::Ok);
    }
    return ok;
}

void InstallAdultSignIn()
{
    // The function-local static lives for the whole program, so the pointer handed to
    // SetAdultSignIn stays valid. Repeated calls hand over the same object.
    static SignInAdultLogin login;
    SetAdultSignIn(&login);
}
