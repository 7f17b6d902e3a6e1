/*
 * Runs the elements of one context: it takes an element from the queue, enters its code, stores
 * the answered address for the next entry, and then keeps, requeues or rests the element. The
 * context's current element is shared with the compiled code, which may replace it during the
 * call, so the loop reads it again afterwards and writes its own changes back. The yield countdown
 * is set to 1 before each entry and, with wait, read afterwards to decide whether to pump
 * messages.
 */
#include "exec/kernel/ExecKernel.h"

#include <atomic>

#include "exec/sched/ElementTracing.h"
#include "exec/sched/ExecAtomics.h"
#include "exec/dataspace/ExecContexts.h"
#include "exec/sched/ExecQueue.h"
#include "exec/sched/ExecSystemNumbers.h"
#include "exec/kernel/ExecSystems.h"
#include "exec/sched/GenCallbacks.h"
#include "exec/code/ResetList.h"
#include "exec/sched/RunQueue.h"
#include "exec/code/SubrVICalls.h"
#include "manager/app/DeviceManager.h"
#include "manager/app/WindowManager.h"
#include "manager/report/DebugStream.h"
#include "manager/report/ProcessorGlue.h"
#include "manager/threads/OccurrenceManager.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kFile[] = "exec/ExecKernel";
constexpr int32_t kSpinSleepMs = 1;
// The floating-point registers the processor glue saves around the loop.
constexpr int kSavedFPRegisters = 18;

std::atomic<int32_t> gInExec{0};

// Without a target the answer is false, so a loop that serves no synchronous run is not ended by
// this test.
bool Finished(QElement const* target) {
    return target && RelaxedLoad(target->state) == 0 && RelaxedLoad(target->abort) == 0;
}

bool Spinning(QElement const* element) {
    return element && RelaxedLoad(element->state) == kSpinningState;
}

// The VI-entry element of a subroutine VI, which runs inline for its caller.
bool RunsInline(QElement const* element) {
    DSHeader const* const ds = element->ds;
    return ds && ds->lockWordOption && element == &ds->viEntry.element;
}

// The context's flags as the profiler's and the trace tool's states say.
void UpdateTraceFlags(ExecContext* context) {
    uint32_t flags = RelaxedLoad(context->traceFlags);
    // A state other than 0 or 1 leaves the profiling bit as it was. On 0 the profiling is ended
    // just once, because the bit is cleared with it.
    int32_t const profile = VIProfileState();
    if (profile == 1)
        flags |= kTraceFlagProfiling;
    else if (profile == 0 && (flags & kTraceFlagProfiling)) {
        EndContextProfilingWhenOff(context);
        flags &= ~kTraceFlagProfiling;
    }
    flags = VITracingEnabled() ? flags | kTraceFlagTracing : flags & ~kTraceFlagTracing;
    RelaxedStore(context->traceFlags, flags);
}

void StopCharging(ExecContext* context, QElement* element) {
    if (!RelaxedLoad(context->traceFlags))
        return;
    StopElementTracing(element);
    EndContextProfilingWhenOff(context);
}

// Enters the element's code; the context's current element afterwards,
// which the code may have replaced (a callee, or its caller again).
QElement* RunElement(ExecContext* context, QElement* element) {
    auto const code = reinterpret_cast<CompiledCodeProc>(element->resume);
    uintptr_t const next = CallCompiledCode(code, element->ds, &context->yieldCountdown, element, gGenCallbacks);
    // The answered address belongs to the element that is current now, not to the one entered: if
    // A's code made B current and answered 20480, that address goes into B's resume.
    QElement* current = RelaxedLoad(context->current);
    if (next == 0 || !current)
        return nullptr;
    if (next < kFirstResumeAddress) {
        DebugStream(kFile, __LINE__, _rcsid_, kDWarnInternal)
            << "kernel got status " << static_cast<long>(next) << " instead of a resume address, qe:"
            << static_cast<void const*>(current);
        return nullptr;
    }
    RelaxedStore(current->resume, next);
    return current;
}

}  // namespace

