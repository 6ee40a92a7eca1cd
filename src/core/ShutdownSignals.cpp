/*
 * Carries SIGTERM and SIGINT from a signal handler to the event loop. The handler writes the
 * signal number as one byte into a local socket pair, and a QSocketNotifier on the other end calls
 * Drain, which emits Requested once per byte. The pair sits at namespace scope because the static
 * handler has no object to reach.
 */
#include "ShutdownSignals.h"

#include <QSocketNotifier>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
// Written by the handler, read on the event loop; a handler may only make async-signal-safe calls.
int g_fds[2] = {-1, -1};
} // namespace

void ShutdownSignals::OnSignal(int signalNumber)
{
    const unsigned char byte = static_cast<unsigned char>(signalNumber);
    [[maybe_unused]] const ssize_t written = ::write(g_fds[0], &byte, 1);
}

ShutdownSignals::ShutdownSignals(QObject* parent) : QObject(parent)
{
    // While another object holds the pair, this one installs nothing and stays inactive.
    if (g_fds[0] >= 0)
        return;
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_fds) != 0) {
        g_fds[0] = g_fds[1] = -1;
        return;
    }
    // A burst of signals must never block the handler.
    ::fcntl(g_fds[0], F_SETFL, ::fcntl(g_fds[0], F_GETFL) | O_NONBLOCK);
    ::fcntl(g_fds[1], F_SETFL, ::fcntl(g_fds[1], F_GETFL) | O_NONBLOCK);
    m_notifier = new QSocketNotifier(g_fds[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &ShutdownSignals::Drain);

    struct sigaction action
    {
    };
    action.sa_handler = &ShutdownSignals::OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, &m_oldTerm);
    ::sigaction(SIGINT, &action, &m_oldInt);
}

ShutdownSignals::~ShutdownSignals()
{
    if (!m_notifier)
        return;
    ::sigaction(SIGTERM, &m_oldTerm, nullptr);
    ::sigaction(SIGINT, &m_oldInt, nullptr);
    // The earlier handlers are already restored, so no handler can write once the sockets close;
    // the notifier goes before the descriptor it watches.
    delete m_notifier;
    m_notifier = nullptr;
    ::close(g_fds[0]);
    ::close(g_fds[1]);
    g_fds[0] = g_fds[1] = -1;
}

void ShutdownSignals::Drain()
{
    unsigned char bytes[16];
    // At most 16 bytes are read per wake-up; any left over keep the socket readable, so the
    // notifier fires again.
    const ssize_t n = ::read(g_fds[1], bytes, sizeof bytes);
    for (ssize_t i = 0; i < n; ++i)
        emit Requested(bytes[i]);
}
