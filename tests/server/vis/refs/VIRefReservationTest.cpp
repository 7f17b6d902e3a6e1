// Reserving references for calls: proxy callers shared by the references of
// a VI, the proxy call's states and the table restored after each call, the
// completion that comes back on the user-interface thread, the refusals of
// a reservation, an unreserve refused while a native call runs and the
// clones that native calls into a reentrant VI run in.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

#include "exec/dataspace/CallParamTable.h"
#include "exec/dataspace/DCOAccess.h"
#include "exec/entry/EntryPointRefs.h"
#include "linker/linkclass/DSLinkObj.h"
#include "linker/linkclass/VILinkObj.h"
#include "linker/vihooks/VIDataSpaceInit.h"
#include "server/vis/ProxyCallTestSupport.h"
#include "server/vis/refs/ProxyCallerAsyncRef.h"
#include "server/vis/refs/PxCaller.h"
#include "server/vis/refs/VIRefReservation.h"
#include "support/TestThreads.h"
#include "typedesc/core/dstm/DSTMTypes.h"

namespace ZB_FILE_LOCAL {

// Reserves references for calls and follows each call to its end. A reservation for proxy calls
// gives the reference a data space of a proxy caller: its header holds the parameter table, its
// asynchronous reference the state of the call. VIRefStartProxyCall starts the call and
// FinishPxCallerCall ends it, with the completion posted when the end comes on another thread.
// References opened for native calls have no proxy caller; they call into a target data space
// between a prepare and a finish. The base fixture's behavior object records starts and resets and
// can run code inside Go.
class VIRefReservationTest : public ProxyCallTest {
protected:
    // A refused reservation fails the test, but the reference is still returned, so a caller has
    // to check the proxy caller or the target before using it.
    VIRef* Reserved(VirtualInstrument* vi, uint32_t options = 0) {
        VIRef* const ref = NewRef(vi, options);
        EXPECT_EQ(ViroSetRefReservation(ref, 2), mgNoErr);
        return ref;
    }
    // Gives null when the reference has no proxy caller data space. Input makes no such check, so
    // it may be used only on a reference reserved for proxy calls.
    static ParamTable* TableOf(VIRef const* ref) {
        return ref->proxyCallerDS ? static_cast<ParamTable*>(ref->proxyCallerDS->Header()->paramTable) : nullptr;
    }
    // Goes through the pointer now in the table: once a test has pointed a terminal at a variable
    // of its own, this gives that variable.
    static int32_t& Input(VIRef const* ref, int32_t t) {
        return *static_cast<int32_t*>(TableTerminal(TableOf(ref), t)->value);
    }
};

TEST_F(VIRefReservationTest, TwoReferencesShareOneProxyCallerWithACallDataSpaceEach) {
    VIRef* const first = Reserved(m_vi);
    VIRef* const second = Reserved(m_vi);
    ASSERT_NE(first->proxyCaller, nullptr);
    EXPECT_EQ(first->proxyCaller, second->proxyCaller);
    ASSERT_NE(first->proxyCallerDS, nullptr);
    EXPECT_NE(first->proxyCallerDS, second->proxyCallerDS);
    auto* const px = static_cast<VirtualInstrument*>(first->proxyCaller);
    EXPECT_EQ(px->GetVIType(), VirtualInstrument::kPxCallerVI);
    unsigned char name[256];
    // The name is the VI's own name with a suffix, as a counted string: "a.vi" gives
    // "a.vi.ProxyCaller" with 16 in the first byte.
    PxCallerName(m_vi, name);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(name + 1), name[0]), "a.vi.ProxyCaller");
    // FindCaller answers an index, so 0 is a hit.
    EXPECT_GE(m_vi->FindCaller(px), 0);
    EXPECT_EQ(first->reservation, 2);
    // The 0x400 bit of the second flag word belongs to the VI and not to one reference: it stays
    // when the first reservation goes and is cleared with the second.
    EXPECT_TRUE(m_vi->GetVIFlags2() & 0x400);
    for (VIRef* ref : {first, second}) {
        // The call data spaces differ, but both are linked to the one data space of the called VI.
        EXPECT_EQ(ref->proxyCallerDS->Header()->linkedDataSpace, m_vi->GetDataBlock());
        EXPECT_NE(PxCallerAsyncRefOf(ref->proxyCallerDS), nullptr);
        ASSERT_NE(TableOf(ref), nullptr);
    }

    EXPECT_EQ(ViroSetRefReservation(first, 0), mgNoErr);
    EXPECT_EQ(first->proxyCaller, nullptr);
    EXPECT_EQ(m_vi->FindCaller(px), 0) << "kept for the second reference";
    EXPECT_TRUE(m_vi->GetVIFlags2() & 0x400);
    EXPECT_EQ(ViroSetRefReservation(second, 0), mgNoErr);
    EXPECT_EQ(m_vi->Callers().Size(), 0) << "disposed with its last call data space";
    EXPECT_FALSE(m_vi->GetVIFlags2() & 0x400);
}

