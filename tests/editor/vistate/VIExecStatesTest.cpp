// The execution-state changes of VIs: the codes they go through, the
// instrument-state bits, and the notices to the host and the remote panels
// in their order.
#include "editor/vistate/VIExecStates.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "context/app/ZBContext.h"
#include "context/app/ZBContextBinding.h"
#include "editor/vistate/ContextVIReset.h"
#include "editor/vistate/VICallerBlocking.h"
#include "editor/vistate/VIStateNotices.h"
#include "exec/dataspace/DataSpace.h"
#include "exec/dataspace/ExecContexts.h"
#include "exec/sched/ExecQueue.h"
#include "exec/sched/ExecSystemNumbers.h"
#include "exec/sched/RunQueue.h"
#include "exec/sched/VIExecState.h"
#include "exec/code/VIDebugHooks.h"
#include "linker/linkobj/LinkObj.h"
#include "linker/vihooks/VILifeHooks.h"
#include "linker/vihooks/VITestSet.h"
#include "exec/sched/ExecCommandServices.h"
#include "exec/sched/ExecRunServices.h"
#include "manager/threads/ThreadManager.h"
#include "support/CapturedReports.h"
#include "support/HookSlotsRestored.h"
#include "support/IdleExecBehavior.h"
#include "support/ProcessZone.h"
#include "vi/VIExecServices.h"
#include "vi/VirtualInstrument.h"

namespace ZB_FILE_LOCAL {

using namespace vistate;

// Drives the state operations of VIs and compares the resulting code, the instrument-state word
// and the ordered notices with literal expectations. The fixture registers Record as the notice
// recorder, so a notice sent by an operation ends as one text in this vector; tests clear it after
// their set-up and before the call they look at. VIs belong to the fixture, while contexts, data
// spaces and run queues are built by the tests that need them. Locals of a test die before
// TearDown runs, so a test with its own contexts has to call ReleaseVIs first.
std::vector<std::string> gNotices;

// The text is the op code when there is a nonzero one and the name otherwise, and only the listed
// notices carry their words. Set 1 with mask 16 in a kRTSendSetOrClearVIFlags notice becomes
// "46(1,16)", the form the blocking test looks for.
std::string Text(VINotice notice, intptr_t w1, intptr_t w2) {
    int32_t const op = VINoticeOpCode(notice);
    std::string text = op ? std::to_string(op) : VINoticeName(notice);
    switch (notice) {
    case VINotice::kRTSendVIIdle:
    case VINotice::kFPPNotifyVIIdle:
    case VINotice::kNoticeIncDecReservedCount:
    case VINotice::kNoticeDrawReservedVI:
    case VINotice::kNoticeActiveFPWindowsNonModal:
        return text + "(" + std::to_string(w1) + ")";
    case VINotice::kRTSendSetOrClearVIFlags:
        return text + "(" + std::to_string(w1) + "," + std::to_string(w2) + ")";
    default:
        return text;
    }
}

void Record(VINotice notice, VirtualInstrument*, intptr_t w1, intptr_t w2) {
    gNotices.push_back(Text(notice, w1, w2));
}

// A Pascal string that lives as long as the returned text.
std::string PName(std::string const& text) {
    // The first byte is the length: "T.vi" becomes a byte of value 4 and then its four characters.
    // A name of more than 255 characters would not fit that byte.
    return std::string(1, static_cast<char>(text.size())) + text;
}

// Borrows the bytes of p, so the result is valid only as long as that string. In P(PName(name))
// the temporary lives to the end of the full expression: the called constructor can read it, but
// the pointer must not be kept in a variable.
unsigned char const* P(std::string const& p) {
    return reinterpret_cast<unsigned char const*>(p.c_str());
}

// Holds one reference to a context, taken in the constructor and given back in the destructor.
// Copying is deleted because a second holder would give the same reference back again.
class ContextHolder {
public:
    explicit ContextHolder(std::string const& name) {
        ZBContextBindingHolder binding(new LocalHostBinding(nullptr));
        m_context = new ZBContext(nullptr, P(PName(name)), binding, 0, 0, nullptr);
        m_context->AddRef();
    }
    ~ContextHolder() {
        // The reference goes back between StartCloseOp and FinishCloseOp, so whatever the release
        // tears down falls within one close operation.
        LinkObj::StartCloseOp(1, 0, 0);
        m_context->ReleaseRef();
        LinkObj::FinishCloseOp(0);
    }
    ContextHolder(ContextHolder const&) = delete;
    ContextHolder& operator=(ContextHolder const&) = delete;
    ZBContext* get() const { return m_context; }

private:
    ZBContext* m_context;
};

// Member order matters here: m_hooks comes first, so it is constructed before SetUp installs
// anything and is destroyed last, after the VIs and the captured reports.
class VIExecStatesTest : public testing::Test {
protected:
    // The hooks as the test found them, put back after it.
    HookSlotsRestored const m_hooks;

