#include "server/tcp/client/ObserverVectors.h"

#include <new>

#include "context/app/TargetRefRequests.h"
#include "manager/memory/MemoryManager.h"
#include "server/net/Connection.h"
#include "server/panel/FPObserver.h"
#include "server/panel/RZBObjectReferenceMapping.h"
#include "server/tcp/client/CliParamVector.h"
#include "server/tcp/client/PropAsyncRef.h"
#include "server/tcp/client/ProxyAppMethAsyncRef.h"
#include "vi/VirtualInstrument.h"

namespace {

// The recipe a connection gives for an object it has no twin of: 24 bytes,
// or the whole mapping record for a host-target connection.
constexpr int32_t kRecipeBytes = 24;
union Recipe {
    unsigned char bytes[kRecipeBytes];
    ZBObjReferenceInfo record;
};
// The send's flag word: 1 for a property vector, 0 for a method call.
constexpr int32_t kSendsProperties = 1;

// What both calls share: the object's twin on the connection, the flat
// body for its peer, and the send with the pending reply made by make()
// (null when the observer does not answer). A send that fails with other
// than 55 takes the reply along.
template <class Ref, class Make>
MgErr SendToObserver(FPObserver* observer, Connection* conn, VirtualInstrument* vi, ZBObjReference_t ref,
                     int32_t kind, int32_t classId, int32_t selector, uint32_t methodId, uint32_t n,
                     ZBObjParamRec* params, uint32_t const* options, bool answers, Make const& make, Ref** out) {
    ZBObjReference_t* remote = nullptr;
    Recipe recipe{};
    if (MgErr const err = conn->FindRemoteZBObjRefOrRecepe(RefWord<ZBObjReference_t>(ref), &remote, &recipe))
        return err;
    unsigned char* flat = nullptr;
    int32_t size = 0;
    if (MgErr const err = SendAttrVectorPacket(&flat, &size, RefCookie(remote), kind, classId, selector, methodId, n,
                                               params, options, static_cast<uint32_t>(conn->conn)))
        return err;
    Ref* reply = nullptr;
    if (answers) {
        reply = make();
        if (!reply) {
            DSDisposePtr(flat);
            return mFullErr;
        }
    }
    DataSpace* const ds = vi ? vi->GetDataBlock() : nullptr;
    MgErr const err = conn->SendAttrVector(ds, flat, size, &recipe, reply, kind == kCliPropVector ? kSendsProperties : 0,
                                           observer->GetVIRefS());
    if (err != mgNoErr && err != 55) {
        delete reply;
        return err;
    }
    *out = reply;
    return err;
}

}  // namespace

MgErr TSSendObserverProperties(FPObserver* observer, Connection* conn, AppRefCore* app, VirtualInstrument* vi,
                               ZBObjReference_t ref, int32_t classId, uint32_t n, ZBObjParamRec* params,
                               PropMethOptions const& options, bool answers, PropAsyncRefBase** out) {
    uint32_t const optionWord = options.Get();
    return SendToObserver<PropAsyncRefBase>(
        observer, conn, vi, ref, kCliPropVector, classId, -1, 0, n, params, &optionWord, answers,
        [&]() -> PropAsyncRefBase* {
            return new (std::nothrow)
                PropAsyncRef(app, static_cast<uint32_t>(classId), static_cast<int32_t>(n), params, vi);
        },
        out);
}

MgErr TSSendObserverMethod(FPObserver* observer, Connection* conn, VirtualInstrument* vi, ZBObjReference_t ref,
                           int32_t classId, ZBMethCallRec const& call, PropMethOptions const&, bool answers,
                           MethAsyncRef** out) {
    *out = nullptr;
    return SendToObserver<MethAsyncRef>(
        observer, conn, vi, ref, kCliMethodCall, classId, call.selector, call.methodId, call.paramCount, call.params,
        nullptr, answers,
        [&]() -> MethAsyncRef* {
            auto* const reply = new (std::nothrow) ProxyAppMethAsyncRef(
                nullptr, static_cast<uint32_t>(classId), call.selector, static_cast<int32_t>(call.paramCount),
                call.params);
            if (reply)
                reply->ownerVI = vi;
            return reply;
        },
        out);
}
