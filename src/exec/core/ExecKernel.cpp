/*
 * Runs the elements of a context's queue one after another on the calling thread. An element's
 * code returns the address to continue at, or 0 when the element is done with this thread. Between
 * two pieces of code the loop checks the synchronous target, handles occurrences and lets the
 * scheduler choose again. Clearing keepRunning ends it.
 */
#include "exec/core/ExecKernel.h"

#include <atomic>

#include "exec/core/ExecAtomics.h"
#include "exec/core/ExecContexts.h"
#include "exec/core/ExecQueue.h"
#include "exec/core/ExecSystemNumbers.h"
#include "exec/core/RunQueue.h"
#include "manager/report/DebugStream.h"
#include "manager/threads/OccurrenceManager.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kFile[] = "exec/ExecKernel";

std::atomic<int32_t> gInExec{0};

// An abort still set keeps a target with state 0 from counting as finished; a null target never
// does.
bool Finished(QElement const* target) {
    return target && RelaxedLoad(target->state) == 0 && RelaxedLoad(target->abort) == 0;
}

}  // namespace

int32_t ExecKernelLoop(ExecContext* context, int32_t wait) {
    if (!context || !context->runQueue)
        return 0;
    PrEQ* const rq = context->runQueue;
    QElement* current = RelaxedLoad(context->current);
    for (;;) {
        if (!current) {
            current = DeqExecQ(rq, wait, context);
            RelaxedStore(context->current, current);
            // This test follows the dequeue because the flag may be cleared during the wait. An
            // element just obtained is then put back after the loop.
            if (!RelaxedLoad(context->keepRunning))
                break;
            if (!current) {
                if (wait)
                    DebugStream(kFile, __LINE__, _rcsid_, kDWarn) << "DeqExecQ with wait returned NULL!!";
                break;
            }
        }
        RelaxedStore(context->yieldCountdown, 1);
        if (!current->resume) {
            DebugStream(kFile, __LINE__, _rcsid_, kDWarn) << "no pc for current element qe:" << current;
            current = nullptr;
            RelaxedStore(context->current, nullptr);
            continue;
        }
        RelaxedStore(current->owner, context);
        auto const code = reinterpret_cast<ExecCodeProc>(current->resume);
        uintptr_t const next = code(current->ds, &context->yieldCountdown, current);
        // After 0 the element is dropped without being touched, since another thread may already
        // have it.
        if (next)
            current->resume = next;
        else
            current = nullptr;
        RelaxedStore(context->current, current);
        if (Finished(RelaxedLoad(context->syncTarget)))
            RelaxedStore(context->keepRunning, 0);
        OccurProcessGroup(context->threadGroup);
        if (!RelaxedLoad(context->keepRunning))
            break;
        if (current && !context->subrCaller) {
            current = CondSched(rq, current, context);
            RelaxedStore(context->current, current);
        }
    }
    // For a subroutine caller the current element is not requeued and stays in the context, where
    // the next call of the loop picks it up.
    if (current && !context->subrCaller) {
        ReleaseRestAndEnQ(rq, current);
        RelaxedStore(context->current, nullptr);
    } else if (rq->restPresent.load(std::memory_order_relaxed)) {
        MoveRestToRun(rq);
    }
    RelaxedStore(context->yieldCountdown, 0);
    return 0;
}

extern "C" {

int32_t CurrentlyInExec(void) {
    ExecContext const* const context = GetCurrentEC();
    // On the user-interface system only a nonzero gInExec counts as executing; a thread without a
    // context reports 0.
    return context && (context->system != kUISystem || gInExec.load(std::memory_order_relaxed)) ? 1 : 0;
}

int32_t SetInExec(int32_t value) {
    // The previous value is returned, so a caller can restore it after nested use.
    return gInExec.exchange(value, std::memory_order_relaxed);
}

}  // extern "C"