TEST_F(VIRefReservationTest, AnUncompiledVIGetsNoProxyCaller) {
    m_vi->SetExecState(0);
    VIRef* const ref = NewRef(m_vi);
    VirtualInstrument* px = nullptr;
    DataSpace* ds = nullptr;
    EXPECT_EQ(NewPxCallerClient(m_vi, &px, &ds, ref->cookie), mgArgErr);
    EXPECT_TRUE(m_reports.contains("PxCallerNew: subVI (a.vi) needs to be recompiled!!"));
    EXPECT_EQ(px, nullptr);
    EXPECT_EQ(ds, nullptr);
    EXPECT_EQ(m_vi->Callers().Size(), 0);
    m_vi->SetExecState(1);
    // The execution state is good again, so the refusal below comes from the 0x2000 bit of the
    // instrument state alone.
    m_vi->SetVIInstrState(m_vi->GetVIInstrState() | 0x2000);
    EXPECT_EQ(NewPxCallerClient(m_vi, &px, &ds, ref->cookie), mgArgErr);
    EXPECT_EQ(m_vi->Callers().Size(), 0);
}

TEST_F(VIRefReservationTest, TheLoadersFirstFlagWordBit0x2000DoesNotMarkAVIUncompiled) {
    m_vi->SetExecState(1);
    // The same 0x2000 bit as in the test before, but in the VI's flags. Only the one in the
    // instrument state stands in the way of a proxy caller.
    m_vi->SetVIFlags(m_vi->GetVIFlags() | 0x2200);
    VIRef* const ref = NewRef(m_vi);
    VirtualInstrument* px = nullptr;
    DataSpace* ds = nullptr;
    ASSERT_EQ(NewPxCallerClient(m_vi, &px, &ds, ref->cookie), mgNoErr);
    EXPECT_NE(px, nullptr);
    // This client was made without a reservation, so no reference disposes it and the test has to.
    DisposePxCallerClient(px, ds);
}

