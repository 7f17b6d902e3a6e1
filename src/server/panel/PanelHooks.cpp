/*
 * Forwards each panel request to a function that another module has installed in the shared hook
 * table. Every forwarder loads its slot once and calls that same pointer, so a slot changed
 * meanwhile cannot turn null between test and call. An empty slot gives a fixed fallback instead
 * of a call.
 */
#include "server/panel/PanelHooks.h"

namespace {

PanelHooks gHooks;

}  // namespace

PanelHooks& GetPanelHooks() {
    return gHooks;
}

void SendFPObserverStatus(RTEmbConnection* conn, VirtualInstrument* vi, int32_t status, int32_t hasRemote) {
    if (auto const send = gHooks.sendObserverStatus.load(std::memory_order_acquire))
        send(conn, vi, status, hasRemote);
}

MgErr PanelSendPacket(Connection* conn, FPMsgInfo* msg, int32_t atHead) {
    auto const send = gHooks.sendPacket.load(std::memory_order_acquire);
    // Success is also the answer when no sender is installed, so it does not prove that the
    // message was queued.
    return send ? send(conn, msg, atHead) : MgErr{mgNoErr};
}

VirtualInstrument* PanelResolveVIRef(VIReference_t ref) {
    auto const resolve = gHooks.resolveVIRef.load(std::memory_order_acquire);
    return resolve ? resolve(ref) : nullptr;
}

void PanelAsyncRefListRemove(AppRefCore* owner, AsyncRef* ref) {
    if (auto const remove = gHooks.asyncRefListRemove.load(std::memory_order_acquire))
        remove(owner, ref);
}

MgErr PanelReleaseObjRef(ZBObjReference_t cookie) {
    auto const release = gHooks.releaseObjRef.load(std::memory_order_acquire);
    // The fallback is an error here, so RZBObjectReferenceList::DisposeAllRefs stops and keeps its
    // owned cookies rather than dropping them unreleased.
    return release ? release(cookie) : MgErr{mgNotSupported};
}

MgErr PanelSendObjProperties(FPObserver* observer, Connection* conn, AppRefCore* app, VirtualInstrument* vi,
                             ZBObjReference_t ref, int32_t classId, uint32_t n, ZBObjParamRec* params,
                             PropMethOptions const& options, bool answers, PropAsyncRefBase** out) {
    auto const send = gHooks.sendObjProperties.load(std::memory_order_acquire);
    // Without a sender, *out is not written, so a caller that reads it must set it beforehand.
    return send ? send(observer, conn, app, vi, ref, classId, n, params, options, answers, out) : MgErr{mgNoErr};
}