    void SetUp() override {
        // A fatal failure here leaves SetUp at once and the test body is skipped, but TearDown
        // still runs, so it has to cope with a set-up that stopped early.
        ASSERT_EQ(EnsureStartUpThread(), mgNoErr);
        InstallVIExecServices();
        gNotices.clear();
        SetVINoticeRecorder(Record);
    }
    void TearDown() override {
        // The recorder goes before the VIs do, so notices sent while they are being destroyed are
        // not recorded.
        SetVINoticeRecorder(nullptr);
        ReleaseVIs();
    }
    // The test's VIs go; a test whose contexts end before it does calls it
    // while they are still there.
    void ReleaseVIs() {
        // Each VI leaves the test set before its memory goes, whether the test had added it or
        // not; otherwise the set could keep a pointer to a deleted VI. When a test has already
        // called this, TearDown's call finds the vector empty.
        for (auto& vi : m_vis)
            RemoveFromTestSet(vi.get());
        m_vis.clear();
    }
    // The returned pointer is borrowed: m_vis owns the VI until ReleaseVIs, so callers never
    // delete it. Without a context argument the identity is built with a null context.
    VirtualInstrument* NewVI(std::string const& name, ZBContext* context = nullptr) {
        m_vis.emplace_back(NewVIOfType(VirtualInstrument::kStandardVI,
                                       LinkIdentity(P(PName(name)), context, nullptr,
                                                    LinkIdentity::kArchiveUnknown)));
        return m_vis.back().get();
    }
    std::vector<std::unique_ptr<VirtualInstrument>> m_vis;
    CapturedReports m_reports;
};

// One row of the table: a state set by hand, the operation, and the complete state and notices
// expected after it. The paused field sets only the pause bit beside the code; a pause already
// applied to the nodes is given through instr instead.
struct Transition {
    char const* name;
    uint32_t code;          // before
    uint32_t instr;         // the instrument-state word before
    bool reentrant;
    bool paused;
    std::function<void(VirtualInstrument*)> op;
    uint32_t newCode;
    uint32_t newInstr;
    std::vector<std::string> notices;
};

// The rows show that a reservation survives the start and the end of a run: 1 goes to 2 and back
// to 1, while a reserved VI goes from 5 to 6 and back to 5. The end-of-run notices carry the code
// from before the change, hence 1187(6) for a VI that went from 6 to 5.
TEST_F(VIExecStatesTest, StateTransitions) {
    std::string const fpp = "FPPNotifyVIStateChange";
    Transition const table[] = {
        {"bad", 1, 0, false, false, VISetBad, 0, 0, {fpp, "1170", "FPPSendVIStateMessage"}},
        {"idle from bad", 0, 0, false, false, VISetIdle, 1, 0, {"27", fpp, "1187(0)", "FPPNotifyVIIdle(0)"}},
        {"idle keeps reserved", 6, 0, false, false, VISetIdle, 5, 0, {"27", fpp, "1187(6)", "FPPNotifyVIIdle(6)"}},
        {"idle while paused", 2, 0, false, true, VISetIdle, 1, 0,
         {"27", fpp, "1168", "1187(2)", "FPPNotifyVIIdle(2)"}},
        {"start", 1, 0, false, false, vistate::VIStartRunningTopLevel, 2, 0, {"27", fpp, "1159", "FPPNotifyVIRunning"}},
        {"start while paused", 5, 0, false, true, vistate::VIStartRunningTopLevel, 6, 0,
         {"27", fpp, "1168", "1159", "FPPNotifyVIRunning"}},
        {"reserve", 1, 0, false, false, [](VirtualInstrument* vi) { VIReserveForCall(vi, 0); }, 4, 0,
         {"1165(1)", "27", fpp, "1104(0)", fpp}},
        {"reserve reentrant", 1, 0, true, false, [](VirtualInstrument* vi) { VIReserveForCall(vi, 0); }, 5, 0,
         {"1165(1)", "27", fpp, "1104(0)", fpp}},
        {"reserve suspended", 7, 0, false, false, [](VirtualInstrument* vi) { VIReserveForCall(vi, 0); }, 7, 0,
         {"1165(1)", "1104(0)", fpp}},
        // 12, then without the held value: no data space holds it.
        {"end of hold of a suspended VI", 7, 0, false, false,
         [](VirtualInstrument* vi) { VIReserveForCall(vi, 1); }, 4, 0, {"27", fpp, "1104(1)", fpp}},
        {"end of hold of a reentrant VI", 13, 0, true, false,
         [](VirtualInstrument* vi) { VIReserveForCall(vi, 1); }, 5, 0, {"27", fpp, "1104(1)", fpp}},
        {"last unreserve", 4, 0, false, false,
         [](VirtualInstrument* vi) {
             // The count is set by hand to 1 so that this unreserve is the one that reaches zero.
             // Code 4 then falls back to 1, which also brings the idle notices.
             vi->SetReserveCount(1);
             VIUnreserve(vi);
         },
         1, 0, {"1165(-1)", "27", fpp, "1187(4)", "FPPNotifyVIIdle(4)", "27", fpp, "1166"}},
        {"unreserve of a running VI", 6, 0, false, false,
         [](VirtualInstrument* vi) {
             // The same last release during a run: 6 loses its reservation and becomes 2. The VI
             // did not go idle, so 1187 and FPPNotifyVIIdle are absent from the expected list.
             vi->SetReserveCount(1);
             VIUnreserve(vi);
         },
         2, 0, {"1165(-1)", "27", fpp, "1166"}},
        {"suspend", 6, 0, false, false, VISetSuspended, 7, 0, {"27", fpp}},
        // No debugging connection here: 1160 is not sent.
        {"suspend at a call", 6, 0, false, false, VISuspendAtCall, 7, 0, {"1167(1)", "27", fpp}},
        {"retry", 7, 0, false, false, VISetRetrying, 9, 0, {"27", fpp, "1153"}},
        {"resume", 7, 0, false, false, VISetResuming, 12, 0, {"27", fpp, "1155"}},
        {"pause", 2, 0, false, false, vistate::VIPause, 2, kInstrPauseApplied,
         {"27", fpp, "27", fpp, "1130", "FPPNotifyVIPaused", "RDSetVIPaused"}},
        {"pause lifted from the nodes", 2, kInstrPauseApplied, false, false,
         [](VirtualInstrument* vi) { VISetPauseApplied(vi, 0); }, 2, 0, {"27", fpp}},
        {"flags", 2, 0, false, false, VISendFlags, 2, 0, {"1168"}},
        {"to edit mode", 1, 0, false, false, SwitchModes, 1, kInstrEditMode, {}},
        {"from edit mode", 1, kInstrEditMode, false, false, SwitchModes, 1, kInstrModeBeforeSwitch, {}},
        {"bad VI stays", 0, 0, false, false, SwitchModes, 0, 0, {}},
        {"running VI loses edit mode", 2, kInstrEditMode, false, false, SwitchModes, 2, 0, {}},
    };
    for (Transition const& t : table) {
        SCOPED_TRACE(t.name);
        VirtualInstrument* const vi = NewVI("T.vi");
        // The pause bit shares a word with the code, so both are stored in one write. VINeedsState
        // gives the code without that bit, which is why a paused VI can be compared with a plain
        // number below.
        vi->SetExecState(t.code | (t.paused ? kExecStatePauseBit : 0));
        vi->SetVIInstrState(t.instr);
        if (t.reentrant)
            vi->SetVIFlags(vi->GetVIFlags() | VirtualInstrument::kReentrant);
        // Cleared after the set-up, so the vector holds just what the operation sent. It is then
        // compared as a whole: an extra, missing or reordered notice fails the row.
        gNotices.clear();
        t.op(vi);
        EXPECT_EQ(VINeedsState(vi), t.newCode);
        EXPECT_EQ(vi->GetVIInstrState(), t.newInstr);
        EXPECT_EQ(gNotices, t.notices);
    }
}

// Only the low four bits are stored: 0x11 & 0xF is 1 and 0x12 & 0xF is 2. The running flag goes by
// the stored value, so 2 and 3 raise it and 1 does not.
TEST_F(VIExecStatesTest, SetVINeedsStateKeepsFourBitsAndMarksRunning) {
    struct Case {
        uint32_t state;
        uint32_t stored;
        int32_t flag;
    };
    Case const cases[] = {{0x11, 1, 0}, {0x12, 2, 1}, {3, 3, 1}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.state);
        VirtualInstrument* const vi = NewVI("S.vi");
        // The flag is process-wide. Without this reset the third case would find the 1 left by the
        // second and pass even if code 3 raised nothing.
        gAnyVIRunning.store(0);
        SetVINeedsState(vi, c.state);
        EXPECT_EQ(VINeedsState(vi), c.stored);
        EXPECT_EQ(gAnyVIRunning.load(), c.flag);
    }
}

