/*
 * Counts open load scopes and runs the queued actions when the count returns to 0; the
 * DeferVICalls objects and the installed hook share one agent, so their scopes nest together.
 */
#include "panel/load/DeferVICalls.h"

#include <new>

#include "linker/locate/VILoadHooks.h"
#include "manager/report/DebugStream.h"

static const char _rcsid_[] = "";

DeferredActionAgent DeferVICalls::m_agent;

void DeferredActionAgent::Finish() {
    if (--m_count < 0) {
        DebugStream("panel/DeferVICalls", __LINE__, _rcsid_, kDWarn) << "DeferredActionAgent count is negative";
        m_count = 0;
    }
    if (m_count != 0)
        return;
    // Actions queued while these run wait for the next end of a scope.
    std::vector<DeferredAction> running;
    // The swap also keeps this loop's iterators valid when an action queues another.
    running.swap(m_queue);
    for (DeferredAction& action : running) {
        action.proc(action.arg.get());
        // Each argument is freed before the next action starts.
        action.arg.reset();
    }
}

MgErr DeferredActionAgent::Add(DeferredActionProc proc, DeferredActionArg* arg, bool atFront) {
    // Ownership is taken first, so each failing return below frees the argument.
    std::unique_ptr<DeferredActionArg> owned(arg);
    if (!proc)
        return mgArgErr;
    try {
        DeferredAction action{proc, std::move(owned)};
        m_queue.insert(atFront ? m_queue.begin() : m_queue.end(), std::move(action));
    } catch (std::bad_alloc const&) {
        return mFullErr;
    }
    return mgNoErr;
}

void InstallDeferVICalls() {
    gVILoadHooks.deferVICalls.store([](int32_t begin) {
        if (begin)
            DeferVICalls::m_agent.Begin();
        else
            DeferVICalls::m_agent.Finish();
    });
}

void DisposeDeferredActions() {
    DeferVICalls::m_agent.Discard();
}
