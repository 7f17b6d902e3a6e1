// Work deferred while VIs load: queued actions run once the outermost load
// scope has ended.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "manager/report/MgErr.h"

// The argument of a deferred action; the queue owns it.
class DeferredActionArg {
public:
    virtual ~DeferredActionArg() = default;
};

typedef void (*DeferredActionProc)(DeferredActionArg* arg);

inline constexpr int32_t kListFront = 0;
inline constexpr int32_t kListEnd = 0x7FFFFFFF;

class DeferredActionAgent {
public:
    DeferredActionAgent() = default;
    // Actions still queued are freed without running.
    ~DeferredActionAgent() = default;
    DeferredActionAgent(DeferredActionAgent const&) = delete;
    DeferredActionAgent& operator=(DeferredActionAgent const&) = delete;

    void Begin() { ++m_count; }
    // One scope less; at 0 the queue runs in order and empties. A count
    // below 0 is reported and set to 0.
    void Finish();
    // Queues the action (at the front when atFront); 2 when memory is short,
    // the argument then freed.
    MgErr Add(DeferredActionProc proc, DeferredActionArg* arg, bool atFront);
    // Frees what is queued without running it.
    void Discard() { m_queue.clear(); }

    int32_t Count() const { return m_count; }
    size_t Queued() const { return m_queue.size(); }

private:
    struct DeferredAction {
        DeferredActionProc proc;
        std::unique_ptr<DeferredActionArg> arg;
    };

    int32_t m_count = 0;
    std::vector<DeferredAction> m_queue;
};

// A load scope.
class DeferVICalls {
public:
    DeferVICalls() { m_agent.Begin(); }
    ~DeferVICalls() { m_agent.Finish(); }
    DeferVICalls(DeferVICalls const&) = delete;
    DeferVICalls& operator=(DeferVICalls const&) = delete;

    static bool IsDeferring() { return m_agent.Count() > 0; }
    // Queues the action whether or not a scope is open.
    static MgErr Defer(DeferredActionProc proc, DeferredActionArg* arg, bool atFront) {
        return m_agent.Add(proc, arg, atFront);
    }

    static DeferredActionAgent m_agent;
};

// Gives the load by path its scopes (begin 1 opens one, 0 ends one).
void InstallDeferVICalls();
// At exit: what is still queued is freed without running.
void DisposeDeferredActions();
