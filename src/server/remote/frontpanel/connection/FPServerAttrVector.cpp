// Property and method calls on the objects of a panel a client shows: the
// object named by the client's twin or by its mapping record, the call
// queued as kFPServerDDOPropOrMethCall. The message builder takes the
// pending reference into the connection's call list (or finishes it at
// once for a client that does not control the panel); the dispatch
// finishes it with the client's answer.
#include "manager/memory/MemoryManager.h"
#include "server/base/AsyncRef.h"
#include "server/panel/RZBObjectReferenceMapping.h"
#include "server/remote/frontpanel/connection/FPConnection.h"

namespace {

constexpr int32_t kNoConnectionErr = 64;
// The record's word that names the object's VI when the client has no twin.
constexpr int32_t kRecordVIWord = 1;

}  // namespace

int32_t FPServerConnection::FindRemoteZBObjRefOrRecepe(ZBObjReference_t* local, ZBObjReference_t** remote,
                                                       void* recipe) {
    uint32_t twin = 0;
    int32_t const found =
        m_objRefs.GetRemoteRefOrRecipe(RefCookie(local), &twin, static_cast<ZBObjReferenceInfo*>(recipe));
    if (remote)
        *remote = RefWord<ZBObjReference_t>(twin);
    return found;
}

int32_t FPServerConnection::SendAttrVector(DataSpace*, unsigned char* flat, int32_t size, void* recipe,
                                           AsyncRef* ref, int32_t arg, int32_t viRefS) {
    ZBObjReferenceInfo record{};
    if (recipe)
        record = *static_cast<ZBObjReferenceInfo const*>(recipe);
    int32_t const now = state;
    bool const closing = now == kConnClosing || now == kConnClosed || !sendingAllowed;
    if (closing || size < 0 || (record.remote == 0 && viRefS == 0)) {
        DSDisposePtr(flat);
        return kNoConnectionErr;
    }
    if (record.remote == 0)
        record.words[kRecordVIWord] = viRefS;
    FPMsgInfo msg;
    InitMsgInfo(&msg, kFPServerDDOPropOrMethCall, 0, static_cast<uint32_t>(viRefS));
    msg.params[0] = static_cast<uint32_t>(size);
    msg.params[1] = reinterpret_cast<uintptr_t>(flat);
    msg.params[2] = static_cast<uint32_t>(arg);
    msg.params[3] = record.remote;
    int32_t const words[5] = {record.words[0], record.words[1], record.words[2], record.zero, record.kind};
    for (int32_t i = 0; i < 5; ++i)
        msg.params[4 + i] = static_cast<uint32_t>(words[i]);
    if (ref) {
        msg.params[kFPCallLocalRefWord] = record.local;
        msg.params[kFPCallAsyncRefWord] = reinterpret_cast<uintptr_t>(ref);
    }
    bool taken = false;
    MgErr const err = Queue(&msg, 0, &taken);
    if (!taken) {
        DSDisposePtr(flat);
        return err ? err : kNoConnectionErr;
    }
    // The message's element owns the vector and the reference now.
    return ref ? kAsyncInProgress : err;
}
