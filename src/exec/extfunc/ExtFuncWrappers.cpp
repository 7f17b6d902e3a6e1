/*
 * Surrounds calls into external code with scope guards, so that the element's words and the
 * external-code state are put back on a normal return and after a caught exception alike. The
 * element guard encloses the state guard, which encloses the call, and they unwind in reverse.
 * Only after that does the function wrapper look at which element is current and decide whether to
 * requeue. The array helper stands apart and shares no state with the calls.
 */
#include "exec/extfunc/ExtFuncWrappers.h"

#include <cstring>

#include "exec/sched/CodeProcBoundary.h"
#include "exec/sched/ElementCleanup.h"
#include "exec/sched/ExecSettings.h"
#include "exec/sched/RunQueue.h"
#include "manager/app/ExternalCode.h"

namespace {

bool Catching() {
    return GetExecSettings().extFuncCatching.load(std::memory_order_relaxed) != 0;
}

// The external-code state around a call, with the save flag set.
class ExtCodeState {
public:
    // The choice is remembered, so the destructor restores exactly when the constructor saved.
    explicit ExtCodeState(uintptr_t saveFlag) : m_saved(saveFlag != 0) {
        if (m_saved)
            ExtCodeSaveState();
    }
    ~ExtCodeState() {
        if (m_saved)
            ExtCodeRestoreState();
    }
    ExtCodeState(ExtCodeState const&) = delete;
    ExtCodeState& operator=(ExtCodeState const&) = delete;

private:
    bool m_saved;
};

// The element inside external code: its context's external-call word names
// it and its run stage is -1; on the way out its abort callback is cleared
// and both words get their values back.
class InsideExternalCode {
public:
    // The run stage is copied in the initializer list, before the body overwrites it. The element
    // must not be null, but its owner may be.
    explicit InsideExternalCode(QElement* element)
        : m_element(element), m_context(element->owner), m_runStage(element->runStage) {
        if (m_context) {
            m_externalCall = m_context->externalCall;
            m_context->externalCall = element;
        }
        element->runStage = -1;
    }
    ~InsideExternalCode() {
        if (ElementCleanupPairOf(m_element).proc)
            SetElementCleanupProc(m_element, nullptr, 0);
        m_element->runStage = m_runStage;
        // Putting back the earlier value instead of null lets calls nest: when an inner call ends,
        // the context names the outer element again.
        if (m_context)
            m_context->externalCall = m_externalCall;
    }
    InsideExternalCode(InsideExternalCode const&) = delete;
    InsideExternalCode& operator=(InsideExternalCode const&) = delete;

private:
    QElement* m_element;
    ExecContext* m_context;
    int32_t m_runStage;
    void* m_externalCall = nullptr;
};

template <class Call>
MgErr CallCatching(uintptr_t saveFlag, Call&& call) {
    // Declared outside the try block, so the restore comes after the handler has chosen its
    // result.
    ExtCodeState state(saveFlag);
    try {
        call();
    } catch (...) {
        // The setting is read when an exception arrives, so a change made during a long call still
        // counts for it.
        if (!Catching())
            throw;
        return kExtFuncExceptionErr;
    }
    return mgNoErr;
}

int32_t CallExtFunc(ExtFuncProc function, uintptr_t saveFlag, DSHeader* ds, intptr_t elementOffset) {
    if (!function || !ds)
        return mgArgErr;
    // The element may lie outside the header (a clone's): the offset wraps.
    auto* const element =
        reinterpret_cast<QElement*>(reinterpret_cast<uintptr_t>(ds) + static_cast<uintptr_t>(elementOffset));
    // Taken before the call, so the check afterwards uses the context the call began on.
    ExecContext* const context = element->owner;
    MgErr result;
    {
        // This scope must close before the element is requeued; otherwise another thread could
        // take it from the queue while its run stage is still -1.
        InsideExternalCode inside(element);
        result = CallCatching(saveFlag, [&] { function(ds); });
    }
    if (context && context->current != element) {
        if (context->runQueue)
            EnQProtected(context->runQueue, element);
        else
            EnQRunQ(element);
        // The 1 replaces the call's own result, kExtFuncExceptionErr included.
        return 1;
    }
    return result;
}

}  // namespace

extern "C" {

int32_t ExtFuncWrapper(ExtFuncProc function, uintptr_t saveFlag, DSHeader* ds, intptr_t elementOffset) {
    return CallbackTableBoundary("ExtFuncWrapper", [&] { return CallExtFunc(function, saveFlag, ds, elementOffset); });
}

MgErr ExtFuncCBWrapper(ExtFuncCallbackProc callback, uintptr_t saveFlag, void* arg) {
    return CallbackTableBoundary("ExtFuncCBWrapper", [&]() -> MgErr {
        if (!callback)
            return mgArgErr;
        return CallCatching(saveFlag, [&] { callback(arg); });
    });
}

MgErr ExtFuncParamSizeWrapper(UHandle* array, int32_t minimum, int32_t headerSize, int32_t elementSize) {
    // The header must have room for the int32 count at its start.
    if (!array || minimum < 0 || headerSize < static_cast<int32_t>(sizeof(int32_t)) || elementSize < 0)
        return mgArgErr;
    int32_t count = 0;
    if (*array && **array)
        std::memcpy(&count, **array, sizeof count);
    // A minimum of 0 with a null array ends here and allocates nothing.
    if (count >= minimum)
        return mgNoErr;
    // Computed in 64 bits so that the product cannot wrap before the limit is tested. With header
    // 8, element size 8 and minimum 10 the size is 88; an old count of 3 gives 32 used bytes, so
    // bytes 32 to 87 are cleared.
    int64_t const size = int64_t{headerSize} + int64_t{minimum} * int64_t{elementSize};
    if (size > INT32_MAX)
        return mFullErr;
    int64_t const used = int64_t{headerSize} + int64_t{count < 0 ? 0 : count} * int64_t{elementSize};
    // A handle may already be large enough although its count is small. It is then kept, and the
    // clearing below wipes whatever lay past the old elements.
    if (!*array || DSGetHandleSize(*array) < size) {
        if (MgErr err = DSSetHSzClrOrNewHClr(array, static_cast<uint32_t>(size)))
            return err;
    }
    std::memset(**array + used, 0, static_cast<std::size_t>(size - used));
    // The count is raised last, after the new elements are zero; a failed allocation returns
    // before this.
    std::memcpy(**array, &minimum, sizeof minimum);
    return mgNoErr;
}

}  // extern "C"
