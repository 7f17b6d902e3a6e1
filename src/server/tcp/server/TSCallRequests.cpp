/*
 * Runs a client's call of a VI from its received parameters to its outputs, error or reset.
 * Inflate checks the reference and moves the received values into the proxy caller's table;
 * ExecuteSelf starts the call and hands the request to the ProxyCallerAsyncRef as user data.
 * TSNonNativeCallCallback takes it back at the end, has Ended answer, and deletes it unless the
 * call stopped on an error. In that case gStopped owns it until a reset, a newer stopped call on
 * the same reference, or TSDropStoppedCalls removes it.
 */
#include "server/tcp/server/TSCallRequests.h"

#include <algorithm>
#include <map>
#include <mutex>

#include "exec/dataspace/CallParamTable.h"
#include "exec/dataspace/DataSpace.h"
#include "manager/report/DebugStream.h"
#include "server/base/ServerLog.h"
#include "server/tcp/connection/ConnInfo.h"
#include "server/tcp/server/ServerConnection.h"
#include "server/tcp/message/TSMessage.h"
#include "server/tcp/connection/TSWritePump.h"
#include "server/vis/dispatch/VIServerDispatch.h"
#include "server/vis/refs/ProxyCallerAsyncRef.h"
#include "server/vis/refs/VIRef.h"
#include "server/vis/refs/VIRefReservation.h"
#include "vi/VirtualInstrument.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kSource[] = "server/TSCallRequests";
constexpr uint32_t kUnwired = 0x80000000u;
// A Pascal string: 0x1B is 27, the length of the text. The literal is split because the E of Error
// is a hexadecimal digit and would otherwise become part of the escape.
constexpr unsigned char kOutputsNotSent[] = "\x1B" "Error sending back outputs.";

DebugStream Log(int line, _DebugOutputLevel level = kDPrintf) {
    return DebugStream(kSource, line, _rcsid_, level);
}

// The calls that stopped on an error, by reference, until their reset.
std::mutex gStoppedLock;
// Owns its requests, at most one for each reference, and is guarded by gStoppedLock.
std::map<VIReference_t, CallVIRefRequest*> gStopped;

// Takes ownership of the request. A request already kept for the same reference is replaced, and
// deleted after the lock is released so that its destructor does not run under it.
void KeepStopped(CallVIRefRequest* request) {
    CallVIRefRequest* old = nullptr;
    {
        std::lock_guard<std::mutex> const lock(gStoppedLock);
        CallVIRefRequest*& slot = gStopped[request->Ref()];
        old = slot;
        slot = request;
    }
    delete old;
}

// Passes ownership to the caller, who must delete the result; null when no call on the reference
// is waiting for a reset.
CallVIRefRequest* TakeStopped(VIReference_t ref) {
    std::lock_guard<std::mutex> const lock(gStoppedLock);
    auto const at = gStopped.find(ref);
    if (at == gStopped.end())
        return nullptr;
    CallVIRefRequest* const request = at->second;
    gStopped.erase(at);
    return request;
}

ProxyCallerAsyncRef* AsyncOf(VIReference_t ref) {
    VIRef const* const r = ResolveVIRef(ref);
    return r ? PxCallerAsyncRefOf(r->proxyCallerDS) : nullptr;
}

}  // namespace

// The reference is read first because the rest of the body cannot be parsed without it: the
// connector pane of its VI gives the types of the values that follow. An error returned here
// reaches the client through Execute, and the call is not started.
MgErr CallVIRefRequest::Inflate(TCPPacketInflateHelper& r) {
    if (MgErr const err = TSReadCallReference(r, &m_body.ref))
        return err;
    VIRef const* const ref = ResolveVIRef(m_body.ref);
    if (!ref || !ref->vi) {
        Log(__LINE__) << "RcvCallParams:kTSCallSend: Could not resolve viref " << DbgFmtCookie(m_body.ref);
        return mgArgErr;
    }
    // Resolving is not enough: the reference must also be one this connection holds, or a client
    // could call through a reference given to another.
    if (MgErr const err = TSCheckClientRef(TSFindConnection(connection), kTSVIRefs, m_body.ref))
        return err;
    m_pane = ref->vi->GetConPaneTD();
    // A running call's table is not touched (1000), nor one of a reference
    // not reserved for calls.
    if (MgErr const err = VIRefGetVIParamTable(m_body.ref, nullptr, nullptr, 0))
        return err;
    if (MgErr const err = TSReadCallConnectors(r, peerVersion, m_pane, context, &m_body))
        return err;
    return FillTable();
}

