/*
 * Creates execution contexts, ties them to threads and answers questions about them. The tie is
 * the thread's user data plus a tag: BindExecContext writes both, and BoundExecContext trusts the
 * pointer only when the tag matches. GetCurrentEC builds on that, and the queries about the
 * calling thread build on GetCurrentEC, so on a thread without a context they fall back to 0 or
 * null.
 */
#include "exec/dataspace/ExecContexts.h"

#include "exec/dataspace/DataSpaceContext.h"
#include "exec/sched/ExecAtomics.h"
#include "exec/sched/ExecSystemTables.h"
#include "manager/memory/MemoryManager.h"
#include "manager/threads/ThEvent.h"

namespace {

constexpr int32_t kSelectWord = 0;
constexpr int32_t kSelectStore = 1;
constexpr int32_t kSelectPointer = 2;
constexpr int32_t kSelectBlock = 3;
constexpr int32_t kSelectInternals = 4;

}  // namespace

ExecContext* NewExecContext(char const* eventName) {
    auto* context = reinterpret_cast<ExecContext*>(DSNewPClr(sizeof(ExecContext)));
    if (!context)
        return nullptr;
    context->tag = kExecContextTag;
    context->handleOS = 1;
    // The cleared memory holds 0 here, but "none" is -1 for these two fields, so they are set
    // explicitly.
    context->nextFree = -1;
    context->threadGroup = -1;
    if (eventName && ThEventCreate(&context->wakeEvent, *eventName ? eventName : nullptr, 0) != mgNoErr) {
        DSDisposePtr(reinterpret_cast<UPtr>(context));
        return nullptr;
    }
    return context;
}

// The thread binding is not touched here. Clear it first with BindExecContext and a null context,
// or BoundExecContext would still hand out the freed pointer.
void DisposeExecContext(ExecContext* context) {
    if (!context)
        return;
    ThEventDestroy(context->wakeEvent);
    context->tag = 0;
    DSDisposePtr(reinterpret_cast<UPtr>(context));
}

void BindExecContext(ThThread thread, ExecContext* context) {
    ThThreadSetData(thread, reinterpret_cast<uintptr_t>(context), context ? kExecContextTag : 0);
}

ExecContext* BoundExecContext(ThThread thread) {
    if (!thread)
        return nullptr;
    uintptr_t data = 0;
    // User data stored under another tag counts as no context.
    return ThThreadGetData(thread, &data) == kExecContextTag ? reinterpret_cast<ExecContext*>(data) : nullptr;
}

extern "C" {

ExecContext* GetCurrentEC(void) {
    return BoundExecContext(ThThreadGetCurrent());
}

int32_t CurrentECIsUISystem(void) {
    ExecContext const* const context = GetCurrentEC();
    return context && context->system == kUISystem ? 1 : 0;
}

int32_t NoContextHasTraceFlags(void) {
    ExecSystemTables& t = GetExecSystemTables();
    int32_t const used = t.contextsInUse.load();
    // A slot below the count may still be empty, hence the null test before the flags are read.
    for (int32_t i = 0; i < used; ++i)
        if (ExecContext const* context = ExecContextAt(i); context && RelaxedLoad(context->traceFlags))
            return 0;
    return 1;
}

// On a new context, whose flag is 1, a call with keep 0 gives 1 and the next gives 0, until
// SetHandleOS sets the flag again.
int32_t TakeHandleOS(ExecContext* context, int32_t keep) {
    if (!context)
        return 0;
    int32_t const old = RelaxedLoad(context->handleOS);
    if (!keep)
        RelaxedStore(context->handleOS, 0);
    return old;
}

void SetHandleOS(ExecContext* context, int32_t value) {
    if (context)
        RelaxedStore(context->handleOS, value);
}

int32_t GetHandleOS(ExecContext* context) {
    return context ? RelaxedLoad(context->handleOS) : 0;
}

intptr_t GetSetZBInfo(int32_t selector, intptr_t value) {
    // Answered before the context lookup, so it also works on a thread that has no context.
    if (selector == kSelectInternals)
        return reinterpret_cast<intptr_t>(GetExecSystemTables().internals);
    // After this test the default branch below can only mean selector 3.
    if (selector < kSelectWord || selector > kSelectBlock)
        return 0;
    ExecContext* const context = GetCurrentEC();
    if (!context)
        return 0;
    uint32_t* const info = context->info;
    switch (selector) {
    case kSelectWord:
        return info ? static_cast<intptr_t>(*info) : 0;
    case kSelectStore: {
        if (!info)
            return 0;
        uint32_t const old = *info;
        *info = static_cast<uint32_t>(value);
        return static_cast<intptr_t>(old);
    }
    case kSelectPointer:
        // The pointer is stored as given and DisposeExecContext does not free it, so the memory
        // stays the caller's and must outlive its use here.
        context->info = reinterpret_cast<uint32_t*>(value);
        return 0;
    default:
        // An information pointer of 0x1000 gives 0x1004.
        return info ? reinterpret_cast<intptr_t>(reinterpret_cast<uint8_t*>(info) + 4) : 0;
    }
}

}  // extern "C"

ZBContext* GetCurrentExecutingVIContext() {
    ExecContext const* const context = GetCurrentEC();
    QElement const* const element = context ? RelaxedLoad(context->current) : nullptr;
    DSHeader const* const ds = element ? element->ds : nullptr;
    return ds ? DataSpaceContext(static_cast<DataSpace*>(ds->dataSpace)) : nullptr;
}
