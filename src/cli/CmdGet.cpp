/*
 * Prints a web page for the get command, fetched either with GetHTML or, when --session is given,
 * with OpenURL on the ordinary or the mature signed-in session. Status texts go to the error
 * stream through a UI hook that a scope guard removes on every return. The page is written with a
 * newline added when it lacks one, and an empty page gives exit 1.
 */
#include "CliCommand.h"

#include "core/UiHooks.h"
#include "web/HttpTransport.h"

#include <QScopeGuard>

using namespace Qt::Literals::StringLiterals;

namespace {

// The status-bar text goes to the error stream.
class CliUi : public UiHooks
{
public:
    explicit CliUi(QTextStream& err) : m_err(err) {}
    void SetStatusText(const QString& text) override { m_err << text << '\n'; }

private:
    QTextStream& m_err;
};

int Get(CliContext& ctx)
{
    QStringList args = ctx.args;
    const bool hasSession = args.contains(u"--session"_s);
    bool found = false;
    // --session present in the arguments but not reported found by TakeOption counts as a usage
    // error, as does any session name other than ordinary or mature.
    const QString session = CliArgs::TakeOption(args, u"--session"_s, &found);
    if (args.size() != 1 || args.first().startsWith(u"--") || (hasSession && !found) ||
        (found && session != u"ordinary" && session != u"mature")) {
        ctx.err << "usage: morvask-cli get URL [--session ordinary|mature]\n";
        return 2;
    }
    const QString url = args.first();

    CliUi ui(ctx.err);
    SetUi(&ui);
    const auto restore = qScopeGuard([] { SetUi(nullptr); });

    QString page;
    if (!found) {
        page = GetHTML(url);
    } else {
        bool mature = session == u"mature";
        page = OpenURL(url, mature);
    }
    ctx.out << page;
    if (!page.isEmpty() && !page.endsWith(u'\n'))
        ctx.out << '\n';
    return page.isEmpty() ? 1 : 0;
}

const CliCommand kGet(u"get"_s, u"get URL [--session ordinary|mature]"_s,
                      u"print a page read anonymously, or on a signed-in session"_s, Get);

} // namespace