TEST_F(VIRefReservationTest, ReservationRefusals) {
    // Each row spoils a VI and a reference made for it alone, so no row affects the next.
    struct Case {
        char const* what;
        void (*set)(VirtualInstrument* vi, VIRef* ref);
        MgErr answer;
    } const cases[] = {
        {"not callable", [](VirtualInstrument* vi, VIRef*) { vi->SetVIType(4); }, 1035},
        {"no run", [](VirtualInstrument* vi, VIRef*) { vi->SetVIInstrState(0x800); }, 1000},
        {"library refused", [](VirtualInstrument*, VIRef* ref) { ref->flags |= kViroNoLibraryAccess; }, 1390},
        {"bad", [](VirtualInstrument* vi, VIRef*) { vi->SetExecState(0); }, 1003},
        {"running", [](VirtualInstrument* vi, VIRef*) { vi->SetExecState(2); }, 1000},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        VirtualInstrument* const vi = NewCallable("\x04" "b.vi", 1);
        VIRef* const ref = NewRef(vi);
        c.set(vi, ref);
        EXPECT_EQ(ViroSetRefReservation(ref, 2), c.answer);
        // A refusal leaves nothing behind: the state stays 0 and no proxy caller is left on the
        // reference or among the VI's callers.
        EXPECT_EQ(ref->reservation, 0);
        EXPECT_EQ(ref->proxyCaller, nullptr);
        EXPECT_EQ(vi->Callers().Size(), 0);
    }
    VIRef* const edited = NewRef(m_vi);
    // State 1 is written directly because a request for it is refused. While one reference of the
    // VI has it, a reservation for calls through another answers 1030.
    edited->reservation = 1;
    EXPECT_EQ(ViroSetRefReservation(NewRef(m_vi), 2), 1030);
    // Asking for the state a reference already has succeeds, even for the state 1 that a fresh
    // reference is refused in the next line.
    EXPECT_EQ(ViroSetRefReservation(edited, 1), mgNoErr) << "already in that state";
    EXPECT_EQ(ViroSetRefReservation(NewRef(m_vi), 1), kViroNotReservedErr) << "never granted";
    EXPECT_EQ(ViroSetRefReservation(edited, 7), mgArgErr);
    EXPECT_TRUE(m_reports.contains("ViroSetRefReservation : bogus res"));
}

TEST_F(VIRefReservationTest, AProxyCallRunsEndsOnTheUserInterfaceThreadAndRestoresTheTable) {
    VIRef* const ref = Reserved(m_vi);
    struct Seen {
        std::vector<int32_t> states;
        std::vector<int32_t> outputs;
        std::vector<bool> onUIThread;
    } seen;
    ProxyCallerAsyncRef* const async = PxCallerAsyncRefOf(ref->proxyCallerDS);
    ASSERT_NE(async, nullptr);
    // The procedure and its data are set once and serve each call of this reservation, since the
    // calls share one asynchronous reference.
    async->userData = &seen;
    async->cbak = [](ProxyCallerAsyncRef* a, void* user) {
        auto* const s = static_cast<Seen*>(user);
        // While the completion runs, stag tells how the call ended; it goes back to idle only
        // afterwards.
        s->states.push_back(a->stag);
        s->outputs.push_back(*static_cast<int32_t*>(TableTerminal(a->pTab, 0)->value));
        s->onUIThread.push_back(ThIsStartUpThread() != 0);
    };
    // A copy of the terminal as the reservation laid it down, taken before the first call puts its
    // own pointer and flags there. Both rounds must come back to it.
    ParamTableTerminal const reserved = *TableTerminal(TableOf(ref), 1);
    int32_t supplied = 0;
    // The abort argument decides the end state: 0 gives kVIRefDoneSuccessful, 1 gives
    // kVIRefDoneReset.
    for (auto const& [aborted, state] : {std::pair{0, kVIRefDoneSuccessful}, std::pair{1, kVIRefDoneReset}}) {
        SCOPED_TRACE(state);
        void* table = nullptr;
        DSHeader* header = nullptr;
        ASSERT_EQ(VIRefGetVIParamTable(ref->cookie, &table, &header, 0), mgNoErr);
        EXPECT_EQ(header, ref->proxyCallerDS->Header());
        EXPECT_EQ(table, TableOf(ref));
        // The caller's inputs: a value of its own for terminal 1.
        TableTerminal(TableOf(ref), 1)->value = &supplied;
        TableTerminal(TableOf(ref), 1)->flags = 0x80000000;
        Input(ref, 0) = 41;
        ProxyCallerAsyncRef* started = nullptr;
        ASSERT_EQ(VIRefStartProxyCall(ref->cookie, &started), mgNoErr);
        EXPECT_EQ(started, async);
        EXPECT_EQ(async->stag, kNNRunning);
        EXPECT_EQ(m_behavior->started.back(), ref->proxyCallerDS);
        // A running call is listed among the pending references of its application, and its end
        // takes it off again.
        EXPECT_EQ(m_chain->context->App().PendingRefs(), async);

        // A second call request finds the running call's inputs untouched.
        EXPECT_EQ(VIRefStartProxyCall(ref->cookie, &started), 1000);
        // The table is refused with the same 1000 as the start, so a second caller does not get to
        // write inputs over those of the running call.
        EXPECT_EQ(VIRefGetVIParamTable(ref->cookie, &table, &header, 0), 1000);
        EXPECT_EQ(Input(ref, 0), 41);
        EXPECT_EQ(TableTerminal(TableOf(ref), 1)->value, &supplied);

        // The call ends on an execution thread; the end waits for the
        // user-interface thread.
        Input(ref, 0) = 42;
        // Copied into a plain variable because a lambda cannot capture a structured binding before
        // C++20.
        int32_t const abort = aborted;
        std::thread exec([ref, abort] { FinishPxCallerCall(ref->proxyCallerDS, abort); });
        exec.join();
        // The other thread has finished, yet the call still counts as running: its completion is
        // posted and waits for RunPosted.
        EXPECT_EQ(async->stag, kNNRunning);
        RunPosted();
        EXPECT_EQ(async->stag, kNNIdle);
        EXPECT_EQ(seen.states.back(), state);
        EXPECT_EQ(seen.outputs.back(), 42) << "the outputs are read before the table is restored";
        EXPECT_TRUE(seen.onUIThread.back());
        EXPECT_EQ(TableTerminal(TableOf(ref), 1)->value, reserved.value) << "the reserved contents again";
        EXPECT_EQ(TableTerminal(TableOf(ref), 1)->flags, reserved.flags);
        EXPECT_EQ(m_chain->context->App().PendingRefs(), nullptr);
    }
    // The second argument is optional: a caller that does not need the asynchronous reference
    // passes null.
    ASSERT_EQ(VIRefStartProxyCall(ref->cookie, nullptr), mgNoErr);
    // An end that carries an error, here 1234, gives kVIRefDoneErrorStop.
    CompletePxCallerAsyncRef(ref->proxyCallerDS, 1234, nullptr);
    RunPosted();
    EXPECT_EQ(seen.states.back(), kVIRefDoneErrorStop);
    EXPECT_EQ(async->stag, kNNIdle);
}

