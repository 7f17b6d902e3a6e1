#include "server/vis/refs/VIServerHooks.h"

namespace {

// Made with the module, so that the census sees its slots from the start.
VIServerHooks gHooks;

}  // namespace

VIServerHooks& GetVIServerHooks() {
    return gHooks;
}

int32_t TSConnectionCount() {
    auto const count = GetVIServerHooks().tsConnectionCount.load(std::memory_order_acquire);
    return count ? count() : 0;
}

int32_t ForwardAlertToHost(int32_t buttons, unsigned char const* msg, unsigned char const* b1,
                           unsigned char const* b2) {
    auto const forward = GetVIServerHooks().forwardAlert.load(std::memory_order_acquire);
    return forward ? forward(buttons, msg, b1, b2) : 0;
}

MgErr StartRemoteVICall(VIReference_t ref, DSHeader* ds) {
    auto const start = GetVIServerHooks().startRemoteVICall.load(std::memory_order_acquire);
    return start ? start(ref, ds) : MgErr{mgNotSupported};
}

MgErr PxCalleeSendReset(DSHeader* ds) {
    auto const send = GetVIServerHooks().pxCalleeSendReset.load(std::memory_order_acquire);
    return send ? send(ds) : MgErr{mgNotSupported};
}

MgErr RDNotifyVIOpenedByRef(VirtualInstrument* vi, AppRefCore* owner, VIReference_t ref, AsyncRef** pending) {
    if (pending)
        *pending = nullptr;
    auto const notify = GetVIServerHooks().rdNotifyVIOpenedByRef.load(std::memory_order_acquire);
    return notify ? notify(vi, owner, ref, pending) : MgErr{mgNoErr};
}