MgErr CallVIRefRequest::FillTable() {
    void* table = nullptr;
    if (MgErr const err = VIRefGetVIParamTable(m_body.ref, &table, nullptr, 1))
        return err;
    auto* const t = static_cast<ParamTable*>(table);
    ConnectorPane const pane(m_pane);
    // Connector i of the body goes to terminal i of the table, so the counts must agree before the
    // loop indexes both.
    if (!t || pane.Count() != static_cast<int32_t>(m_body.connectors.size()))
        return bogusError;
    t->flags = kParamStartedHere;
    for (int32_t i = 0; i < pane.Count(); ++i) {
        TSCallConnector& c = m_body.connectors[static_cast<size_t>(i)];
        ParamTableTerminal* const entry = TableTerminal(t, i);
        // The flags are set for every terminal, also for those without data, so that no wiring
        // state of an earlier call on this table remains.
        entry->flags = c.wired ? 0 : kUnwired;
        if (!c.data)
            continue;
        if (!entry->value)
            return bogusError;
        // The received datum takes the place of the old, which goes with
        // the body.
        int32_t const size = c.type.DataSizeCore(0);
        // Only the top-level bytes are exchanged: for a datum of 8 bytes, those 8 change places. A
        // handle among them changes owner without its contents being copied, so each side frees
        // just what it now holds.
        std::swap_ranges(static_cast<uint8_t*>(c.data), static_cast<uint8_t*>(c.data) + size,
                         static_cast<uint8_t*>(entry->value));
    }
    return BuildCallParamTable(TableTerminal(t, 0), m_pane);
}

int32_t CallVIRefRequest::ExecuteSelf() {
    ProxyCallerAsyncRef* const async = AsyncOf(m_body.ref);
    // Without a proxy caller there is nothing to start, and a reference carries one call at a
    // time: a second call while the first is kNNRunning is refused with kDispVIStateErr.
    error = !async ? MgErr{mgArgErr} : async->stag == kNNRunning ? MgErr{kDispVIStateErr} : MgErr{mgNoErr};
    if (error == mgNoErr) {
        // Both fields are set before the start, so the completion finds its request even if the
        // call ends before VIRefStartProxyCall returns.
        async->cbak = TSNonNativeCallCallback;
        async->userData = this;
        error = VIRefStartProxyCall(m_body.ref, nullptr);
        // The request now belongs to the completion, which may already have deleted it; no member
        // may be used after this point.
        if (error == mgNoErr)
            return 1;
        // A call that did not start leaves no request behind: the caller deletes this one as soon
        // as 0 is returned, and the proxy caller must not keep a pointer to it.
        async->cbak = nullptr;
        async->userData = nullptr;
    }
    RespondWithError(nullptr);
    return 0;
}

MgErr CallVIRefRequest::SendOutputs(ConnInfo* c, ProxyCallerAsyncRef* async) {
    ConnectorPane const pane(m_pane);
    int32_t const n = pane.Count();
    if (!async->pTab || n < 0)
        return mgArgErr;
    // The vectors cover the whole pane so that positions match its terminals. With three
    // connectors of which the second is unwired, wanted is true, false, true, and data still holds
    // three pointers.
    std::vector<bool> wanted(static_cast<size_t>(n));
    std::vector<void const*> data(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) {
        wanted[static_cast<size_t>(i)] = m_body.connectors[static_cast<size_t>(i)].wired;
        data[static_cast<size_t>(i)] = TableTerminal(async->pTab, i)->value;
    }
    TCPServerParamPacket packet;
    if (MgErr const err = packet.SetNParams(static_cast<uint32_t>(n)))
        return err;
    return TSSendReply(c, packet, kTSCallReturn, uniqueId, [&](bool writing) {
        TSPutCallReturn(packet, peerVersion, m_pane, wanted, data, writing);
    });
}

// Sends the answer that fits the ending state but leaves the request alive; the callback decides
// afterwards whether to keep or delete it.
void CallVIRefRequest::Ended(ProxyCallerAsyncRef* async, ConnInfo* c) {
    char const* const stage = async->stag == kVIRefDoneSuccessful ? ": kVIRefDoneSuccessful"
                              : async->stag == kVIRefDoneErrorStop ? ": kVIRefDoneErrorStop"
                                                                   : ": kVIRefDoneReset";
    switch (async->stag) {
    case kVIRefDoneSuccessful:
        // The outputs go first: the report is written while the peer reads them.
        error = SendOutputs(c, async);
        Log(__LINE__) << "TSNonNativeCallCallback: ref=" << DbgFmtCookie(m_body.ref) << stage;
        // If the outputs could not be sent, an error reply under the same unique id takes their
        // place, so the client is still told that its call has ended.
        if (error != mgNoErr)
            RespondWithError(kOutputsNotSent);
        break;
    case kVIRefDoneErrorStop: {
        Log(__LINE__) << "TSNonNativeCallCallback: ref=" << DbgFmtCookie(m_body.ref) << stage;
        // The body always holds the error text; without one, the empty string.
        static unsigned char const kNoText[1] = {0};
        unsigned char const* const text = async->errorText;
        TSSendErrorReply(c, kTSErrorStopSend, uniqueId, async->error, text ? text : kNoText);
        break;
    }
    case kVIRefDoneReset:
        Log(__LINE__) << "TSNonNativeCallCallback: ref=" << DbgFmtCookie(m_body.ref) << stage;
        TSSendMessage(c, kTSResetDownReturn, uniqueId, nullptr);
        break;
    case kNNRunning:
        Log(__LINE__, kDWarnInternal) << "TSNonNativeCallCallback: ProxyCallerAsyncRef::kNNRunning";
        break;
    default:
        Log(__LINE__, kDWarnInternal) << "TSNonNativeCallCallback: Unexpected Done Stage";
        break;
    }
}