TEST_F(VIRefReservationTest, FinishIsNeverTheWayAProxyCallEnds) {
    VIRef* const ref = Reserved(m_vi);
    ProxyCallerAsyncRef* const async = PxCallerAsyncRefOf(ref->proxyCallerDS);
    ASSERT_EQ(VIRefStartProxyCall(ref->cookie, nullptr), mgNoErr);
    // A direct Finish only reports a warning and changes no state. The tests that do end a call go
    // through FinishPxCallerCall or CompletePxCallerAsyncRef.
    async->Finish(0, nullptr, nullptr);
    EXPECT_TRUE(m_reports.contains("ProxyCallerAsyncRef::Finish: who called me??"));
    EXPECT_EQ(m_reports.last().level, kDWarnInternal);
    EXPECT_EQ(async->stag, kNNRunning);
}

TEST_F(VIRefReservationTest, ACancelResetsARunningCallAndKillPrintsTheReference) {
    VIRef* const ref = Reserved(m_vi);
    ProxyCallerAsyncRef* const async = PxCallerAsyncRefOf(ref->proxyCallerDS);
    ASSERT_EQ(VIRefStartProxyCall(ref->cookie, nullptr), mgNoErr);
    // The kill prints the reference, resets the data space of the proxy caller and takes the call
    // off the pending list.
    EXPECT_EQ(KillZBObjAsyncRef(async), mgNoErr);
    EXPECT_TRUE(m_reports.contains("KillZBObjAsyncRef:ProxyCallerAsyncRef"));
    EXPECT_TRUE(m_reports.contains("... (ProxyCallerAsyncRef continued)"));
    EXPECT_TRUE(m_reports.contains("; stag=1"));
    ASSERT_EQ(m_behavior->resets.size(), 1u);
    EXPECT_EQ(m_behavior->resets[0].ds, ref->proxyCallerDS);
    EXPECT_EQ(m_behavior->resets[0].wait, 1);
    EXPECT_EQ(m_chain->context->App().PendingRefs(), nullptr);
}

