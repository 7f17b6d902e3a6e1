/*
 * Builds the proxy caller VI through which references call a VI, shares it between them and
 * reports how each call ended. NewPxCallerClient looks for an existing proxy caller among the
 * called VI's callers, makes one if needed, and gives each client a parallel data space of its
 * own; when the last of these goes, the VI goes too. The end of a call passes through PostCallEnd,
 * which notes the ending at once and leaves the state change to the user-interface thread. The
 * async reference in a call data space has to be detached before DisposePxCallerClient.
 */
#include "server/vis/refs/PxCaller.h"

#include <cstring>
#include <memory>

#include "context/app/ContextServices.h"
#include "editor/events/EventPosting.h"
#include "exec/code/VICodeTables.h"
#include "exec/dataspace/CallParamTable.h"
#include "exec/dataspace/DCOAccess.h"
#include "exec/dataspace/DataSpace.h"
#include "exec/kernel/CodeInitCodePtrs.h"
#include "exec/kernel/ExecContextCommands.h"
#include "exec/sched/ExecAtomics.h"
#include "exec/sched/VIExecState.h"
#include "linker/linkclass/DSLinkObj.h"
#include "linker/linkclass/ParallelDataSpaces.h"
#include "linker/linkclass/VIDisposal.h"
#include "linker/linkobj/LinkObj.h"
#include "linker/vihooks/VIDataSpaceInit.h"
#include "linker/vilife/VINewCore.h"
#include "linker/vilife/VIPurge.h"
#include "manager/report/DebugStream.h"
#include "manager/text/ZbString.h"
#include "manager/threads/ThreadManager.h"
#include "server/vis/refs/ProxyCallerAsyncRef.h"
#include "server/vis/refs/VIRef.h"
#include "typedesc/core/dstm/DSTMProxy.h"
#include "typedesc/core/dstm/DSTMTypes.h"
#include "vi/VirtualInstrument.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kSource[] = "server/appserver";
// A Pascal string: the length byte 11, then the 11 letters.
constexpr unsigned char kSuffix[] = "\x0B" "ProxyCaller";
constexpr uint32_t kCopiedFlags = 0x4 | 0x8;
constexpr uint32_t kCompilePending = 0x2000;  // instrState
constexpr uint32_t kPurgeMark = 0x04000000;  // viFlags4
constexpr int32_t kDSAlignment = 8;
constexpr uint32_t kParamsEntry = 2;

DebugStream Report(int line, _DebugOutputLevel level) {
    return DebugStream(kSource, line, _rcsid_, level);
}

// Uncompiled: no runnable state, or state 1 with its compile still pending.
// The first flag word's 0x2000 is not it: the loader sets that on every VI.
bool NeedsRecompile(VirtualInstrument const* vi) {
    uint32_t const state = VIExecStateOf(vi);
    // State 1 with the 0x2000 bit set needs a compile; state 2 with the same bit does not.
    return state == 0 || (state == 1 && (vi->GetVIInstrState() & kCompilePending));
}

VirtualInstrument* FindPxCaller(VirtualInstrument const* called, unsigned char const* name) {
    // Only the called VI's own callers are searched, so a proxy caller of another VI is not picked
    // up even if a shortened name is equal.
    VIList const& callers = called->Callers();
    for (int32_t i = 0; i < callers.Size(); ++i)
        if (VirtualInstrument* const vi = callers[i];
            vi && vi->GetVIType() == VirtualInstrument::kPxCallerVI &&
            PStrCaseCmp(vi->Identity().GetQualifiedPName(), name) == 0)
            return vi;
    return nullptr;
}

// The header block, the parameter table and the terminal values.
DSTM* NewPxCallerMap(TDR const& conPane) {
    std::unique_ptr<DSTM> const proxy = MakeProxyCallerDSTM(conPane);
    if (!proxy || proxy->GetNumEntries() <= kParamsEntry)
        return nullptr;
    ConnectorPane const pane(conPane);
    TDR const block = MakeDSTMBlockTD(kDataSpaceHeaderSize, alignof(DSHeader));
    // The table has room for at least one terminal, even when the pane has none.
    TDR const table = MakeDSTMBlockTD(static_cast<int32_t>(ParamTableSize(pane.Count() > 0 ? pane.Count() : 1)),
                                      static_cast<int16_t>(alignof(ParamTable)));
    std::unique_ptr<DSTM> map(new (std::nothrow) DSTM);
    if (!map || block.IsEmpty() || table.IsEmpty())
        return nullptr;
    DSTMEntry const& params = proxy->GetEntry(kParamsEntry);
    // The order fixes the indexes: header 0, table 1, terminal values 2. On any failure both maps
    // are freed by their owners; on success the caller takes over the new one.
    if (map->AppendEntry(DSTMEntry(block, 0)) || map->AppendEntry(DSTMEntry(table, 0)) ||
        map->AppendEntry(DSTMEntry(params.GetTD(), params.GetFlags())))
        return nullptr;
    return map.release();
}