int32_t ExecKernelLoop(ExecContext* context, int32_t wait) {
    if (!context || !context->runQueue)
        return 0;
    PrEQ* const rq = context->runQueue;
    double savedFP[kSavedFPRegisters];
    SaveFR14ToFR31(savedFP);
    bool const uiPass = context->system == kUISystem && !RelaxedLoad(context->syncTarget);
    if (uiPass) {
        // The queue counts as waiting only outside the pass; the end of the function sets it back.
        rq->waiting.store(0, std::memory_order_relaxed);
        if (ResetInProgress())
            ProcessResetList();
    }
    OccurProcessGroup(context->threadGroup);
    QElement* current = RelaxedLoad(context->current);
    // Cleared only when the queue had nothing to give. On the other ways out, an element may still
    // be held and has to be put back below.
    bool leave = true;
    for (;;) {
        if (!current) {
            // No element is held at this point, so the profiling bit is dropped before a possible
            // sleep. UpdateTraceFlags sets it again for the next element if profiling is still on.
            if (RelaxedLoad(context->traceFlags) & kTraceFlagProfiling) {
                RelaxedStore(context->traceFlags, RelaxedLoad(context->traceFlags) & ~kTraceFlagProfiling);
                if (VIProfileState() == 0)
                    AnnounceProfilingEnd();
            }
            current = DeqExecQ(rq, wait, context);
            RelaxedStore(context->current, current);
            // Tested after the element was stored: one taken just as the loop is told to stop is
            // still held in current, and the code after the loop puts it back.
            if (!RelaxedLoad(context->keepRunning))
                break;
            if (!current) {
                if (wait)
                    DebugStream(kFile, __LINE__, _rcsid_, kDWarn) << "DeqExecQ with wait returned NULL!!";
                leave = false;
                break;
            }
            if (wait && Spinning(current))
                WSleep(kSpinSleepMs);
        }
        RelaxedStore(context->yieldCountdown, 1u);
        if (!RelaxedLoad(current->resume)) {
            DebugStream(kFile, __LINE__, _rcsid_, kDWarn)
                << "no pc for current element qe:" << static_cast<void const*>(current);
            current = nullptr;
            RelaxedStore(context->current, nullptr);
            continue;
        }
        RelaxedStore(current->owner, context);
        UpdateTraceFlags(context);
        StartElementTracing(current);
        current = RunElement(context, current);
        RelaxedStore(context->current, current);
        // Clearing keepRunning does not leave at once; the test after the occurrences are
        // processed ends the loop.
        if (Finished(RelaxedLoad(context->syncTarget)))
            RelaxedStore(context->keepRunning, 0);
        // A spinner that does not run inline gives way to every other element
        // of its system before it retries (Rest ends its charging itself), so
        // that a holder of lower priority gets to run.
        bool const restSpinner = Spinning(current) && !RunsInline(current);
        // Makes stopCharging act at most once a turn, and not at all without a current element.
        // The lambda reads current by reference, so it has to be called before current is set to
        // null.
        bool charged = current != nullptr;
        auto const stopCharging = [&] {
            if (charged)
                StopCharging(context, current);
            charged = false;
        };
        if (!restSpinner)
            stopCharging();
        bool windowEvents = false;
        if (!wait) {
            // Once the register has run down to 0, the pass either leaves for window events or
            // loads another slice and goes on.
            if (CDRegLoad() == 0) {
                if (WEventAvail())
                    windowEvents = true;
                else
                    CDRegStore(static_cast<uint32_t>(ExecSlice()));
            }
        } else if (RelaxedLoad(context->yieldCountdown) == 0) {
            if (context->system == kUISystem && current && !RelaxedLoad(context->subrCaller)) {
                stopCharging();
                // The element goes back to the queue before messages are pumped, so the context
                // holds none during the pump.
                EnQProtected(rq, current);
                current = nullptr;
                RelaxedStore(context->current, nullptr);
            }
            ThMsgPump(GetHandleOS(context));
        }
        OccurProcessGroup(context->threadGroup);
        if (windowEvents || !RelaxedLoad(context->keepRunning)) {
            stopCharging();
            break;
        }
        if (Spinning(current)) {
            // With wait the sleep comes when it is taken again.
            if (!wait || !restSpinner)
                WSleep(kSpinSleepMs);
            if (restSpinner) {
                Rest(current);
                current = nullptr;
                RelaxedStore(context->current, nullptr);
                continue;
            }
        }
        // While subrCaller is set the element is not offered for exchange, so the inline call
        // continues with it.
        if (current && !RelaxedLoad(context->subrCaller)) {
            current = CondSched(rq, current, context);
            RelaxedStore(context->current, current);
        }
    }
    if (leave) {
        if (current && !RelaxedLoad(context->subrCaller)) {
            ReleaseRestAndEnQ(rq, current);
            RelaxedStore(context->current, nullptr);
            current = nullptr;
        } else if (rq->restPresent.load(std::memory_order_relaxed)) {
            // There is no element to requeue here, but resting ones still go back to the run
            // queue, where the next taker can find them.
            MoveRestToRun(rq);
        }
    }
    RestoreFR14ToFR31(savedFP);
    if (uiPass) {
        // Set before the queue is counted. Work left over from the pass is found by the count and
        // brings the wake-up, so the user-interface thread comes back for it.
        rq->waiting.store(1, std::memory_order_relaxed);
        if (ExecQCount(rq->runQ) != 0 || current || OccurGroupHasWork(context->threadGroup))
            if (ExecWakeUpProc wake = rq->wakeUp.load())
                wake();
    }
    RelaxedStore(context->yieldCountdown, 0u);
    return 0;
}

extern "C" {

int32_t CurrentlyInExec(void) {
    ExecContext const* const context = GetCurrentEC();
    // The conditional applies to the whole && expression. The flag matters only for the
    // user-interface system; a context of another system answers 1 without it.
    return context && (context->system != kUISystem || gInExec.load(std::memory_order_relaxed)) ? 1 : 0;
}

int32_t SetInExec(int32_t value) {
    // The exchange hands back the old value, so a nested caller can restore it afterwards.
    return gInExec.exchange(value, std::memory_order_relaxed);
}

}  // extern "C"