TEST_F(VIRefReservationTest, TablesAndCallsNeedAProxyReservation) {
    VIRef* const plain = NewRef(m_vi);
    VIRef* const native = Reserved(m_vi, kViroOpenNativeCalls);
    EXPECT_EQ(native->targetDS, m_vi->GetDataBlock()) << "not reentrant: the VI's own";
    EXPECT_EQ(native->proxyCaller, nullptr);
    void* table = nullptr;
    DSHeader* header = nullptr;
    // The answers tell three cases apart: a cookie that names no reference, a reference without a
    // reservation, and one reserved for native calls, which has no proxy caller and so no table to
    // give.
    EXPECT_EQ(VIRefGetVIParamTable(0x4242u, &table, &header, 0), kViroBadRefErr);
    EXPECT_EQ(VIRefGetVIParamTable(plain->cookie, &table, &header, 0), kViroNotReservedErr);
    EXPECT_EQ(VIRefGetVIParamTable(native->cookie, &table, &header, 0), mgArgErr);
    EXPECT_EQ(VIRefStartProxyCall(plain->cookie, nullptr), kViroNotReservedErr);
    EXPECT_EQ(VIRefStartProxyCall(native->cookie, nullptr), mgArgErr);
    EXPECT_EQ(EPVIRefHeader(native->cookie, &header), mgArgErr);
    VIRef* const proxied = Reserved(m_vi);
    EXPECT_EQ(EPVIRefHeader(proxied->cookie, &header), mgNoErr);
    EXPECT_EQ(header, proxied->proxyCallerDS->Header());
}

TEST_F(VIRefReservationTest, UnreserveWaitsForNativeCalls) {
    VIRef* const ref = Reserved(m_vi, kViroOpenNativeCalls);
    DSHeader** ds = nullptr;
    ASSERT_EQ(VIRefPrepNativeCall(ref->cookie, &ds), mgNoErr);
    // The unreserve does not block while a call is prepared. It is refused and leaves the
    // reservation at 2, and the caller has to ask again after the finish.
    EXPECT_EQ(ViroSetRefReservation(ref, 0), kViroNotReservedErr);
    EXPECT_EQ(ref->reservation, 2);
    // The refused unreserve must not lower the count of the data space either; it reaches 0 with
    // the one that succeeds.
    EXPECT_EQ(m_vi->GetDataBlock()->Header()->reservationCount, 1);
    EXPECT_EQ(VIRefFinishNativeCall(ref->cookie), mgNoErr);
    EXPECT_EQ(ViroSetRefReservation(ref, 0), mgNoErr);
    EXPECT_EQ(ref->reservation, 0);
    EXPECT_EQ(m_vi->GetDataBlock()->Header()->reservationCount, 0);
}

TEST_F(VIRefReservationTest, AFinishWithoutItsPrepareIsRefusedAndCountsNothing) {
    VIRef* const ref = Reserved(m_vi, kViroOpenNativeCalls);
    EXPECT_EQ(VIRefFinishNativeCall(ref->cookie), kViroBadNativeCallErr) << "no prepare";
    // The count may not fall below 0: from -1 the next prepare would bring it to 0, and a running
    // call would look like none.
    EXPECT_EQ(ref->callCount, 0);
    DSHeader** ds = nullptr;
    ASSERT_EQ(VIRefPrepNativeCall(ref->cookie, &ds), mgNoErr);
    EXPECT_EQ(VIRefFinishNativeCall(ref->cookie), mgNoErr);
    EXPECT_EQ(VIRefFinishNativeCall(ref->cookie), kViroBadNativeCallErr) << "a second finish";
    EXPECT_EQ(ref->callCount, 0);
    EXPECT_EQ(ViroSetRefReservation(ref, 0), mgNoErr) << "no call is left running";
}

TEST_F(VIRefReservationTest, ReleasingAReservedReferenceDisposesItsProxyCaller) {
    VIRef* const ref = Reserved(m_vi);
    ASSERT_EQ(m_vi->Callers().Size(), 1);
    // The release drops the reservation by itself, without an unreserve before it.
    EXPECT_EQ(VIRefRelease(ref->cookie), mgNoErr);
    EXPECT_EQ(m_vi->Callers().Size(), 0);
}