void DisposePxCallerVI(VirtualInstrument* px) {
    // The called VI's link back goes first, so that FindPxCaller can no longer return a proxy
    // caller that is being disposed.
    for (int32_t i = px->Callees().Size(); i-- > 0;)
        if (VirtualInstrument* const called = px->Callees()[i])
            called->RemoveCaller(px);
    if (LinkObj::CloseOpInProgress() && px->GetLinkObj()) {
        px->SetVIFlags4(px->GetVIFlags4() | kPurgeMark);
        PurgeVI(px, 0, 1);
        return;
    }
    DisposeVIAndLinkObj(px, px->GetLinkObj() ? 1 : 0);
}

MgErr MakePxCaller(VirtualInstrument* called, unsigned char const* name, VirtualInstrument** out) {
    VirtualInstrument* const px = NewVICore(
        VirtualInstrument::kPxCallerVI, LinkIdentity(name, called->GetContext(), nullptr, LinkIdentity::kArchiveUnknown));
    if (!px)
        return mFullErr;
    // Bits 0x4 and 0x8 follow the called VI. With 0x4 set and 0x8 clear there, the proxy caller
    // ends up the same, and its other bits stay.
    px->SetVIFlags((px->GetVIFlags() & ~kCopiedFlags) | (called->GetVIFlags() & kCopiedFlags));
    px->SetConPaneTD(called->GetConPaneTD());
    px->AddCallee(called, px->Callees().Size());
    called->AddCaller(px, called->Callers().Size());
    DSTM* const map = NewPxCallerMap(called->GetConPaneTD());
    MgErr err = map ? mgNoErr : MgErr{mFullErr};
    DataSpace* const ds = map ? DataSpace::CreateDefault(&err, px, kDSAlignment, 0, map) : nullptr;
    if (!ds) {
        // The VI does not own the map until SetDSTM below, so it is deleted here; the later
        // failure path must not do that.
        delete map;
        DisposePxCallerVI(px);
        return mFullErr;
    }
    px->SetDSTM(map);
    px->SetDataBlock(ds);
    ds->Header()->linkedDataSpace = called->GetDataBlock();
    // A null link object counts as failure even if err is still clear, hence the fallback code at
    // the return.
    if (!NewDSLinkObj(&err, ds, px->Identity())) {
        Report(__LINE__, kDPrintf) << "PxCallerNew: Public already exists for \"" << DbgFmtPStr(name) << "\"!";
        DisposePxCallerVI(px);
        return err ? err : MgErr{mFullErr};
    }
    InitDataSpace(ds);
    CodeInitCodePtrsMsg(ds, nullptr);
    *out = px;
    return mgNoErr;
}

// Runs on the user-interface thread: the reference's call ended.
int32_t PostedCallEnd(intptr_t cookie, intptr_t state, intptr_t err, intptr_t reply) {
    // The reference may have been closed between the post and this run. If the cookie no longer
    // resolves, or no async reference is left, the ending is dropped.
    VIRef const* const ref = ResolveVIRef(static_cast<VIReference_t>(cookie));
    if (ProxyCallerAsyncRef* const async = ref ? PxCallerAsyncRefOf(ref->proxyCallerDS) : nullptr)
        async->SetState(static_cast<int32_t>(state), static_cast<int32_t>(err), reinterpret_cast<void*>(reply));
    return 0;
}

// The ending handed to the call's reference on the user-interface thread,
// which alone edits the owner's pending list. Off that thread the reference
// is not touched: the call data space's owner word names its VI reference,
// which is looked up again there.
void PostCallEnd(DataSpace* callDS, int32_t state, int32_t err, void* reply, _DebugOutputLevel missing) {
    DSHeader* const h = callDS->Header();
    if (!h->completionRecord) {
        Report(__LINE__, missing) << "where is PxCaller's asyncRef??";
        return;
    }
    // Stored before the hand-over, so the ending can be read while the reference's own state still
    // says running.
    PxCallerAsyncRefOf(callDS)->lastEnd.store(state);
    // Here the completion may run before SetState returns and may dispose the call data space, so
    // nothing touches callDS afterwards.
    if (ThIsStartUpThread()) {
        PxCallerAsyncRefOf(callDS)->SetState(state, err, reply);
        return;
    }
    auto const post = GetContextServices().postUserProc;
    // This is the word that NewPxCallerClient handed to NewParallelDS as the owner.
    auto const cookie = static_cast<intptr_t>(reinterpret_cast<uintptr_t>(h->parallelOwner));
    // The reply crosses as a bare pointer, so it has to stay valid until the posted procedure has
    // run.
    intptr_t const words = reinterpret_cast<intptr_t>(reply);
    if (post)
        post(PostedCallEnd, 0, 0, cookie, state, err, words, 0, nullptr);
    else
        WPostUserProc(PostedCallEnd, 0, 0, cookie, state, err, words, 0, nullptr);
}

