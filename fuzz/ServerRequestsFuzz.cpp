// Runs a greeted VI-server connection holding a reference to a callable VI
// (two int32 inputs, their sum out), an object reference on it and a
// reference to a local target over the call, reset, property and method
// requests the input makes. Input: a mode byte (bits 0-1: how the
// VI's calls end: done, stopped on an error, held until a reset; bit 2:
// the reference is reserved for calls; bits 3-4: the peer's version 5, 8,
// 9 or 11; bit 5: writes complete later), then records: a kind byte (an
// index into kKinds), a byte of marks (bit 0: the body's first word is the
// reference of the request's kind; bit 1: the unique id is the VI's), a
// 16-bit length and the body.
// Requests and calls run between the reads. Once the stream ends the
// connection is gone, what it wrote is whole frames and every request had
// one answer at most, and no reference or stopped call is left.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <map>
#include <vector>

#include "ServerFuzzSocket.h"
#include "context/app/ZBContext.h"
#include "context/app/ZBContextBinding.h"
#include "context/app/ZBTargetRef.h"
#include "context/localtarget/RTLocalTarget.h"
#include "data/mutation/TypeMutation.h"
#include "exec/dataspace/CallParamTable.h"
#include "exec/dataspace/DataSpace.h"
#include "linker/LinkerServices.h"
#include "linker/base/LinkBuckets.h"
#include "linker/vihooks/VITestSet.h"
#include "manager/app/EventQueue.h"
#include "manager/app/WindowManager.h"
#include "manager/threads/OccurrenceManager.h"
#include "server/base/VIAccessList.h"
#include "server/base/ZBObjClassIDMap.h"
#include "server/tcp/server/TSBodyRequest.h"
#include "server/tcp/server/TSCallRequests.h"
#include "server/tcp/connection/TSReadMachine.h"
#include "server/vis/dispatch/ZBObjRef.h"
#include "server/vis/VIServerStart.h"
#include "server/vis/refs/PxCaller.h"
#include "server/vis/refs/VIRef.h"
#include "server/vis/refs/VIRefReservation.h"
#include "typedesc/builtin/TDTable.h"
#include "typedesc/core/dstm/DSTM.h"
#include "typedesc/core/flat/FlatTD.h"
#include "typedesc/core/descriptor/TDFlatForm.h"
#include "vi/VIExecServices.h"
#include "vi/VirtualInstrument.h"
#include "support/IdleExecBehavior.h"

namespace {

constexpr uint32_t kKinds[] = {kTSCallSend,         kTSResetDownSend,       kTSVIAttrVectorSend,
                               kTSVIDoMethodSend,   kTSAppAttrVectorSend,   kTSAppDoMethodSend,
                               kTSObjAttrVectorSend, kTSObjDoMethodSend,    kTSObjDoExternalMethodSend,
                               kTSZBTargetAttrVectorSend, kTSZBTargetMethSend, kTSTypeCastObjSend,
                               kTSVITypeCastObjSend, kTSPingSend,           kTSReleaseRef,
                               kTSProjAttrVectorSend, kTSProjMethSend,  kTSObjAttrVectorSendForPlugInObject,
                               kTSObjDoMethodSendForPlugInObject, kTSTypeCastZBTargetRefSend};
constexpr uint32_t kObjKinds[] = {kTSObjAttrVectorSend, kTSObjDoMethodSend, kTSObjDoExternalMethodSend,
                                  kTSObjAttrVectorSendForPlugInObject, kTSObjDoMethodSendForPlugInObject};
constexpr uint32_t kTargetKinds[] = {kTSZBTargetAttrVectorSend, kTSZBTargetMethSend, kTSTypeCastZBTargetRefSend};
constexpr uint32_t kVersions[] = {5, 8, 9, 11};
constexpr int32_t kStopError = 5001;
// The unique id of the first record's frame; the greeting's is below.
constexpr uint32_t kFirstUid = 0x100;
// Rounds of the engine's loop without progress after which it is idle.
constexpr int kIdleRounds = 4;

enum CallEnd { kDone, kStop, kHold };

// The VI's calls: started ones wait here until the input's mode ends them.
class CallRecorder : public IdleExecBehavior {
public:
    MgErr Go(DataSpace* ds) override {
        started.push_back(ds);
        return mgNoErr;
    }
    void Reset(DataSpace* ds, int32_t) override { resets.push_back(ds); }

