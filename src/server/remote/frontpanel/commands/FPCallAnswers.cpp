/*
 * Completes a property or method call that has been waiting for the client's answer. The answer's
 * sequence number finds the waiting AsyncRef and the local object reference stored with it. Object
 * references from the answer enter the connection's mapping before the call is finished, so they
 * are in place when its result is delivered.
 */
#include "server/remote/frontpanel/commands/FPCallAnswers.h"

#include "exec/dataspace/DataSpace.h"
#include "manager/report/DebugStream.h"
#include "server/base/AsyncRef.h"
#include "server/panel/RZBObjectReferenceMapping.h"
#include "server/remote/frontpanel/connection/FPConnection.h"
#include "server/remote/frontpanel/debug/FPDebugRequests.h"
#include "server/remote/paneldata/ListedObjRefs.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kSource[] = "server/FPProtocol";
// A call whose answer carries values: they are not read back into the
// caller's records here, so the call ends with this rather than with values
// it never got.
constexpr MgErr kValuesNotReadErr = mgNotSupported;

// Ends the call and frees its AsyncRef, so ref must not be used afterwards.
void Finish(AsyncRef* ref, MgErr err) {
    ref->FinishOnce(err, nullptr, nullptr);
    delete ref;
}

}  // namespace

void FPPFinishPropOrMethCall(FPServerConnection* conn, FPPacketHeader const& answer) {
    VirtualInstrument* vi = nullptr;
    DSHeader* const ds = FPPGivenLiveDS(conn, answer, &vi);
    if (!ds)
        return;
    AsyncRef* ref = nullptr;
    void* local = nullptr;
    if (conn->CallRefs().Get(answer.RefSeqNo(), &ref, &local) != 0 || !ref) {
        DebugStream(kSource, __LINE__, _rcsid_, kDWarn) << "No async ref in FinishDDOPropOrMethCallDone";
        return;
    }
    RZBObjectReferenceMapping& mapping = conn->ObjRefMapping();
    if (uint32_t const twin = answer.Arg(1))
        if (mapping.AssociateRemoteRefWithLocalRef(RefCookie(local), twin) != 0) {
            // The call is finished on this path too; otherwise it would go on waiting although its
            // answer has arrived.
            Finish(ref, mgArgErr);
            return;
        }
    std::span<uint8_t const> const tail = conn->ReceivedTail();
    uint32_t const listAt = answer.Arg(0);
    // A bad list is reported but does not stop the call from being finished below.
    if (!AddListedObjRefs(tail.data(), static_cast<int32_t>(tail.size()), listAt, mapping,
                          [ds](DDOAttrCallRecord const&) { return DataSpaceOf(ds); }))
        DebugStream(kSource, __LINE__, _rcsid_, kDWarn) << "FinishDDOPropOrMethCallDone: bad object reference count";
    // The client's own error takes precedence; a nonzero list position matters when the client
    // reported none.
    MgErr const err = answer.Error() != 0 ? static_cast<MgErr>(answer.Error())
                      : listAt > 0       ? kValuesNotReadErr
                                         : MgErr{mgNoErr};
    Finish(ref, err);
}
