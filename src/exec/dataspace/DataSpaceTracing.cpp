/*
 * Keeps two replaceable hooks and forwards a data space that joins or leaves to the matching one.
 */
#include "exec/dataspace/DataSpaceTracing.h"

#include "manager/report/HookCensus.h"

namespace {

HookSlot<TraceToolDataSpaceFn> gAdd{"exec.SetTraceToolAddDataSpace"};
HookSlot<TraceToolDataSpaceFn> gRemove{"exec.SetTraceToolRemoveDataSpace"};

void Call(HookSlot<TraceToolDataSpaceFn> const& slot, DSHeader* ds) {
    // One load serves both the test and the call, so a hook cleared meanwhile cannot turn into a
    // null call.
    if (TraceToolDataSpaceFn const fn = slot.load())
        fn(ds);
}

}  // namespace

void SetTraceToolAddDataSpace(TraceToolDataSpaceFn fn) {
    gAdd.store(fn);
}

void SetTraceToolRemoveDataSpace(TraceToolDataSpaceFn fn) {
    gRemove.store(fn);
}

void TraceToolAddDataSpace(DSHeader* ds) {
    Call(gAdd, ds);
}

void TraceToolRemoveDataSpace(DSHeader* ds) {
    Call(gRemove, ds);
}