// The VI has code 4 but a reserve count of 0. The count must not go to -1, and the code is worked
// out again from the count, which gives 1. The notice still reports the requested step of -1.
TEST_F(VIExecStatesTest, UnreserveAtZeroStaysAtZeroAndRecomputes) {
    VirtualInstrument* const vi = NewVI("U.vi");
    vi->SetExecState(4);
    VIUnreserve(vi);
    EXPECT_EQ(vi->GetReserveCount(), 0);
    EXPECT_EQ(VINeedsState(vi), 1u);
    EXPECT_EQ(gNotices.front(), "1165(-1)");
}

// No state is set here because a new VI already has code 0, the bad state. The call must neither
// leave a recompute request in the flags nor send a notice.
TEST_F(VIExecStatesTest, AVIThatIsBadIsLeftAloneByChgVIStateIfNeeded) {
    VirtualInstrument* const vi = NewVI("B.vi");
    ChgVIStateIfNeeded(vi);
    EXPECT_EQ(vi->GetVIFlags() & kVIRecomputeRequested, 0u);
    EXPECT_TRUE(gNotices.empty());
}

// The graph is Top to Mid to Low, with Other as a second callee of Top. Mid is reserved: it gets
// the mark itself, but the walk does not go on to its callees, so Low stays unmarked while its
// sibling branch is still visited.
TEST_F(VIExecStatesTest, MarkForGoStopsAtMarkedAndBelowReservedVIs) {
    VirtualInstrument* const top = NewVI("Top.vi");
    VirtualInstrument* const mid = NewVI("Mid.vi");
    VirtualInstrument* const low = NewVI("Low.vi");
    VirtualInstrument* const other = NewVI("Other.vi");
    top->AddCallee(mid, 0);
    top->AddCallee(other, 1);
    mid->AddCallee(low, 0);
    mid->SetReserveCount(1);
    EXPECT_EQ(VIMarkForGo(top, 0), 0);
    EXPECT_TRUE(top->GetVIInstrState() & kInstrGoMark);
    EXPECT_TRUE(mid->GetVIInstrState() & kInstrGoMark);
    EXPECT_TRUE(other->GetVIInstrState() & kInstrGoMark);
    EXPECT_FALSE(low->GetVIInstrState() & kInstrGoMark);  // below a reserved VI

    // Here the starting VI carries the mark beforehand. The walk ends there and still returns 0,
    // so a mark left from earlier keeps the callees from being marked.
    VirtualInstrument* const marked = NewVI("Marked.vi");
    VirtualInstrument* const below = NewVI("Below.vi");
    marked->AddCallee(below, 0);
    marked->SetVIInstrState(kInstrGoMark);
    EXPECT_EQ(VIMarkForGo(marked, 0), 0);
    EXPECT_FALSE(below->GetVIInstrState() & kInstrGoMark);
}

