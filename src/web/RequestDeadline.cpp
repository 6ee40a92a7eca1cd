/*
 * A per-thread deadline that scopes tighten. Each RequestDeadline saves the current deadline,
 * installs the new one or the earlier of the two, and restores the saved one when destroyed, so
 * scopes must end in reverse order.
 */
#include "RequestDeadline.h"

namespace {
thread_local QDeadlineTimer t_deadline(QDeadlineTimer::Forever);
} // namespace

RequestDeadline::RequestDeadline(QDeadlineTimer deadline, Nesting nesting) : m_previous(t_deadline)
{
    t_deadline = nesting == Nesting::Replace ? deadline : Within(deadline);
}

RequestDeadline::~RequestDeadline()
{
    t_deadline = m_previous;
}

QDeadlineTimer RequestDeadline::Current()
{
    return t_deadline;
}

QDeadlineTimer RequestDeadline::Within(QDeadlineTimer other)
{
    if (t_deadline.isForever())
        return other;
    if (other.isForever())
        return t_deadline;
    // The earlier deadline wins; on a tie the current one is kept.
    return other.deadline() < t_deadline.deadline() ? other : t_deadline;
}
