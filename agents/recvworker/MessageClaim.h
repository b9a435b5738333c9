#pragma once

#include <atomic>

// The hand-over of one message between a manager and its worker, decided
// without calling into the worker: the worker claims the message just before
// ProcMain, the manager may cancel it while it is unclaimed, and the worker
// records the outcome when ProcMain is over. Shared by both threads.
class MessageClaim
{
public:
    enum State { Held, Started, Cancelled, Succeeded, Failed };

    // Worker: true when ProcMain may run (the manager did not cancel first).
    bool claim() { return exchange(Held, Started); }
    // Manager: true when ProcMain will never run for the message.
    bool cancel() { return exchange(Held, Cancelled); }
    // Worker, after ProcMain (or its error).
    void finish(bool success) { exchange(Started, success ? Succeeded : Failed); }

    State state() const { return m_state.load(); }
    bool isOver() const { const State s = state(); return s == Succeeded || s == Failed; }

private:
    bool exchange(State from, State to)
    {
        State expected = from;
        return m_state.compare_exchange_strong(expected, to);
    }

    std::atomic<State> m_state{Held};
};
