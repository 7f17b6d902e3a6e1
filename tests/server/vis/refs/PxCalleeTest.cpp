// Proxy callees: made once per identity with the shared code record and
// their code-procedure table, a connector pane that may change only while
// no reference is reserved for calls, and a call whose remote send fails
// ending at once with the error in its cluster and the entry lock free, and
// a call by reference sent through the table its caller laid down.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <thread>

#include "data/core/DataBuiltInTDs.h"
#include "exec/code/VIRunSteps.h"
#include "exec/dataspace/CallParamTable.h"
#include "exec/dataspace/DCOAccess.h"
#include "exec/sched/RunQueue.h"
#include "linker/linkclass/VIDisposal.h"
#include "linker/linkclass/VILinkObj.h"
#include "manager/report/FourCharCode.h"
#include "objmgr/core/ObjMgrServices.h"
#include "server/base/ZBObjClassIDMap.h"
#include "server/base/ZBObjClassTable.h"
#include "server/vis/ProxyCallTestSupport.h"
#include "server/vis/refs/PxCallee.h"
#include "server/vis/refs/VIServerHooks.h"
#include "typedesc/builtin/TDTable.h"
#include "typedesc/core/descriptor/TDCompare.h"
#include "typedesc/core/descriptor/TDServices.h"
#include "typedesc/support/EngineTDServices.h"
#include "vi/VILookup.h"