// The completion procedure of the TCP server releases the reference once it
// has read the outputs.
TEST_F(VIRefReservationTest, ACompletionProcedureMayReleaseItsReference) {
    VIRef* const ref = Reserved(m_vi);
    ProxyCallerAsyncRef* const async = PxCallerAsyncRefOf(ref->proxyCallerDS);
    // Static, so that the completion, a function without captures, can reach the cookie.
    static VIReference_t s_cookie;
    s_cookie = ref->cookie;
    async->cbak = [](ProxyCallerAsyncRef*, void*) { EXPECT_EQ(VIRefRelease(s_cookie), mgNoErr); };
    ASSERT_EQ(VIRefStartProxyCall(ref->cookie, nullptr), mgNoErr);
    // This is the user-interface thread, so the completion runs inside this call. The reference
    // and its proxy caller are gone when it returns, and from here on the test goes by the saved
    // cookie.
    FinishPxCallerCall(ref->proxyCallerDS, 0);
    EXPECT_EQ(ResolveVIRef(s_cookie), nullptr);
    EXPECT_EQ(m_vi->Callers().Size(), 0);
}

TEST_F(VIRefReservationTest, NativeCallsIntoAReentrantVIRunInOneCloneForEachReference) {
    // A reentrant VI in the link graph, with its data space's link object.
    VirtualInstrument* const vi = NewVIOfType(
        VirtualInstrument::kStandardVI, LinkIdentity(reinterpret_cast<unsigned char const*>("\x05" "re.vi"),
                                                     m_chain->context, nullptr, LinkIdentity::kArchiveUnknown));
    MgErr err = mgNoErr;
    ASSERT_NE(NewVILinkObj(&err, nullptr, vi, kVIFileKind, vi->Identity()), nullptr) << err;
    vi->SetExecState(1);
    vi->SetConPaneTD(Int32Pane(1));
    // The 0x20 flag makes this VI reentrant. Without it both references would get the VI's own
    // data space as their target.
    vi->SetVIFlags(vi->GetVIFlags() | 0x20);
    auto* const map = new DSTM;
    // The map has a single entry, a block with the size and alignment of a data space header.
    ASSERT_EQ(map->AppendEntry(DSTMEntry(MakeDSTMBlockTD(kDataSpaceHeaderSize, alignof(DSHeader)), 0)), mgNoErr);
    vi->SetDSTM(map);
    DataSpace* const main = DataSpace::CreateDefault(&err, vi, 8, 0, map);
    ASSERT_NE(main, nullptr);
    vi->SetDataBlock(main);
    InitDataSpace(main);
    ASSERT_NE(NewDSLinkObj(&err, main, vi->Identity()), nullptr) << err;

    VIRef* const first = Reserved(vi, kViroOpenNativeCalls);
    VIRef* const second = Reserved(vi, kViroOpenNativeCalls);
    ASSERT_NE(first->targetDS, nullptr);
    ASSERT_NE(second->targetDS, nullptr);
    EXPECT_NE(first->targetDS, main);
    EXPECT_NE(first->targetDS, second->targetDS);
    VirtualInstrument* const clone = first->targetDS->VI();
    ASSERT_NE(clone, nullptr);
    EXPECT_TRUE(clone->IsClone());
    // The clones are separate VIs, so calls through the two references do not share a data space.
    EXPECT_NE(clone, second->targetDS->VI());
    EXPECT_TRUE(clone->GetVIFlags2() & 0x400);
    EXPECT_EQ(ViroSetRefReservation(first, 0), mgNoErr);
    // Unreserving sets the target back to the VI's own data space and not to null.
    EXPECT_EQ(first->targetDS, main);
    EXPECT_EQ(ViroSetRefReservation(second, 0), mgNoErr);
    EXPECT_EQ(second->targetDS, main);
    // The test itself put this VI into the link graph, so it releases the VI's references and
    // takes the link object out again.
    VIReleaseReferencesCore(vi);
    vi->GetLinkObj()->RemoveRecurse();
}