    // Ends the calls the mode lets end, and every reset one; whether any.
    // A call whose proxy caller went with its reference was aborted there.
    bool Run(CallEnd end) {
        bool any = false;
        while (end != kHold && !started.empty()) {
            DataSpace* const ds = Take(started);
            if (!Live(ds))
                continue;
            auto* const table = static_cast<ParamTable*>(ds->Header()->paramTable);
            int32_t const a = *static_cast<int32_t*>(TableTerminal(table, 0)->value);
            int32_t const b = *static_cast<int32_t*>(TableTerminal(table, 1)->value);
            *static_cast<int32_t*>(TableTerminal(table, 2)->value) = static_cast<int32_t>(
                static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
            if (end == kStop)
                CompletePxCallerAsyncRef(ds, kStopError, nullptr);
            else
                FinishPxCallerCall(ds, 0);
            any = true;
        }
        while (!resets.empty()) {
            DataSpace* const ds = Take(resets);
            std::erase(started, ds);
            if (Live(ds))
                FinishPxCallerCall(ds, 1);
            any = true;
        }
        return any;
    }

    VIReference_t ref = 0;
    std::vector<DataSpace*> started;
    std::vector<DataSpace*> resets;

private:
    static DataSpace* Take(std::vector<DataSpace*>& list) {
        DataSpace* const ds = list.front();
        list.erase(list.begin());
        return ds;
    }
    bool Live(DataSpace const* ds) const {
        VIRef const* const r = ResolveVIRef(ref);
        return r && r->proxyCallerDS == ds;
    }
};

// The connector pane: two int32 inputs and an int32 output.
TDR AdderPane() {
    static uint8_t const flat[] = {0x00, 0x1A, 0x00, 0xF0, 0x00, 0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01,
                                   0x00, 0x00, 0x04, 0x00, 0x03, 0x00, 0x04, 0x00, 0x03, 0x00, 0x04, 0x00, 0x03};
    return TDRFromFlatTD(flat, sizeof flat, 0, kFlatTDCurrentVersion);
}

// An access list admitting every VI.
UHandle AnyVI() {
    static uint8_t text[] = {0, 0, 0, 0, 2, '+', '*'};
    int32_t const one = 1;
    std::memcpy(text, &one, sizeof one);
    UHandle h = nullptr;
    VIAccessList list = nullptr;
    if (DSNewHandleFromPtr(text, &h, sizeof text) != mgNoErr)
        return nullptr;
    MgErr const err = ZBSSpecifyVIAccess(&list, reinterpret_cast<CPStr**>(h));
    DSDisposeHandle(h);
    return err ? nullptr : reinterpret_cast<UHandle>(list);
}

struct World {
    ZBContext* context = nullptr;
    CallRecorder* calls = nullptr;
    VirtualInstrument* vi = nullptr;
    ZBTarget* target = nullptr;
};

World* Start() {
    // The class table's map of class ids, so that methods find their descriptors.
    InstallClassIDMapServices();
    if (StartTypeDescTarget() != 0 || !StartFuzzSockets())
        return nullptr;
    EnsureUserInterfaceThread();
    InstallLinkerServices();
    if ((!IsTDTableAllocated() && InitTDTable() != mgNoErr) || !CreateLinkBuckets() || WEventQueueInit(1) != mgNoErr || InitOccurrences() != mgNoErr ||
        VIServerStart() != mgNoErr)
        return nullptr;
    InstallTypeMutationServices();
    InstallVIExecServices();
    InstallVIServerServices();
    InstallTSRequestKinds();
    auto* const w = new World;
    ZBContextBindingHolder binding(new LocalHostBinding(nullptr));
    w->context = new ZBContext(nullptr, reinterpret_cast<unsigned char const*>("\x04" "fuzz"), binding, 0, 0, nullptr);
    w->context->AddRef();
    ContextConfig& config = w->context->Config();
    config.viAccessList = AnyVI();
    config.viCallsEnabled = 1;
    config.viPropertiesEnabled = 1;
    w->calls = new CallRecorder;
    TargetExecBehavior* holder = w->calls;
    if (w->context->SetTargetExecBehavior(&holder, 0) != mgNoErr || !config.viAccessList)
        return nullptr;
    w->target =
        new RTLocalTarget(nullptr, reinterpret_cast<unsigned char const*>("\x04" "fuzz"), nullptr, nullptr, nullptr);
    w->vi = NewVIOfType(VirtualInstrument::kStandardVI,
                        LinkIdentity(reinterpret_cast<unsigned char const*>("\x08" "adder.vi"), w->context, nullptr,
                                     LinkIdentity::kArchiveUnknown));
    if (!w->vi)
        return nullptr;
    w->vi->SetExecState(1);
    w->vi->SetConPaneTD(AdderPane());
    MgErr err = mgNoErr;
    DataSpace* const ds = DataSpace::CreateDefault(&err, w->vi, 8, 1024, new DSTM);
    if (!ds)
        return nullptr;
    w->vi->SetDataBlock(ds);
    w->vi->PurgeProtection().store(1);
    AddToTestSet(w->vi);
    return w;
}

void Word(std::vector<uint8_t>& out, uint32_t w) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<uint8_t>(w >> shift));
}

void Frame(std::vector<uint8_t>& out, uint32_t id, uint32_t uid, uint8_t const* body, size_t n) {
    for (uint32_t w : {0u, id, uid, static_cast<uint32_t>(n)})
        Word(out, w);
    out.insert(out.end(), body, body + n);
}

