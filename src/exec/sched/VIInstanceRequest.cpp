/*
 * Forwards the request to whatever procedure SetRequestVIInstance last stored, reading the slot
 * once so that the test and the call use the same pointer.
 */
#include "exec/sched/VIInstanceRequest.h"

namespace {

HookSlot<RequestVIInstanceFn> gRequestVIInstance{"exec.SetRequestVIInstance"};

}  // namespace

void SetRequestVIInstance(RequestVIInstanceFn fn) {
    gRequestVIInstance.store(fn);
}

int32_t RequestVIInstance(QElement* caller, VIEntry* callee) {
    RequestVIInstanceFn const request = gRequestVIInstance.load();
    return request ? request(caller, callee) : 0;
}
