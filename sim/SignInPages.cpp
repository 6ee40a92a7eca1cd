/*
 * Builds the HTML pages the simulator serves for signing in, signing out and the mature-audiences
 * login. SignInAnswerPage and AdultLoginAnswerPage pick a page from an answer name chosen by
 * SimCore, either queued by a test or worked out from the user's password. Each page is built from
 * fixed text plus ctx.base or an escaped user id.
 */
#include "SimPages.h"
#include "SimText.h"

namespace SimPages {

// The form submits by GET to ctx.base plus the ISAPI path with MfcISAPICommand=SignInWelcome and
// fields "userid" and "pass", the names SimCore::SignInWelcome reads back.
QString SignInPage(const Context& ctx)
{
    return QStringLiteral(
               "<html><head><title>eBay Sign In</title></head>\n<body>\n"
               "<table width=\"100%\"><tr><td width=\"50%\" valign=\"top\"><font size=\"3\"><b>New to "
               "eBay?</b></font><br>\n"
               "<font size=\"2\">If you want to sign in, you'll need to register first.</font></td>\n"
               "<td width=\"50%\" valign=\"top\"><font size=\"3\"><b>Already an eBay user?</b></font><br>\n"
               "<form method=\"get\" action=\"") +
           ctx.base +
           QStringLiteral(
               "/aw-cgi/eBayISAPI.dll\"><input type=hidden name=\"MfcISAPICommand\" "
               "value=\"SignInWelcome\">\n"
               "User ID: <input type=text name=\"userid\"> Password: <input type=password name=\"pass\">\n"
               "<input type=submit value=\"Sign In &gt;\"></form></td></tr></table>\n</body></html>\n");
}

// Known answers are "welcome", "inputError" and "tryAgain". Every other name gets the fallback
// refusal, which reuses the sign-in form: it takes SignInPage's text after its first "<body>\n",
// so the form follows the refusal line.
QString SignInAnswerPage(const QString& answer, const QString& userId, const Context& ctx)
{
    const QString id = SimText::Html(userId);
    if (answer == QLatin1String("welcome"))
        return QStringLiteral("<html><head><title>Welcome to eBay</title></head>\n<body>\n"
                              "<p><font size=\"4\"><b>Welcome to eBay, ") +
               id +
               QStringLiteral("!</b></font></p>\n<p><font size=\"2\">You are now signed "
                              "in.</font></p>\n</body></html>\n");
    if (answer == QLatin1String("inputError"))
        return QStringLiteral("<html><head><title>eBay Input Error</title></head>\n<body>\n"
                              "<p><font size=\"3\"><b>Your User ID or password is incorrect.</b></font></p>\n"
                              "<p><font size=\"2\">Check the spelling of your User ID and that Caps Lock is "
                              "off.</font></p>\n</body></html>\n");
    // Same title as the welcome page, but the body has no "signed in" text. SimCore gives this
    // answer a session that is not signed in.
    if (answer == QLatin1String("tryAgain"))
        return QStringLiteral("<html><head><title>Welcome to eBay</title></head>\n<body>\n"
                              "<p><font size=\"4\"><b>Welcome to eBay, ") +
               id +
               QStringLiteral("!</b></font></p>\n<p><font size=\"2\">Your session could not be started. "
                              "Please try again.</font></p>\n</body></html>\n");
    // "wrongPassword" and anything else: a refusal without the words that make the program retry.
    return QStringLiteral("<html><head><title>eBay Sign In</title></head>\n<body>\n"
                          "<p><font size=\"3\"><b>The password you entered does not match the User "
                          "ID.</b></font></p>\n") +
           SignInPage(ctx).section(QStringLiteral("<body>\n"), 1);
}

QString SignOutPage(const Context& ctx)
{
    // The sign-out page is fixed text, so the context is not needed.
    Q_UNUSED(ctx);
    return QStringLiteral("<html><head><title>eBay Sign Out</title></head>\n<body>\n"
                          "<p><font size=\"3\"><b>You have signed out.</b></font></p>\n</body></html>\n");
}

QString AdultLoginAnswerPage(const QString& answer, const Context& ctx)
{
    if (answer == QLatin1String("authorized"))
        return QStringLiteral(
            "<html><head><title>eBay Mature Audiences</title></head>\n<body>\n"
            "<p><font size=\"3\"><b>You are now authorized to visit all of the listings on eBay, "
            "including the Mature Audiences category.</b></font></p>\n</body></html>\n");
    // SimCore picks "askAgain" for an unknown user or a wrong password, so the user is shown the
    // adult login form again.
    if (answer == QLatin1String("askAgain"))
        return AdultLoginPage(ctx);
    // Any other name, including "refused", gets the refusal page.
    return QStringLiteral(
        "<html><head><title>eBay Mature Audiences</title></head>\n<body>\n"
        "<p><font size=\"3\"><b>Sorry, this account may not view Mature Audiences listings.</b></font></p>\n"
        "</body></html>\n");
}

} // namespace SimPages
