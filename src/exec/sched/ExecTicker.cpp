/*
 * Makes running code yield by lowering the yield countdowns in the execution contexts. A pending
 * reset request sets them all to 0 and ends the tick; otherwise CountDown spends a budget per run
 * queue, sized by the work that waits there. The tick number moves the starting context so that
 * the same one is not always chosen.
 */
#include "exec/sched/ExecTicker.h"

#include <algorithm>
#include <atomic>

#include "exec/sched/ExecAtomics.h"
#include "exec/sched/ExecQueue.h"
#include "exec/sched/ExecSystemTables.h"
#include "manager/threads/OccurrenceManager.h"
#include "manager/threads/ThreadManager.h"

namespace {

std::atomic<int32_t> gResetBO{0};
std::atomic<uint32_t> gTicks{0};

bool Skipped(ExecContext const* first) {
    if (!first || !AcquireLoad(first->running))
        return true;
    return (first->priority == kThCritical && gHardWaitTimeCritical.load()) ||
           (first->priority == kThVeryHigh && gHardWaitVeryHigh.load());
}

void CountDown(PrEQ* rq, uint32_t tick) {
    if (!rq->firstContext || rq->nThreads <= 0 || Skipped(rq->firstContext[0]))
        return;
    int32_t const n = rq->nThreads;
    int32_t const pending = OccurGroupHasWork(rq->firstContext[0]->threadGroup) ? 1 : 0;
    // With 4 threads, tick 6, one queued element and pending occurrence work, w is 2 and start is
    // 2: contexts 2, 3, 0, 1 are tried until two have been counted down.
    int32_t const w = std::min(ExecQCount(rq->runQ) + ExecQCount(rq->restQ) + pending, n);
    int32_t const start = static_cast<int32_t>(tick % static_cast<uint32_t>(n));
    for (int32_t k = 0, done = 0; k < n && done < w; ++k) {
        ExecContext* const context = rq->firstContext[(start + k) % n];
        if (!context)
            continue;
        std::atomic_ref<uint32_t> countdown(context->yieldCountdown);
        uint32_t v = countdown.load(std::memory_order_relaxed);
        // A failed exchange reloads v, and the loop stops at 0, since an unsigned countdown would
        // wrap to a huge value. A context already at 0 uses none of the budget.
        while (v > 0 && !countdown.compare_exchange_weak(v, v - 1, std::memory_order_relaxed)) {
        }
        if (v > 0)
            ++done;
    }
}

}  // namespace

void SetResetBO(int32_t value) {
    gResetBO.store(value, std::memory_order_relaxed);
}

int32_t GetResetBO() {
    return gResetBO.load(std::memory_order_relaxed);
}

void ExecBreakOutRoutine() {
    ExecSystemTables& t = GetExecSystemTables();
    if (!t.initialized.load())
        return;
    // The exchange reads and clears the request in one step, so one request serves one tick.
    if (gResetBO.exchange(0, std::memory_order_relaxed)) {
        for (int32_t i = 0, n = ExecContextCount(); i < n; ++i)
            if (ExecContext* context = ExecContextAt(i))
                RelaxedStore(context->yieldCountdown, 0);
        return;
    }
    uint32_t tick = gTicks.fetch_add(1, std::memory_order_relaxed) + 1;
    if (tick == 0)
        tick = gTicks.fetch_add(1, std::memory_order_relaxed) + 1;
    for (int32_t i = 0; i < t.nRQs; ++i)
        if (t.rq[i].tag == kPrEQTag)
            CountDown(&t.rq[i], tick);
}