void TSNonNativeCallCallback(ProxyCallerAsyncRef* async, void* request) {
    auto* const r = static_cast<CallVIRefRequest*>(request);
    // Unhooked first, because the request is deleted or parked below and the proxy caller outlives
    // it.
    async->cbak = nullptr;
    async->userData = nullptr;
    ConnInfo* const c = TSFindConnection(r->connection);
    if (!c) {
        TSrvrLog(kTSServerImportant, "TSNonNativeCallCallback", "couldn't resolve conn 0x%08lx",
                 static_cast<unsigned long>(r->connection));
        // With the connection gone nobody can be answered and no reset will come, so the request
        // is deleted whatever the ending state was.
        delete r;
        return;
    }
    r->Ended(async, c);
    // After an error stop the client still owes a reset, whose answer needs this request's
    // connection and unique id.
    if (async->stag == kVIRefDoneErrorStop)
        KeepStopped(r);
    else
        delete r;
}

int32_t ResetDownRequest::ExecuteSelf() {
    // A reset has no body of its own to read: the reference to reset travels in the unique id of
    // the message.
    VIReference_t const ref = uniqueId;
    if (!ResolveVIRef(ref)) {
        Log(__LINE__) << "ResetDownRequest::ExecuteSelf: Could not resolve viref " << DbgFmtCookie(ref);
        TSrvrLog(kTSServerImportant, TSMessageName(kTSResetDownSend), "FAILURE: Could not resolve viRef=0x%lx",
                 static_cast<unsigned long>(ref));
        return 0;
    }
    ConnInfo* const c = ResolveConnection();
    if (!c)
        return 0;
    error = TSCheckClientRef(c, kTSVIRefs, ref);
    if (error != mgNoErr) {
        RespondWithError(nullptr);
        return 0;
    }
    // Looked up before the proxy caller, since a stopped call is no longer running and UserCancel
    // would not apply to it.
    if (CallVIRefRequest* const stopped = TakeStopped(ref)) {
        // The call that stopped on an error ends with this reset.
        Log(__LINE__) << "TSNonNativeCallCallback: ref=" << DbgFmtCookie(ref) << ": kVIRefDoneReset";
        // The answer carries the unique id of the call, not that of the reset, and goes to the
        // connection that made the call, if it still exists.
        if (ConnInfo* const owner = TSFindConnection(stopped->connection))
            TSSendMessage(owner, kTSResetDownReturn, stopped->uniqueId, nullptr);
        delete stopped;
        return 0;
    }
    ProxyCallerAsyncRef* const async = AsyncOf(ref);
    // No reply is sent here for a running call. Its request answers from Ended once the call
    // completes, with kTSResetDownReturn if the state is then kVIRefDoneReset.
    if (async && async->stag == kNNRunning)
        async->UserCancel();
    else
        Log(__LINE__) << "ResetDownRequest::ExecuteSelf: no call in progress on " << DbgFmtCookie(ref);
    return 0;
}

MgErr TSReleaseCalledVIRef(VIReference_t ref) {
    CallVIRefRequest* running = nullptr;
    // The user data is a CallVIRefRequest only when the callback is the one set by ExecuteSelf, so
    // the callback is compared before the cast.
    if (ProxyCallerAsyncRef* const async = AsyncOf(ref); async && async->cbak == TSNonNativeCallCallback) {
        running = static_cast<CallVIRefRequest*>(async->userData);
        async->cbak = nullptr;
        async->userData = nullptr;
    }
    MgErr const err = VIRefRelease(ref);
    // The callback was cleared before the release, so a completion raised by VIRefRelease cannot
    // reach this request, and it can be deleted afterwards without a second owner.
    delete running;
    return err;
}

void TSDropStoppedCalls(MagicCookie_t conn) {
    // Matching requests leave the map under the lock and are deleted after it is released; once
    // erased, TakeStopped can no longer hand them to a reset.
    std::vector<CallVIRefRequest*> dropped;
    {
        std::lock_guard<std::mutex> const lock(gStoppedLock);
        for (auto at = gStopped.begin(); at != gStopped.end();)
            if (at->second->connection == conn) {
                dropped.push_back(at->second);
                at = gStopped.erase(at);
            } else {
                ++at;
            }
    }
    for (CallVIRefRequest* r : dropped)
        delete r;
}

int32_t TSStoppedCallCount() {
    std::lock_guard<std::mutex> const lock(gStoppedLock);
    return static_cast<int32_t>(gStopped.size());
}