// The links are entered in both directions because each operation uses a different one: blocking
// goes from the busy VI to its callers, and unblocking asks a caller about its callees.
TEST_F(VIExecStatesTest, CallersOfABusyVIAreBlockedAndUnblocked) {
    VirtualInstrument* const callee = NewVI("Busy.vi");
    VirtualInstrument* const a = NewVI("A.vi");
    VirtualInstrument* const b = NewVI("B.vi");
    callee->AddCaller(a, 0);
    callee->AddCaller(b, 1);
    a->AddCallee(callee, 0);
    b->AddCallee(callee, 0);
    callee->SetExecState(2);
    VIBlockCallers(callee);
    EXPECT_TRUE(a->GetVIFlags() & kVIBlockedByCallee);
    EXPECT_TRUE(b->GetVIFlags() & kVIBlockedByCallee);
    // The two words are the value and the mask: 1 with mask 16 sets the flag, and the unblock
    // further down sends 0 with the same mask.
    EXPECT_EQ(gNotices.front(), "46(1,16)");
    // A second block sends nothing.
    gNotices.clear();
    VIBlockForBusyCallee(a);
    EXPECT_TRUE(gNotices.empty());
    // Still running: nobody is unblocked.
    VIUnblockCallers(callee);
    EXPECT_TRUE(a->GetVIFlags() & kVIBlockedByCallee);
    callee->SetExecState(1);
    VIUnblockCallers(callee);
    EXPECT_FALSE(a->GetVIFlags() & kVIBlockedByCallee);
    EXPECT_FALSE(b->GetVIFlags() & kVIBlockedByCallee);
    EXPECT_NE(std::find(gNotices.begin(), gNotices.end(), "46(0,16)"), gNotices.end());
}

// VIBlockCallers takes three ways here: a reentrant VI leaves its listed callers alone, a clone
// blocks the one VI set as its caller, and a clone without such a caller is reported.
TEST_F(VIExecStatesTest, AReentrantVIBlocksNobodyAndACloneItsOwningCaller) {
    VirtualInstrument* const reentrant = NewVI("R.vi");
    VirtualInstrument* const caller = NewVI("C.vi");
    reentrant->SetVIFlags(VirtualInstrument::kReentrant);
    reentrant->AddCaller(caller, 0);
    VIBlockCallers(reentrant);
    EXPECT_FALSE(caller->GetVIFlags() & kVIBlockedByCallee);

    VirtualInstrument* const clone = NewVI("R.vi:1");
    VirtualInstrument* const owner = NewVI("Owner.vi");
    clone->SetVIFlags3(VirtualInstrument::kCloneFlag);
    clone->SetCloneSource(reentrant);
    clone->SetCallerVI(owner);
    VIBlockCallers(clone);
    EXPECT_TRUE(owner->GetVIFlags() & kVIBlockedByCallee);

    VirtualInstrument* const orphan = NewVI("R.vi:2");
    orphan->SetVIFlags3(VirtualInstrument::kCloneFlag);
    VIBlockCallers(orphan);
    // The text is matched literally, so a change to the wording of the report has to be made here
    // too.
    EXPECT_TRUE(m_reports.contains("no myCaller, is this correct??"));
}

// The clones of a reentrant callee that serve this caller decide.
TEST_F(VIExecStatesTest, AReentrantCalleeIsIdleWhenItsClonesForTheCallerAre) {
    VirtualInstrument* const caller = NewVI("Caller.vi");
    VirtualInstrument* const callee = NewVI("Re.vi");
    VirtualInstrument* const clone = NewVI("Re.vi:1");
    callee->SetVIFlags(VirtualInstrument::kReentrant);
    caller->AddCallee(callee, 0);
    clone->SetVIFlags3(VirtualInstrument::kCloneFlag);
    clone->SetCloneSource(callee);
    clone->SetCallerVI(caller);
    auto* clones = new VIList;
    clones->Insert(clone, 0);
    callee->SetClones(clones);
    // The flag is set by hand, since a reentrant VI does not block its callers through
    // VIBlockCallers. Between the two checks below only the clone's code changes, from 2 to 1, so
    // it is the clone that decides.
    caller->SetVIFlags(kVIBlockedByCallee);
    clone->SetExecState(2);
    VIUnblockIfCalleesIdle(caller);
    EXPECT_TRUE(caller->GetVIFlags() & kVIBlockedByCallee);
    clone->SetExecState(1);
    VIUnblockIfCalleesIdle(caller);
    EXPECT_FALSE(caller->GetVIFlags() & kVIBlockedByCallee);
    // The list belongs to the test. It is detached before the delete, or the callee would still
    // point at it when the fixture destroys the VI later.
    callee->SetClones(nullptr);
    delete clones;
}