// Another call data space of the proxy caller is running a call.
bool OtherCallRunning(VirtualInstrument* px, DataSpace* callDS) {
    for (DataSpace* ds = px->GetDataBlock(); ds; ds = static_cast<DataSpace*>(ds->Header()->nextDataSpace)) {
        DSHeader* const h = ds->Header();
        // The call that is ending is left out, since its own element may still show a nonzero
        // state.
        if (ds != callDS && h->completionRecord && RelaxedLoad(h->topElement.state) != 0)
            return true;
    }
    return false;
}

}  // namespace

void PxCallerName(VirtualInstrument const* called, unsigned char name[256]) {
    unsigned char const* const base = called->Identity().GetQualifiedPName();
    size_t const n = base ? base[0] : 0;
    // The length is capped at 255. "Add.vi" gives 6 + 1 + 11 = 18, with the dot at index 7 and the
    // suffix at 8 to 18. A 250-letter name keeps the dot and just "Prox"; one of 255 letters gets
    // neither dot nor suffix.
    size_t const total = n + 1 + kSuffix[0] > 255 ? 255 : n + 1 + kSuffix[0];
    std::memcpy(name + 1, base ? base + 1 : name, n > 255 ? 255 : n);
    if (n < 255)
        name[1 + n] = '.';
    if (n + 1 < 255)
        std::memcpy(name + 2 + n, kSuffix + 1, total - n - 1);
    name[0] = static_cast<unsigned char>(total);
}

MgErr NewPxCallerClient(VirtualInstrument* called, VirtualInstrument** caller, DataSpace** callDS,
                        VIReference_t ref) {
    if (caller)
        *caller = nullptr;
    if (callDS)
        *callDS = nullptr;
    if (!called || !caller || !callDS)
        return mgArgErr;
    if (NeedsRecompile(called)) {
        Report(__LINE__, kDPrintf) << "PxCallerNew: subVI (" << DbgFmtPStr(called->Identity().GetQualifiedPName())
                                   << ") needs to be recompiled!!";
        return mgArgErr;
    }
    unsigned char name[256];
    PxCallerName(called, name);
    VirtualInstrument* px = FindPxCaller(called, name);
    if (!px)
        if (MgErr const err = MakePxCaller(called, name, &px))
            return err;
    // A proxy caller taken into use again must not keep the mark that DisposePxCallerVI sets.
    px->SetVIFlags4(px->GetVIFlags4() & ~kPurgeMark);
    DataSpace* const ds = NewParallelDS(px, nullptr, nullptr, 0, reinterpret_cast<void*>(static_cast<uintptr_t>(ref)));
    if (!ds) {
        // Without another parallel data space the proxy caller has no client, whether it was just
        // made or found, and would otherwise be left behind.
        if (!px->GetDataBlock()->Header()->nextDataSpace)
            DisposePxCallerVI(px);
        return mFullErr;
    }
    ds->Header()->linkedDataSpace = called->GetDataBlock();
    *caller = px;
    *callDS = ds;
    return mgNoErr;
}

void DisposePxCallerClient(VirtualInstrument* px, DataSpace* callDS) {
    if (!px || !callDS)
        return;
    if (PxCallerAsyncRefOf(callDS))
        Report(__LINE__, kDAbort) << "DisposePxCallerClient: pxRef is non-NULL!!!";
    DisposeParallelDS(callDS, nullptr);
    // The top-level data space heads the list, so an empty next link means that the last client
    // has gone.
    DataSpace* const main = px->GetDataBlock();
    if (main && !main->Header()->nextDataSpace)
        DisposePxCallerVI(px);
}

void ResetPxCaller(DataSpace* callDS) {
    VirtualInstrument* const px = callDS ? callDS->VI() : nullptr;
    if (!px)
        return;
    // Calls run in parallel data spaces, so the top-level one has no call to reset.
    if (px->GetDataBlock() == callDS) {
        Report(__LINE__, kDWarnInternal) << "ResetPxCaller: on top level data space??? "
                                         << DbgFmtPStr(px->Identity().GetQualifiedPName());
        return;
    }
    ExecReset(callDS, 0);
}

// The VI's state changes only when no other client is running: bits 0xC are kept and the low two
// become 1, so 6 turns into 5. A nonzero aborted reports state 4, zero reports 2.
void FinishPxCallerCall(DataSpace* callDS, int32_t aborted) {
    VirtualInstrument* const px = callDS ? callDS->VI() : nullptr;
    if (!px)
        return;
    // Before the end is told: its completion may dispose the proxy caller.
    if (!OtherCallRunning(px, callDS))
        SetVINeedsState(px, (VIExecStateOf(px) & 0xC) | 0x1);
    PostCallEnd(callDS, aborted ? kVIRefDoneReset : kVIRefDoneSuccessful, 0, nullptr, kDWarn);
}

// Unlike FinishPxCallerCall this leaves the VI's execution state alone, and a missing completion
// record is reported at the abort level instead of as a warning.
void CompletePxCallerAsyncRef(DataSpace* callDS, int32_t err, void* reply) {
    PostCallEnd(callDS, kVIRefDoneErrorStop, err, reply, kDAbort);
}