// How the started call's end comes back while Go still runs.
enum class EndInGo {
    kOnThisThread,       // the callee returns at once on the user-interface thread
    kFromAnotherSystem,  // it returns at once on another execution system
    kGoFails,            // nothing is started
};

// The call is running and pending before Go hands it over: an end that
// overtakes the start leaves it idle and no longer pending, and a Go that
// fails leaves it as it was.
TEST_F(VIRefReservationTest, ACallThatEndsBeforeItsStartReturnsIsLeftIdle) {
    // The last two fields are what a row expects: the answer of the start, and the states seen by
    // the completion. A call that ended has one state; a Go that failed has none, because nothing
    // was started that could end.
    struct Row {
        EndInGo end;
        bool startOffUIThread;
        MgErr started;
        std::vector<int32_t> ends;
    };
    Row const rows[] = {
        {EndInGo::kOnThisThread, false, mgNoErr, {kVIRefDoneSuccessful}},
        {EndInGo::kFromAnotherSystem, true, mgNoErr, {kVIRefDoneSuccessful}},
        {EndInGo::kGoFails, false, 1, {}},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(static_cast<int>(row.end));
        VIRef* const ref = Reserved(m_vi);
        ProxyCallerAsyncRef* const async = PxCallerAsyncRefOf(ref->proxyCallerDS);
        ASSERT_NE(async, nullptr);
        std::vector<int32_t> ends;
        async->userData = &ends;
        async->cbak = [](ProxyCallerAsyncRef* a, void* user) {
            static_cast<std::vector<int32_t>*>(user)->push_back(a->stag);
        };
        // The two flags fix the order across the threads: posted says that the end waits to be
        // run, ran says that it has been run. Go returns after that, so the start comes back to a
        // call that is already over.
        std::atomic<bool> posted{false};
        std::atomic<bool> ran{false};
        m_behavior->goAnswer = row.end == EndInGo::kGoFails ? 1 : mgNoErr;
        m_behavior->onGo = [&](DataSpace* ds) {
            if (row.end == EndInGo::kOnThisThread) {
                FinishPxCallerCall(ds, 0);
            } else if (row.end == EndInGo::kFromAnotherSystem) {
                // The join comes before the flag, so the end has been posted by the time the other
                // thread is told of it.
                std::thread(FinishPxCallerCall, ds, 0).join();
                posted = true;
                // Holds Go open until the end has run, with a limit of 20 seconds so that a lost
                // end cannot hang the test.
                WaitFor([&] { return ran.load(); }, std::chrono::seconds(20));
            }
        };
        // No row expects -1, so a start that never gave its answer is noticed.
        MgErr started = -1;
        if (row.startOffUIThread) {
            // Go blocks until the posted end has run, and it is this thread that runs it. A start
            // made here would therefore wait for itself until the time limit.
            std::thread starter([&] { started = VIRefStartProxyCall(ref->cookie, nullptr); });
            // This thread runs the posted end while the start is still in Go.
            EXPECT_TRUE(WaitFor([&] { return posted.load(); }, std::chrono::seconds(20)));
            RunPosted();
            ran = true;
            starter.join();
        } else {
            started = VIRefStartProxyCall(ref->cookie, nullptr);
            RunPosted();
        }
        // The hook refers to variables of this round, so it is cleared before they go out of
        // scope.
        m_behavior->onGo = nullptr;
        m_behavior->goAnswer = mgNoErr;
        EXPECT_EQ(started, row.started);
        EXPECT_EQ(ends, row.ends);
        EXPECT_EQ(async->stag, kNNIdle);
        EXPECT_EQ(m_chain->context->App().PendingRefs(), nullptr);
        // The reference stays reserved after the round, so its asynchronous reference must not
        // keep a pointer to this round's vector.
        async->cbak = nullptr;
        async->userData = nullptr;
    }
}

}  // namespace ZB_FILE_LOCAL