TEST_F(VIExecStatesTest, AnyVIRunningFlagOverThreeContextsInAnyOrder) {
    ContextHolder c1("one"), c2("two"), c3("three");
    ZBContext* const contexts[] = {c1.get(), c2.get(), c3.get()};
    // The running VI moves to another context in each round. A walk that looked only at the first
    // context, or let a later idle context overwrite the answer, would fail in at least one of the
    // three.
    for (int running = 0; running < 3; ++running) {
        SCOPED_TRACE(running);
        std::vector<VirtualInstrument*> vis;
        for (int i = 0; i < 3; ++i) {
            VirtualInstrument* const vi = NewVI("V" + std::to_string(running) + std::to_string(i) + ".vi", contexts[i]);
            vi->SetExecState(i == running ? 2 : 1);
            AddToTestSet(vi);
            vis.push_back(vi);
        }
        // Starting from 1 covers both directions: the first update must not clear the flag while a
        // VI has code 2, and the second must clear it once that VI is at 6.
        gAnyVIRunning.store(1);
        UpdateAnyVIRunningFlag();
        EXPECT_EQ(gAnyVIRunning.load(), 1);
        vis[size_t(running)]->SetExecState(6);  // reserved, no longer code 2
        UpdateAnyVIRunningFlag();
        EXPECT_EQ(gAnyVIRunning.load(), 0);
        for (VirtualInstrument* vi : vis)
            RemoveFromTestSet(vi);
    }
    ReleaseVIs();
}

// VIs come and go on the link graph's thread while another thread walks
// every context's VIs.
TEST_F(VIExecStatesTest, TheRunningFlagWalkIsSafeWhileVIsComeAndGo) {
    ContextHolder c1("one"), c2("two");
    std::vector<VirtualInstrument*> vis;
    for (int i = 0; i < 8; ++i)
        vis.push_back(NewVI("L" + std::to_string(i) + ".vi", i % 2 ? c1.get() : c2.get()));
    std::atomic<bool> done{false};
    // The flag's value is not checked, since the test is about the overlap: 200 rounds add and
    // remove eight VIs in two contexts while this thread walks. The VI objects themselves stay
    // alive throughout; only their place in the set changes.
    std::thread walker([&] {
        while (!done.load())
            UpdateAnyVIRunningFlag();
    });
    for (int round = 0; round < 200; ++round) {
        for (VirtualInstrument* vi : vis)
            AddToTestSet(vi);
        for (VirtualInstrument* vi : vis)
            RemoveFromTestSet(vi);
    }
    done.store(true);
    // The thread reads done by reference and walks the contexts, so it must have ended before the
    // VIs are released and the locals go out of scope.
    walker.join();
    EXPECT_EQ(TestSetHead(c1.get()), nullptr);
    ReleaseVIs();
}

// A data space for a VI with a table of node entries (node 0 is the
// table's own) and room for panel data after the header.
class VIDataSpace {
public:
    static constexpr int32_t kNodes = 4;
    static constexpr int32_t kDataBytes = 32;
    explicit VIDataSpace(VirtualInstrument* vi) : m_vi(vi) {
        MgErr err = mgNoErr;
        // The size is the header plus kDataBytes, so panel data occupies the offsets from
        // kDataSpaceHeaderSize up to, but not including, that value plus 32.
        m_ds = DataSpace::CreateDefault(&err, nullptr, 8, kDataSpaceHeaderSize + kDataBytes, nullptr);
        EXPECT_NE(m_ds, nullptr);
        m_ds->Header()->vi = vi;
        // The header points into this object's own array, so the holder must stay where it is and
        // outlive the data space. A copied holder would also free the same data space twice.
        m_ds->Header()->tableA = m_nodes;
        m_ds->Header()->tableACount = kNodes;
        vi->SetDataBlock(m_ds);
    }
    ~VIDataSpace() {
        // The VI is still used here, so it must outlive the holder. The debug state goes before
        // the memory, because it is reached through the header that Free takes away.
        m_vi->SetDataBlock(nullptr);
        DisposeDebugState(m_ds->Header());
        DataSpace::Free(m_ds);
    }
    VIDataSpace(VIDataSpace const&) = delete;
    VIDataSpace& operator=(VIDataSpace const&) = delete;
    DataSpace* DS() const { return m_ds; }
    DSHeader* H() const { return m_ds->Header(); }
    uint32_t* Nodes() { return m_nodes; }

private:
    VirtualInstrument* m_vi;
    DataSpace* m_ds = nullptr;
    uint32_t m_nodes[kNodes] = {0x100, 0x200, 0x300, 0x400};
};

// A reset that ends the VI's run; the first one then runs onFirst, as the
// release of a last reference at the end of a run closes VIs at once.
class ClosingReset : public IdleExecBehavior {
public:
    // Logs the VI of each call, null included, before deciding anything. A null data space, or one
    // without a VI, is answered with mgArgErr and runs no callback.
    MgErr ResetVI(DataSpace* ds, int32_t) override {
        VirtualInstrument* const vi = ds ? ds->VI() : nullptr;
        reset.push_back(vi);
        if (!vi)
            return mgArgErr;
        // The state is set before the callback, so the VI being reset is already idle when the
        // callback closes the others.
        vi->SetExecState(1);
        // The entry was pushed above, so a size of 1 means the first call. Later resets must not
        // run the callback again.
        if (reset.size() == 1 && onFirst)
            onFirst();
        return mgNoErr;
    }
    std::function<void()> onFirst;
    std::vector<VirtualInstrument*> reset;
};

