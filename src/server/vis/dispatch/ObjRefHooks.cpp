/*
 * Forwards object-reference requests through one module-wide table of function slots to whichever
 * protocol has filled them. A wrapper loads its slot with acquire order, so that whatever was
 * written before a release store of the pointer is visible to the call, and then calls through
 * that one local copy. An empty slot gives a quiet default, so callers need not ask first whether
 * a protocol is installed.
 */
#include "server/vis/dispatch/ObjRefHooks.h"

namespace {

// Made with the module, so that the census sees its slots from the start.
ObjRefHooks gHooks;

}  // namespace

ObjRefHooks& GetObjRefHooks() {
    return gHooks;
}

void FPAddObjRefMapping(VirtualInstrument* vi, int32_t uid, int32_t classId, int32_t index, int32_t subKind,
                        ZBObjReference_t ref) {
    if (auto const add = gHooks.fpAddObjRefMapping.load(std::memory_order_acquire))
        add(vi, uid, classId, index, subKind, ref);
}

void FPRemoveObjRefMapping(ZBObjReference_t ref) {
    if (auto const remove = gHooks.fpRemoveObjRefMapping.load(std::memory_order_acquire))
        remove(ref);
}

void RTAddObjRefMapping(VirtualInstrument* vi, int32_t uid, int32_t classId, int32_t index, int32_t subKind,
                        ZBObjReference_t ref) {
    if (auto const add = gHooks.rtAddObjRefMapping.load(std::memory_order_acquire))
        add(vi, uid, classId, index, subKind, ref);
}

void RTRemoveObjRefMapping(ZBObjReference_t ref) {
    if (auto const remove = gHooks.rtRemoveObjRefMapping.load(std::memory_order_acquire))
        remove(ref);
}

VIReference_t RTRemoteVIRef(VIReference_t ref) {
    auto const twin = gHooks.rtRemoteVIRef.load(std::memory_order_acquire);
    return twin ? twin(ref) : 0;
}

MgErr SendObjMethod(FPObserver* observer, Connection* conn, VirtualInstrument* vi, ZBObjReference_t ref,
                    int32_t classId, ZBMethCallRec const& call, PropMethOptions const& options, bool answers,
                    MethAsyncRef** out) {
    // An empty slot returns before anything is written, so *out keeps what the caller put there.
    auto const send = gHooks.sendObjMethod.load(std::memory_order_acquire);
    return send ? send(observer, conn, vi, ref, classId, call, options, answers, out) : MgErr{mgNotSupported};
}