// The references a connection holds: the VI's, an object's and the target's.
struct Refs {
    uint32_t vi = 0, obj = 0, target = 0;
    uint32_t Of(uint32_t kind) const {
        auto const in = [kind](auto const& kinds) {
            return std::find(std::begin(kinds), std::end(kinds), kind) != std::end(kinds);
        };
        return in(kObjKinds) ? obj : in(kTargetKinds) ? target : vi;
    }
};

// The greeting, then a frame of each record (a record cut short ends the
// stream where it starts).
std::vector<uint8_t> Stream(uint32_t version, Refs const& refs, uint8_t const* p, size_t n) {
    std::vector<uint8_t> out;
    std::vector<uint8_t> greeting;
    Word(greeting, version);
    if (version > 8)
        Word(greeting, 0);
    Frame(out, 0, 5, greeting.data(), greeting.size());
    for (uint32_t record = kFirstUid; n >= 4; ++record) {
        uint32_t const id = kKinds[p[0] % std::size(kKinds)];
        uint8_t const marks = p[1];
        size_t const length = static_cast<size_t>(p[2]) << 8 | p[3];
        p += 4;
        n -= 4;
        if (length > n)
            break;
        std::vector<uint8_t> body(p, p + length);
        uint32_t const ref = refs.Of(id);
        if ((marks & 1) && length >= 4)
            for (int i = 0; i < 4; ++i)
                body[static_cast<size_t>(i)] = static_cast<uint8_t>(ref >> (24 - 8 * i));
        Frame(out, id, (marks & 2) ? refs.vi : record, body.data(), body.size());
        p += length;
        n -= length;
    }
    return out;
}

// Runs the engine's posted work and the VI's calls until nothing moves.
void RunIdle(World const& w, CallEnd end) {
    for (int quiet = 0; quiet < kIdleRounds;) {
        bool const events = WEventAvail();
        WMainLoop(0, 0);
        OccurProcessCurrentGroup();
        quiet = (w.calls->Run(end) || events) ? 0 : quiet + 1;
    }
}

}  // namespace

extern "C" int ZbFuzzTestOneInput(uint8_t const* data, size_t size) {
    static World* const world = Start();
    Check(world != nullptr);
    if (size == 0 || size > 0x20000)
        return 0;
    World const& w = *world;
    auto const end = static_cast<CallEnd>((data[0] & 3) % 3);
    gTSIncommingConnsAllowed = 1;
    ServerConnection* const c =
        TSNewServerConnection(w.context, reinterpret_cast<unsigned char const*>("\x04" "fuzz"), 0x7F000001, 1, 0);
    Check(c != nullptr);
    MagicCookie_t const conn = c->conn;
    VIRef* ref = nullptr;
    Check(NewVIRef(w.vi, w.context->App().SelfRef(), &ref, 0) == mgNoErr);
    if (data[0] & 4)
        Check(ViroSetRefReservation(ref, 2) == mgNoErr);
    VIReference_t const cookie = ref->cookie;
    w.calls->ref = cookie;
    Check(c->RetainVIRef(cookie) == mgNoErr);
    Refs refs;
    refs.vi = cookie;
    ZBObjRef* obj = nullptr;
    Check(NewZBObjRef(w.vi, 1, 0, 0, 0, kZBObjSubKindNone, &obj, 0) == mgNoErr);
    refs.obj = obj->cookie;
    Check(c->RetainObjRef(refs.obj) == mgNoErr);
    Check(MakeZBTargetRefnum(w.context->App().SelfRef(), w.target, &refs.target, 0) == mgNoErr);
    Check(c->RetainTargetRef(refs.target) == mgNoErr);
    std::vector<uint8_t> const stream = Stream(kVersions[data[0] >> 3 & 3], refs, data + 1, size - 1);
    FuzzSocket socket;
    socket.in = stream.data();
    socket.left = stream.size();
    socket.readsLater = true;
    socket.writesLater = data[0] & 0x20;
    FuzzSocket::current = &socket;
    TSStartHeaderRead(c);
    // Writes first, so that a close waiting on its goodbye goes before the
    // stream's end is read; the engine's work before each read.
    while (TSFindConnection(conn) && socket.Pending()) {
        if (!socket.write.active)
            RunIdle(w, end);
        if (TSFindConnection(conn) && socket.Pending())
            socket.CompleteOne();
    }
    RunIdle(w, kDone);
    Check(TSRegistryCount() == 0);
    Check(VIRefsOf(w.vi).empty());
    Check(!IsLiveZBObjRef(refs.obj));
    ZBTargetRef* target = nullptr;
    Check(LookupZBTargetRef(refs.target, &target, 0) != mgNoErr);
    Check(TSStoppedCallCount() == 0);
    Check(w.calls->started.empty());
    // One answer per request at most; a call's reset answers with the
    // call's uid.
    std::map<uint32_t, int> answers;
    for (TSMessageHeader const& h : socket.CheckFramesOut())
        if (h.uniqueId >= kFirstUid && h.uniqueId != cookie && h.msgId != kTSResetDownReturn)
            Check(++answers[h.uniqueId] == 1);
    FuzzSocket::current = nullptr;
    return 0;
}