// The VIs a reset closes are gone: the context's reset of its active VIs
// neither resets nor checks them afterwards.
TEST_F(VIExecStatesTest, TheResetOfAContextsActiveVIsLeavesAloneTheVIsAResetClosed) {
    ContextHolder context("reset");
    std::vector<std::unique_ptr<VIDataSpace>> spaces;
    for (char const* name : {"a.vi", "b.vi", "c.vi"}) {
        VirtualInstrument* const vi = NewVI(name, context.get());
        spaces.push_back(std::make_unique<VIDataSpace>(vi));
        vi->SetExecState(2);
        AddToTestSet(vi);
    }
    // The head is read from the context instead of being assumed to be a.vi, so the test does not
    // depend on where AddToTestSet inserts.
    VirtualInstrument* const first = context.get()->FirstVI();
    auto* const behavior = new ClosingReset;
    // Every VI but the first leaves the list and memory.
    behavior->onFirst = [&] {
        // The data spaces go first, because their destructor and this predicate both reach the VI,
        // which the next line deletes.
        std::erase_if(spaces, [&](auto const& space) { return space->DS()->VI() != first; });
        // The predicate does work of its own: it takes a VI out of the context's list and lets it
        // be erased only if that succeeded. For the first VI the left side is false, so it is
        // neither removed nor erased.
        std::erase_if(m_vis, [&](auto const& vi) { return vi.get() != first && RemoveFromTestSet(vi.get()); });
    };
    TargetExecBehavior* holder = behavior;
    ASSERT_EQ(context.get()->SetTargetExecBehavior(&holder, 0), mgNoErr);
    m_reports.clear();
    EXPECT_EQ(ResetContextActiveVIs(context.get(), 0), mgNoErr);
    EXPECT_EQ(m_vis.size(), 1u);
    // A single entry shows that the two closed VIs were not handed to a reset. A walk over
    // pointers collected beforehand would have gone on with deleted VIs.
    EXPECT_EQ(behavior->reset, std::vector<VirtualInstrument*>{first});
    EXPECT_FALSE(m_reports.contains("un-accounted") || m_reports.contains("invalid state"));
    // The recorded resets are read above, while the behavior is still installed; the test does not
    // touch it after this replacement.
    TargetExecBehavior* none = nullptr;
    context.get()->SetTargetExecBehavior(&none, 0);
    spaces.clear();
    ReleaseVIs();
}

