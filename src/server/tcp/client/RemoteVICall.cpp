/*
 * Runs a call on another engine while the local caller waits. StartHere sends the inputs and
 * leaves the pending request both in the call's record and on the proxy's list; EndCall later
 * takes it off the record, stores the error and requeues the caller. Replies, failed posted starts
 * and forced ends all resume the caller through EndCall. Changes to the record's pending field are
 * made under the data space's rights.
 */
#include "server/tcp/client/RemoteVICall.h"

#include <cstring>
#include <new>

#include "editor/events/EventPosting.h"
#include "exec/code/VIRunSteps.h"
#include "exec/dataspace/CallParamTable.h"
#include "exec/dataspace/DataSpace.h"
#include "exec/sched/RunQueue.h"
#include "manager/report/DebugStream.h"
#include "manager/threads/CookieJar.h"
#include "manager/threads/ThreadManager.h"
#include "server/tcp/client/ClientConnection.h"
#include "server/tcp/client/ProxyApp.h"
#include "server/tcp/client/ProxyCalleeAsyncRef.h"
#include "server/tcp/message/TSBodyFields.h"
#include "server/tcp/message/TSRefBodies.h"
#include "server/tcp/connection/TSWritePump.h"
#include "server/vis/refs/AppRefs.h"
#include "server/vis/refs/PxCallee.h"
#include "server/vis/refs/VIRef.h"
#include "vi/VirtualInstrument.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kSource[] = "server/tcpserver";
constexpr int32_t kAnyLevel = -1;
// A Pascal string: the length byte 0x15 is 21, the number of characters after it, and must change
// with the text.
constexpr unsigned char kNotStarted[] = "\x15" "remote VI call failed";

DebugStream Log(int line) {
    return DebugStream(kSource, line, _rcsid_, kDPrintf);
}

// The data space calls through the record run in.
DSHeader* TargetHeader(VIRef const* ref) {
    // The record's own data space wins; without one the VI's data block is used, and null comes
    // back when there is neither.
    DataSpace* const ds = ref->targetDS ? ref->targetDS : ref->vi ? ref->vi->GetDataBlock() : nullptr;
    return ds ? ds->Header() : nullptr;
}

// Ends the call of ds when its record still names pending (any, when
// null): the error and text in its cluster, the element requeued. The
// pending call, taken off the record, is returned.
ProxyCalleeAsyncRef* EndCall(DSHeader* ds, ProxyCalleeAsyncRef const* pending, int32_t err,
                             unsigned char const* errText) {
    PxCalleeCall* const call = PxCalleeCallOf(ds);
    // A request that the record no longer names is ignored here, so a late completion cannot
    // resume a caller that has moved on to another call.
    if (!call || (pending && call->pending != pending))
        return nullptr;
    void* taken = nullptr;
    {
        DSRightsHold const lock(ds);
        taken = call->pending;
        call->pending = nullptr;
        call->error = err;
        call->source[0] = 0;
        // The length byte is copied with the text: a text of 21 characters takes 22 bytes. Without
        // a text the source stays the empty string set above.
        if (errText)
            std::memcpy(call->source, errText, static_cast<size_t>(errText[0]) + 1);
    }
    QElement* const element = &ds->viEntry.element;
    // Set before the element is queued, since the caller may run as soon as it is on the queue and
    // must find the stage and the results in place.
    element->runStage = kPxCallAnswered;
    EnQRunQ(element);
    return static_cast<ProxyCalleeAsyncRef*>(taken);
}

MgErr StartHere(VIReference_t cookie, DSHeader* ds) {
    VIRef const* const ref = ResolveVIRef(cookie);
    PxCalleeCall* const call = PxCalleeCallOf(ds);
    if (!ref || !call)
        return kViroBadRefErr;
    // A reference owned by anything but a proxy is answered like a proxy without a connection.
    auto* const proxy = dynamic_cast<ProxyApp*>(ref->owner);
    if (!proxy || !proxy->m_connInfo)
        return kTSClosingErr;
    if (MgErr const err = IsProxyUsable(proxy))
        return err;
    ClientConnection* const c = proxy->m_connInfo;
    uint32_t const remote = c->refPairs.vis.FindRemote(cookie, false);
    auto* const async = new (std::nothrow) ProxyCalleeAsyncRef(proxy, cookie, ds);
    if (!async)
        return mFullErr;
    MgErr const sent = SendCallPacket(c, cookie, remote, async, static_cast<ParamTable const*>(ds->paramTable));
    if (sent != mgNoErr) {
        // Neither the record nor the proxy's list holds the request yet, so it has to be deleted
        // here.
        delete async;
        return sent;
    }
    async->SetCallback(RemoteVICallCallback, c);
    {
        // The same hold under which EndCall takes the request off again.
        DSRightsHold const lock(ds);
        call->pending = async;
    }
    AsyncRefListAppend(proxy, async);
    return mgNoErr;
}