namespace ZB_FILE_LOCAL {

// Drives proxy callees without a network: the send hook is replaced by one that records the
// reference and data space of each call and gives back a chosen error. Callee finds or makes a
// callee, PxCalleeCallOf gives the call record in its data space, and the tests step
// PxCalleeRunProc by hand through the run stages of an element. The recorded sends, the answer and
// the probe are static because the hook is a function without captures, so they outlive a test and
// the fixture resets them. The callees made are remembered and disposed before the base fixture
// goes.
class PxCalleeTest : public ProxyCallTest {
protected:
    void SetUp() override {
        ProxyCallTest::SetUp();
        // The lookup by link identity is what lets a second request for a name find the callee
        // made by the first.
        InstallFindVIByIdentity(FindVIByLinkIdentity);
        s_sent.clear();
        s_answer = mgNoErr;
        GetVIServerHooks().startRemoteVICall.store([](VIReference_t ref, DSHeader* ds) {
            s_sent.push_back({ref, ds});
            // The probe runs after the send is recorded and before its answer is given, so it sees
            // the data space as the call goes out.
            if (s_sendProbe)
                s_sendProbe(ds);
            return s_answer;
        });
    }
    void TearDown() override {
        GetVIServerHooks().startRemoteVICall.store(nullptr);
        s_sendProbe = nullptr;
        for (VirtualInstrument* vi : m_callees)
            DisposeVIAndLinkObj(vi, 1);
        ProxyCallTest::TearDown();
    }
    // The name is a counted string, its first byte the length, as in "\x06" "rem.vi". The expected
    // error is checked here, and a refused request leaves the returned pointer null.
    VirtualInstrument* Callee(char const* name, TDR const& pane, MgErr expected = mgNoErr) {
        VirtualInstrument* vi = nullptr;
        EXPECT_EQ(FindOrCreatePxCallee(
                      LinkIdentity(reinterpret_cast<unsigned char const*>(name), m_chain->context, nullptr,
                                   LinkIdentity::kArchiveUnknown),
                      pane, &vi),
                  expected);
        // A callee found again is the same pointer. It is listed once, or TearDown would dispose
        // it twice.
        if (vi && std::find(m_callees.begin(), m_callees.end(), vi) == m_callees.end())
            m_callees.push_back(vi);
        return vi;
    }
    // Another thread takes the data space's rights within a bound.
    static bool RightsFree(DSHeader* h) {
        // The thread shares ownership of the flag, because a thread that is still waiting for the
        // rights is detached below and outlives this call.
        auto taken = std::make_shared<std::atomic<bool>>(false);
        std::thread other([h, taken] {
            DSRightsHold const lock(h);
            taken->store(true);
        });
        // 1000 waits of 10 ms give the other thread at least ten seconds before the rights count
        // as held.
        for (int i = 0; i < 1000 && !taken->load(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (!taken->load()) {
            // Destroying a std::thread that is still joinable ends the process, and a join here
            // would block for as long as the rights are held.
            other.detach();
            return false;
        }
        other.join();
        return true;
    }

    struct Sent {
        VIReference_t ref;
        DSHeader* ds;
    };
    static inline std::vector<Sent> s_sent;
    static inline MgErr s_answer = mgNoErr;
    // What a test looks at in the data space as its call is sent.
    static inline std::function<void(DSHeader*)> s_sendProbe;
    std::vector<VirtualInstrument*> m_callees;
};

TEST_F(PxCalleeTest, ACalleeIsMadeOnceWithTheSharedCodeAndItsTable) {
    VirtualInstrument* const vi = Callee("\x06" "rem.vi", Int32Pane(2));
    ASSERT_NE(vi, nullptr);
    EXPECT_EQ(vi->GetVIType(), VirtualInstrument::kPxCalleeVI);
    EXPECT_EQ(Callee("\x06" "rem.vi", Int32Pane(2)), vi);
    EXPECT_EQ(Callee("\x06" "rem.vi", TDR()), vi) << "no pane: the one it has";

    PxCalleeCodeRecord const& code = PxCalleeCode();
    EXPECT_EQ(code.size, 32u);
    EXPECT_EQ(code.processor, kZBProcessorCode);
    EXPECT_EQ(code.kind, 0x636F6465u);
    EXPECT_EQ(code.procCount, 4u);
    EXPECT_EQ(code.initCodePtrs, &PxCalleeInitCodePtrsProc);
    ASSERT_NE(vi->GetCodeHandle(), nullptr);
    // The handle leads to the shared record itself, so the callee has no code record of its own.
    EXPECT_EQ(*vi->GetCodeHandle(), reinterpret_cast<uint8_t const*>(&code));

    DataSpace* const ds = vi->GetDataBlock();
    ASSERT_NE(ds, nullptr);
    DSHeader* const h = ds->Header();
    ASSERT_NE(h->codePtrs, nullptr);
    // Compared by content and not by address: the data space may hold the table itself or a copy
    // of it.
    EXPECT_EQ(std::memcmp(h->codePtrs, &gVIProxyCalleeCodePtrs, sizeof(VICodePtrs)), 0);
    EXPECT_EQ(h->filterKey, 0xAAAAAAAAu);
    EXPECT_EQ(h->initialized, 1);
    EXPECT_EQ(h->topElement.ds, h);
    EXPECT_NE(PxCalleeCallOf(h), nullptr);
    EXPECT_EQ(gVIProxyCalleeCodePtrs.run, &PxCalleeRunProc);
    EXPECT_EQ(gVIProxyCalleeCodePtrs.initCodePtrs, &PxCalleeInitCodePtrsProc);

    EXPECT_EQ(Callee("\x06" "bad.vi", FromFlat(flat::I32()), mgArgErr), nullptr) << "not a function";
}

TEST_F(PxCalleeTest, ACalleeMadeWithoutAPaneGetsAnEmptyFunctionWithoutTheTypeTable) {
    VirtualInstrument* const vi = Callee("\x07" "bare.vi", TDR());
    ASSERT_NE(vi, nullptr);
    // With neither a pane given nor the built-in table set up, the callee still has a pane that is
    // a function, with 0 terminals.
    ConnectorPane const pane(vi->GetConPaneTD());
    EXPECT_TRUE(pane.IsFunction());
    EXPECT_EQ(pane.Count(), 0);
}

// With the built-in type table.
class PxCalleeTableTest : public PxCalleeTest {
protected:
    void SetUp() override {
        PxCalleeTest::SetUp();
        InstallClassIDMapServices();
        InstallZBObjClassServices();
        ASSERT_EQ(InitTDTable(), mgNoErr);
    }
    void TearDown() override {
        // The callees are disposed while the type table still exists, since a callee made without
        // a pane takes its type from there.
        for (VirtualInstrument* vi : m_callees)
            DisposeVIAndLinkObj(vi, 1);
        // The base TearDown walks the same list, so it is emptied here to keep the callees from
        // being disposed a second time.
        m_callees.clear();
        DisposeTDTable();
        SetTDTableClassIDMap(nullptr, nullptr);
        GetObjMgrServices() = m_om;
        GetTDServices() = m_td;
        PxCalleeTest::TearDown();
    }

    // Members are initialized in the order of their declaration, so both copies are taken before
    // m_services is constructed and before SetUp installs anything. TearDown can then put back
    // what was there.
    ObjMgrServices const m_om = GetObjMgrServices();
    TDServices const m_td = GetTDServices();
    EngineTDServices m_services;
};

TEST_F(PxCalleeTableTest, ACalleeMadeWithoutAPaneGetsTheBuiltInEmptyFunction) {
    VirtualInstrument* const vi = Callee("\x07" "bare.vi", TDR());
    ASSERT_NE(vi, nullptr);
    ConnectorPane const pane(vi->GetConPaneTD());
    EXPECT_TRUE(pane.IsFunction());
    EXPECT_EQ(pane.Count(), 0);
    EXPECT_EQ(CmpTDs(vi->GetConPaneTD().GetTDImpPtr().get(), GetBuiltInTD(kBuiltInEmptyFunction).GetTDImpPtr().get(), 0),
              0);
    EXPECT_EQ(Callee("\x07" "bare.vi", Int32Pane(2)), vi) << "a pane given later replaces it";
    EXPECT_EQ(ConnectorPane(vi->GetConPaneTD()).Count(), 2);
    // The new pane must replace the callee's type and not be written into the shared descriptor,
    // or the next callee made without a pane would start with two terminals.
    EXPECT_EQ(ConnectorPane(GetBuiltInTD(kBuiltInEmptyFunction)).Count(), 0) << "the built-in entry is untouched";
}

TEST_F(PxCalleeTest, TheConnectorPaneChangesOnlyWhileNoCallIsReserved) {
    VirtualInstrument* const vi = Callee("\x06" "rem.vi", Int32Pane(1));
    ASSERT_NE(vi, nullptr);
    VIRef* const ref = NewRef(vi);
    // The state of a reference reserved for calls is set by hand, without a proxy caller or a call
    // behind it.
    ref->reservation = 2;
    // Three terminals in place of one would change the callee under the reserved reference. The
    // request answers 1031, gives no VI and leaves the old pane in place.
    EXPECT_EQ(Callee("\x06" "rem.vi", Int32Pane(3), 1031), nullptr);
    EXPECT_EQ(vi->GetConPaneTD().GetTDImpPtr()->GetNumElts(), 1);
    ref->reservation = 0;
    EXPECT_EQ(Callee("\x06" "rem.vi", Int32Pane(3)), vi);
    EXPECT_EQ(vi->GetConPaneTD().GetTDImpPtr()->GetNumElts(), 3);
}

TEST_F(PxCalleeTest, AFailedSendEndsTheCallWithItsErrorAndFreesTheEntry) {
    VirtualInstrument* const vi = Callee("\x06" "rem.vi", Int32Pane(1));
    ASSERT_NE(vi, nullptr);
    DSHeader* const h = vi->GetDataBlock()->Header();
    PxCalleeCall* const call = PxCalleeCallOf(h);
    ASSERT_NE(call, nullptr);
    call->viRef = 0x1234;
    // Two bits are set to show that the run takes off the upper one and leaves the other:
    // 0x00800001 becomes 0x1.
    call->flags = 0x00800001;
    s_answer = 66;
    // The stage picks the work of the next run: kPxCallReady sends the call, kPxCallAnswered ends
    // it.
    h->viEntry.element.runStage = kPxCallReady;
    EXPECT_EQ(PxCalleeRunProc(h, &h->viEntry.element), 0u);
    ASSERT_EQ(s_sent.size(), 1u);
    EXPECT_EQ(s_sent[0].ref, 0x1234u);
    EXPECT_EQ(s_sent[0].ds, h);
    EXPECT_EQ(call->flags, 0x1u);
    EXPECT_EQ(call->error, 66);
    // The source is a counted string: its first byte is the length and the text starts at the
    // second.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(call->source + 1), call->source[0]), kPxCallSendFailed);
    EXPECT_EQ(call->state, 3) << "ended at once";
    EXPECT_TRUE(RightsFree(h));

    // A send on its way leaves the call running until its answer.
    s_answer = mgNoErr;
    call->error = 0;
    // The stage is not set again here, yet this run sends: the failed call left the element ready
    // for a new one. The count of 2 checked below is the failed send and this one.
    EXPECT_EQ(PxCalleeRunProc(h, &h->viEntry.element), 0u);
    // State 4 is a call waiting for its answer, state 3 an ended one. The rights are free in both,
    // so another thread can get at the data space while the answer is awaited.
    EXPECT_EQ(call->state, 4);
    EXPECT_EQ(call->error, 0);
    EXPECT_TRUE(RightsFree(h));
    h->viEntry.element.runStage = kPxCallAnswered;
    EXPECT_EQ(PxCalleeRunProc(h, &h->viEntry.element), 0u);
    EXPECT_EQ(call->state, 3);
    EXPECT_EQ(s_sent.size(), 2u) << "the answer sends nothing";
    EXPECT_TRUE(RightsFree(h));
}

// A call by reference from compiled code: the caller's element, its call
// site the table prepared for the callee (naming the callee's VI, the
// reference in its result cell), enters through the callee's run procedure.
// The call goes out through that table and reference; once it has ended the
// data space holds no table and the caller is queued to go on.
TEST_F(PxCalleeTest, ACallByReferenceGoesOutThroughTheTableItsCallerLaidDown) {
    VirtualInstrument* const vi = Callee("\x06" "rem.vi", Int32Pane(2));
    ASSERT_NE(vi, nullptr);
    DSHeader* const h = vi->GetDataBlock()->Header();
    PxCalleeCall* const call = PxCalleeCallOf(h);
    ASSERT_NE(call, nullptr);
    ASSERT_EQ(h->paramTable, nullptr) << "a proxy callee has no table of its own";
    // The size of a table depends on its number of terminals, so raw bytes hold it with room for
    // two. The alignas is needed for the cast, and the zero fill gives a defined value to the
    // fields not set below.
    alignas(ParamTable) unsigned char bytes[ParamTableSize(2)] = {};
    auto* const table = reinterpret_cast<ParamTable*>(bytes);
    // The first word of the cell is the reference the send has to report.
    uint32_t cell[3] = {0x4321, 0, 0};
    int32_t values[2] = {5, 0};
    table->tag = kParamTableTag;
    // The table has to name this very callee; the next test shows that one naming another VI is
    // passed over.
    table->vi = vi;
    table->cell.result = cell;
    TableTerminal(table, 0)->value = &values[0];
    TableTerminal(table, 1)->value = &values[1];

    PrEQ queue{};
    ASSERT_EQ(InitPrEQ(&queue, 30), mgNoErr);
    ExecContext context{};
    context.tag = kExecContextTag;
    // The caller is tied to this queue through its execution context, and this is where the end of
    // the call puts it back.
    context.runQueue = &queue;
    QElement caller{};
    caller.owner = &context;
    caller.callSite = table;
    ParamTable const* sentThrough = nullptr;
    s_sendProbe = [&](DSHeader* ds) { sentThrough = static_cast<ParamTable const*>(ds->paramTable); };

    // The start is made with the caller's own element, which brings the call site along. The
    // answer further down runs the data space's entry element instead, while the caller waits.
    EXPECT_EQ(PxCalleeRunProc(h, &caller), 0u);
    ASSERT_EQ(s_sent.size(), 1u);
    EXPECT_EQ(s_sent[0].ref, 0x4321u) << "the reference of the result cell";
    EXPECT_EQ(s_sent[0].ds, h);
    EXPECT_EQ(sentThrough, table);
    EXPECT_EQ(call->state, 4);

    h->viEntry.element.runStage = kPxCallAnswered;
    EXPECT_EQ(PxCalleeRunProc(h, &h->viEntry.element), 0u);
    EXPECT_EQ(call->state, 3);
    EXPECT_EQ(h->paramTable, nullptr) << "the caller's table went with its call";
    EXPECT_EQ(h->viEntry.owner, nullptr);
    EXPECT_EQ(DeqExecQ(&queue, 0, &context), &caller) << "the caller goes on";
    // The probe refers to a local variable of this test, so it is dropped before that variable
    // goes out of scope.
    s_sendProbe = nullptr;
    DisposePrEQ(&queue);
}

// A table that names another VI, or a data space with a table of its own,
// is not taken: the call goes through the data space's own table.
TEST_F(PxCalleeTest, ACallSiteThatIsNoTableForThisCalleeIsNotTaken) {
    VirtualInstrument* const vi = Callee("\x06" "rem.vi", Int32Pane(1));
    ASSERT_NE(vi, nullptr);
    DSHeader* const h = vi->GetDataBlock()->Header();
    PxCalleeCall* const call = PxCalleeCallOf(h);
    ASSERT_NE(call, nullptr);
    alignas(ParamTable) unsigned char mine[ParamTableSize(1)] = {};
    alignas(ParamTable) unsigned char theirs[ParamTableSize(1)] = {};
    auto* const own = reinterpret_cast<ParamTable*>(mine);
    auto* const other = reinterpret_cast<ParamTable*>(theirs);
    // 0x9999 would turn up as the sent reference if the refused table were used; the expected
    // 0x1234 comes from the call record.
    uint32_t cell[3] = {0x9999, 0, 0};
    own->tag = kParamTableTag;
    other->tag = kParamTableTag;
    other->cell.result = cell;
    QElement caller{};
    caller.callSite = other;
    // Each row breaks one condition only. In the first the table names no VI and the data space is
    // free for a table; in the second the table names this callee, but the data space already has
    // its own.
    struct Case {
        char const* what;
        void* otherVI;
        ParamTable* dataSpaceTable;
    } const cases[] = {
        {"a table for another VI", nullptr, nullptr},
        {"a data space with its own table", vi, own},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        s_sent.clear();
        other->vi = c.otherVI;
        h->paramTable = c.dataSpaceTable;
        h->viEntry.owner = &caller;
        call->viRef = 0x1234;
        h->viEntry.element.runStage = kPxCallReady;
        // Starts as the refused table, so that a probe which never ran cannot pass for the null
        // expected in the first row.
        ParamTable const* sentThrough = other;
        s_sendProbe = [&](DSHeader* ds) { sentThrough = static_cast<ParamTable const*>(ds->paramTable); };
        EXPECT_EQ(PxCalleeRunProc(h, &h->viEntry.element), 0u);
        ASSERT_EQ(s_sent.size(), 1u);
        EXPECT_EQ(s_sent[0].ref, 0x1234u);
        EXPECT_EQ(sentThrough, c.dataSpaceTable);
        // This caller has no execution context to be queued on, so it is taken off the entry
        // before the call ends.
        h->viEntry.owner = nullptr;
        h->viEntry.element.runStage = kPxCallAnswered;
        EXPECT_EQ(PxCalleeRunProc(h, &h->viEntry.element), 0u);
        // Unlike a table laid down by a caller, the data space's own table stays after the call.
        EXPECT_EQ(h->paramTable, c.dataSpaceTable);
    }
    s_sendProbe = nullptr;
    // The table lies on this test's stack while the callee lives until TearDown, so the pointer is
    // taken out first.
    h->paramTable = nullptr;
}

TEST_F(PxCalleeTest, WithoutTheVIServerOverTCPASendIsNotSupported) {
    // SetUp has put its recorder into the hook. Without one StartRemoteVICall answers by itself,
    // and here it gets no data space at all.
    GetVIServerHooks().startRemoteVICall.store(nullptr);
    EXPECT_EQ(StartRemoteVICall(1, nullptr), mgNotSupported);
}

}  // namespace ZB_FILE_LOCAL