// A pause asked for before the VI could take it is applied once the VI goes
// idle or is suspended, after the notice of the new state.
TEST_F(VIExecStatesTest, ADeferredPauseIsAppliedWhenTheVIGoesIdleOrIsSuspended) {
    std::string const fpp = "FPPNotifyVIStateChange";
    std::vector<std::string> const pause = {"27", fpp, "27", fpp, "1130", "FPPNotifyVIPaused", "RDSetVIPaused"};
    struct Case {
        char const* name;
        void (*op)(VirtualInstrument*);
        uint32_t code;
        std::vector<std::string> after;  // the notices after the pause
    };
    Case const cases[] = {
        {"idle", VISetIdle, 1, {"1168", "1187(0)", "FPPNotifyVIIdle(0)"}},
        {"suspended", VISetSuspended, 7, {}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        VirtualInstrument* const vi = NewVI("D.vi");
        VIDataSpace ds(vi);
        // The request is kept in the data space and not in the VI, which is why this test needs
        // one.
        ds.DS()->Life().deferredPause = 1;
        gNotices.clear();
        c.op(vi);
        EXPECT_EQ(VINeedsState(vi), c.code);
        EXPECT_TRUE(vi->GetExecState() & kExecStatePauseBit);
        EXPECT_EQ(ds.DS()->Life().deferredPause, 0);
        // The order is the state change, then the whole pause, then what the operation still has
        // to send. Going idle gives 2 + 7 + 3 = 12 texts, a suspend 2 + 7 + 0 = 9.
        std::vector<std::string> expected = {"27", fpp};
        expected.insert(expected.end(), pause.begin(), pause.end());
        expected.insert(expected.end(), c.after.begin(), c.after.end());
        EXPECT_EQ(gNotices, expected);
        // Without a deferred pause nothing pauses.
        vi->SetExecState(0);
        // Storing 0 just above replaced the whole word, so the pause bit from the first run is
        // gone as well; otherwise the check below would see the old one.
        c.op(vi);
        EXPECT_FALSE(vi->GetExecState() & kExecStatePauseBit);
    }
}

// Pausing sets node flag 1 on every node but the table's own entry; the
// other bytes of the entries stay.
TEST_F(VIExecStatesTest, APauseStopsEveryNodeAndItsLiftFreesThem) {
    VirtualInstrument* const vi = NewVI("P.vi");
    VIDataSpace ds(vi);
    vi->SetExecState(2);
    vistate::VIPause(vi);
    // With 0x200 | 1 = 0x201, the expected values change only in the lowest bit, and the lift has
    // to bring back exactly 0x200.
    EXPECT_EQ(std::vector<uint32_t>(ds.Nodes(), ds.Nodes() + VIDataSpace::kNodes),
              (std::vector<uint32_t>{0x100, 0x201, 0x301, 0x401}));
    VISetPauseApplied(vi, 0);
    EXPECT_EQ(std::vector<uint32_t>(ds.Nodes(), ds.Nodes() + VIDataSpace::kNodes),
              (std::vector<uint32_t>{0x100, 0x200, 0x300, 0x400}));
}

// A reset of a paused VI lifts the pause; only a pause applied to the nodes
// holds elements, which go back to their run queue and find the nodes free.
TEST_F(VIExecStatesTest, AResetLiftsThePauseAndReleasesTheElementsItHeld) {
    PrEQ rq{};
    ASSERT_EQ(InitPrEQ(&rq, kUISystem), mgNoErr);
    ExecContext* const home = NewExecContext(nullptr);
    ASSERT_NE(home, nullptr);
    // A released element goes back to the run queue of its owner, so the owner needs one that the
    // test can count.
    home->runQueue = &rq;
    for (bool applied : {false, true}) {
        SCOPED_TRACE(applied);
        VirtualInstrument* const vi = NewVI("R.vi");
        VIDataSpace ds(vi);
        vi->SetExecState(2 | kExecStatePauseBit);
        // Without this step only the pause bit is set and the nodes stay free; with it the nodes
        // carry the flag too, which is the case that holds elements.
        if (applied)
            VISetPauseApplied(vi, 1);
        QElement held{};
        held.ds = ds.H();
        held.owner = home;
        ASSERT_EQ(NewExecQ(&ds.H()->waitQueue, 1), mgNoErr);
        EnQUnprotected(ds.H()->waitQueue, &held);
        gNotices.clear();
        vistate::VIUpdatePanelAfterReset(vi);
        EXPECT_FALSE(vi->GetExecState() & kExecStatePauseBit);
        EXPECT_FALSE(vi->GetVIInstrState() & kInstrPauseApplied);
        EXPECT_EQ(ds.Nodes()[1], 0x200u);
        // The element stays in the wait queue when the pause was never applied (1 and 0), and
        // moves to the run queue when it was (0 and 1). The pause bit and the node flags are gone
        // in both cases.
        EXPECT_EQ(ExecQCount(ds.H()->waitQueue), applied ? 0 : 1);
        EXPECT_EQ(ExecQCount(rq.runQ), applied ? 1 : 0);
        EXPECT_EQ(gNotices.front(), "27");
        // The element is a local of this round, and one of the two queues still points at it. Both
        // are emptied before it goes out of scope.
        while (DeQUnprotected(rq.runQ)) {
        }
        while (DeQUnprotected(ds.H()->waitQueue)) {
        }
    }
    // The context goes first because it points at the run queue disposed of next.
    DisposeExecContext(home);
    DisposePrEQ(&rq);
}

// The suspend writes 1 into the datum of every panel object marked with
// both bits, and nowhere outside the data space.
TEST_F(VIExecStatesTest, ASuspendMarksThePanelObjectsThatAskForIt) {
    // Static because the walker below is a lambda without captures, which could not read an
    // automatic variable.
    static std::vector<PanelHeapObject> objects;
    int32_t const base = kDataSpaceHeaderSize;
    // Two of the seven qualify: 0x10001 at base, and 0xFFFFFFFF at base + 3, which contains both
    // bits. 0x1 and 0x10000 have one bit each. The last three have both bits but bad offsets: one
    // past the 32 data bytes, one negative, and 0, which lies in the header.
    objects = {{0x10001, base}, {0x1, base + 1}, {0x10000, base + 2}, {0xFFFFFFFF, base + 3},
               {0x10001, base + VIDataSpace::kDataBytes}, {0x10001, -4}, {0x10001, 0}};
    SetPanelHeapWalker([](UHandle heap, PanelHeapVisit visit, void* arg) {
        EXPECT_NE(heap, nullptr);
        for (PanelHeapObject const& o : objects)
            visit(o, arg);
    });
    VirtualInstrument* const vi = NewVI("S.vi");
    VIDataSpace ds(vi);
    uint8_t* const data = ds.DS()->Data() + base;
    // A fill of 7 makes a written 1 stand out, and would show a stray 0 as well.
    std::fill(data, data + VIDataSpace::kDataBytes, uint8_t{7});
    DSHeader const before = *ds.H();
    // Without a heap nothing is written.
    VISetSuspended(vi);
    EXPECT_EQ(data[0], 7);
    // The walker only checks that the handle is not null and never looks through it, so a pointer
    // to an empty block is enough.
    static uint8_t* heapBlock = nullptr;
    vi->SetPanelHeap(reinterpret_cast<UHandle>(&heapBlock));
    VISetSuspended(vi);
    vi->SetPanelHeap(nullptr);
    SetPanelHeapWalker(nullptr);
    EXPECT_EQ(std::vector<uint8_t>(data, data + 5), (std::vector<uint8_t>{1, 7, 7, 1, 7}));
    // The first five bytes were compared above; counting over all 32 also catches a 1 written
    // further on.
    EXPECT_EQ(std::count(data, data + VIDataSpace::kDataBytes, uint8_t{1}), 2);
    EXPECT_EQ(std::memcmp(&before, ds.H(), sizeof before), 0) << "the header is left alone";
}

// 1160 of a suspend at a call and 1164 of a hold reach the host only while
// its debugging connection is active.
TEST_F(VIExecStatesTest, TheHostHearsOfSuspendsAndHoldsOnlyWhileItDebugs) {
    // Static so that the server lambda, which captures nothing, can read the value each case sets.
    static bool active = false;
    struct Case {
        char const* name;
        bool installed;
        bool active;
        std::vector<std::string> suspend;
        std::vector<std::string> held;
    };
    std::string const fpp = "FPPNotifyVIStateChange";
    Case const cases[] = {
        {"no debugging server", false, false, {"1167(1)", "27", fpp}, {"27", fpp}},
        {"no debugging connection", true, false, {"1167(1)", "27", fpp}, {"27", fpp}},
        {"a debugging connection", true, true, {"1160", "1167(1)", "27", fpp}, {"27", "1164", fpp}},
    };
    DebugConnectionActive const server = [](VirtualInstrument*) { return active; };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        active = c.active;
        // Null stands for no debugging server at all, which must behave like a server that reports
        // no connection.
        SetDebugConnectionActive(c.installed ? server : nullptr);
        VirtualInstrument* const suspended = NewVI("S.vi");
        suspended->SetExecState(6);
        gNotices.clear();
        VISuspendAtCall(suspended);
        EXPECT_EQ(gNotices, c.suspend);
        VirtualInstrument* const held = NewVI("H.vi");
        VIDataSpace ds(held);
        ds.H()->topElement.holdCount = 1;
        held->SetExecState(2);
        gNotices.clear();
        VISetHeld(held);
        EXPECT_EQ(VINeedsState(held), 10u);
        // The extra messages sit in different places: 1160 leads the suspend's list, while 1164
        // comes between 27 and the panel's notice.
        EXPECT_EQ(gNotices, c.held);
    }
    SetDebugConnectionActive(nullptr);
}