// A start posted from an execution thread; one that fails resumes the
// caller with its error.
int32_t PostedStart(intptr_t cookie, intptr_t ds, intptr_t, intptr_t) {
    auto* const header = reinterpret_cast<DSHeader*>(ds);
    auto const ref = static_cast<VIReference_t>(cookie);
    if (MgErr const err = StartHere(ref, header)) {
        Log(__LINE__) << "StartRemoteVICall: ref=" << DbgFmtCookie(ref) << " not sent, error " << err;
        // TSStartRemoteVICall has already returned the result of the post, so this error can reach
        // the caller only through the call's cluster. Null is passed because no request was left
        // pending by the failed start.
        EndCall(header, nullptr, err, kNotStarted);
    }
    return 0;
}

}  // namespace

MgErr TSStartRemoteVICall(VIReference_t ref, DSHeader* ds) {
    if (!ds)
        return mgArgErr;
    // On this thread the result is that of the send itself. From another thread it tells only
    // whether the post was accepted, and ds must stay alive until the posted procedure has run.
    if (ThIsStartUpThread())
        return StartHere(ref, ds);
    return WPostUserProc(PostedStart, 0, 0, static_cast<intptr_t>(ref), reinterpret_cast<intptr_t>(ds), 0, 0,
                         kAnyLevel, nullptr);
}

MgErr SendCallPacket(ClientConnection* c, VIReference_t ref, uint32_t remoteRef, ProxyCalleeAsyncRef* async,
                     ParamTable const* table) {
    VIRef const* const record = ResolveVIRef(ref);
    if (!c || !async || !record || !record->vi)
        return mgArgErr;
    ConnectorPane const pane(record->vi->GetConPaneTD());
    // A type that is not a function gives -1 and is refused, while a pane with 0 connectors is
    // valid and needs no table.
    int32_t const n = pane.IsFunction() ? pane.Count() : -1;
    if (n < 0 || (n > 0 && !table))
        return mgArgErr;
    // Done before anything is packed: a wired input without a value refuses the whole call, while
    // unwired connectors and outputs may have none.
    for (int32_t i = 0; i < n; ++i) {
        ParamTableTerminal const* const t = TableTerminal(const_cast<ParamTable*>(table), i);
        if (!(t->flags & kTermUnwired) && !(pane.Flags(i) & kTSConnOutput) && !t->value)
            return mgArgErr;
    }
    TCPServerParamPacket packet;
    if (MgErr const err = packet.SetNParams(static_cast<uint32_t>(n)))
        return err;
    int32_t const oldForm = TSPeerOldForm(c->peerVersion);
    // One body serves both measuring and writing. The pass with writing false records each
    // connector's size, and the writing pass can then put that size ahead of the data it
    // describes. Both passes must put the same fields in the same order, or the sizes no longer
    // fit.
    return TSSendReply(c, packet, kTSCallSend, async->requestId, [&](bool writing) {
        packet.PutLong(remoteRef);
        for (int32_t i = 0; i < n; ++i) {
            auto const index = static_cast<uint32_t>(i);
            packet.PutLong(static_cast<uint32_t>(writing ? packet.GetParamSize(index) : 0));
            ParamTableTerminal const* const t = TableTerminal(const_cast<ParamTable*>(table), i);
            int32_t size = 0;
            if (!(t->flags & kTermUnwired)) {
                // Stays 1 for an output. For an input it is replaced by the sum of the three puts:
                // results of 8, 5 and 1 give 14.
                size = 1;
                if (!(pane.Flags(i) & kTSConnOutput)) {
                    TDR const type = pane.Type(i);
                    size = packet.PutTypeDescriptor(type, oldForm);
                    size += packet.PutData(t->value, type);
                    size += packet.Align2();
                }
            }
            if (!writing)
                packet.SetParamSize(index, size);
        }
    });
}

void RemoteVICallCallback(ProxyCalleeAsyncRef* async, void*) {
    // Holds the longest Pascal string, a length byte and 255 characters; when there is no text the
    // zero fill makes it empty.
    unsigned char text[256] = {};
    if (async->errorText)
        std::memcpy(text, async->errorText, static_cast<size_t>(async->errorText[0]) + 1);
    EndCall(async->ds, async, async->error, text);
}

void FinishPxCallee(VIReference_t cookie, int32_t err, unsigned char const* errText, int32_t unlink) {
    VIRef const* const ref = ResolveVIRef(cookie);
    DSHeader* const ds = ref ? TargetHeader(ref) : nullptr;
    if (!ds) {
        Log(__LINE__) << "FinishPxCallee: Bad uniqueID (viref=" << DbgFmtCookie(cookie) << ")";
        return;
    }
    // Null ends whichever request is pending. The caller is requeued even when there is none.
    ProxyCalleeAsyncRef* const pending = EndCall(ds, nullptr, err, errText);
    if (unlink && pending) {
        // The request leaves its owner's list before it is deleted, so the list never holds a
        // dangling entry. Without unlink it stays on the list and is not deleted here.
        AsyncRefListRemove(pending->owner, pending);
        delete pending;
    }
}