TEST_F(VIExecStatesTest, ADocumentIsNeverMarkedModifiedOnlyReported) {
    VirtualInstrument* const vi = NewVI("M.vi");
    uint32_t const flags = vi->GetVIFlags();
    int handle = 0;
    // The mask is reported in lower-case hexadecimal without a prefix, so 0x1A2B is looked for as
    // 1a2b.
    SetDocMod(vi, &handle, 0x1A2B);
    EXPECT_TRUE(m_reports.contains("Doc Mod in RT!!!!! vi "));
    EXPECT_TRUE(m_reports.contains("  modMask 1a2b"));
    EXPECT_EQ(vi->GetVIFlags(), flags);
    EXPECT_TRUE(gNotices.empty());
}

// The lower layers reach the shell's operations through their hooks once
// the start-up installed them.
TEST_F(VIExecStatesTest, TheStartUpInstallsTheOperationsBehindTheLowerLayersHooks) {
    // The installation replaces process-wide slots, so the seven used here are saved first and
    // stored back at the end. The checks in between are EXPECTs, which go on after a failure, so
    // the restoring lines are still reached.
    auto const savedChg = GetVILifeHooks().chgVIState.load();
    auto const savedPause = gExecCommandHooks.viPause.load();
    auto const savedReserve = gExecRunHooks.reserveVI.load();
    auto const savedNotify = gExecRunHooks.notifyVIState.load();
    auto const savedMark = gExecCommandHooks.viMarkForGo.load();
    auto const savedStart = gExecCommandHooks.viStartRunningTopLevel.load();
    auto const savedLift = gExecCommandHooks.viUpdatePanelAfterReset.load();
    InstallVIExecStateServices();
    VirtualInstrument* const vi = NewVI("H.vi");
    vi->SetExecState(1);
    ::ChgVIState(vi, 1);  // the linker's forwarder
    // The second argument 1 makes the VI bad, code 0; the call with 0 brings it back to 1.
    EXPECT_EQ(VINeedsState(vi), 0u);
    ::ChgVIState(vi, 0);
    EXPECT_EQ(VINeedsState(vi), 1u);
    EXPECT_EQ(gExecRunHooks.reserveVI.load()(vi, 0), 1);
    EXPECT_EQ(VINeedsState(vi), 4u);
    ::VIPause(vi);
    // The leading :: matters: the global function goes through the hook, while vistate::VIPause,
    // used by the earlier tests, is the operation itself. With the using directive in force a bare
    // name could mean either.
    EXPECT_TRUE(vi->GetExecState() & kExecStatePauseBit);
    ::VIUpdatePanelAfterReset(vi);
    EXPECT_FALSE(vi->GetExecState() & kExecStatePauseBit);
    // The execution system's notice of a new state is the shell's one.
    gNotices.clear();
    gExecRunHooks.notifyVIState.load()(vi);
    EXPECT_EQ(gNotices, (std::vector<std::string>{"27", "FPPNotifyVIStateChange"}));
    // Its Go preparation marks the VI and its callees and starts it.
    VirtualInstrument* const top = NewVI("Go.vi");
    VirtualInstrument* const sub = NewVI("GoSub.vi");
    top->AddCallee(sub, 0);
    top->SetExecState(1);
    ClearVIStateBit2(top);
    ::VIMarkForGo(top);
    ::VIStartRunningTopLevel(top);
    // Only top was passed to the marking, so the mark on sub shows that the hook leads to the
    // operation that walks the callees.
    EXPECT_TRUE(sub->GetVIInstrState() & kInstrGoMark);
    EXPECT_EQ(VINeedsState(top), 2u);
    gExecRunHooks.notifyVIState.store(savedNotify);
    gExecCommandHooks.viMarkForGo.store(savedMark);
    gExecCommandHooks.viStartRunningTopLevel.store(savedStart);
    gExecCommandHooks.viUpdatePanelAfterReset.store(savedLift);
    GetVILifeHooks().chgVIState.store(savedChg);
    gExecCommandHooks.viPause.store(savedPause);
    gExecRunHooks.reserveVI.store(savedReserve);
}

}  // namespace ZB_FILE_LOCAL
