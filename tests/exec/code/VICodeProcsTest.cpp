// The normal code procedures besides Run and Init: Go, Retry and Resume,
// Reset, the error stop, the DCO procedures, Load and Dispose.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "exec/support/CodeProcTestSupport.h"
#include "exec/dataspace/DataSpaceTracing.h"
#include "exec/sched/ExecMessages.h"
#include "exec/code/Skidoodle.h"
#include "exec/code/VICodeProcs.h"
#include "exec/code/VICodeTables.h"

namespace ZB_FILE_LOCAL {

using namespace codeproc_test;

// One call of the transfer-buffer read hook. The tests check which DCO was read, where its value
// went and with which mode; the hook's last two arguments are dropped.
struct Read {
    intptr_t ds;
    int32_t index;
    void* value;
    int32_t mode;
};
std::vector<Read> gReads;
// Each entry pairs a datum with the hook's create argument, which is 0 when the mutex is disposed
// of.
std::vector<std::pair<void*, int32_t>> gMutexes;
std::vector<DSHeader*> gTraceRemoved;

class VICodeProcsTest : public testing::Test {
protected:
    void SetUp() override {
        gReads.clear();
        gMutexes.clear();
        gTraceRemoved.clear();
        // The hooks hold plain function pointers, so these lambdas can't capture the fixture and
        // must record into globals. They answer mgNoErr so that the procedure under test carries
        // on past the call.
        gExecPanelDataHooks.readDCOTransferData.store(
            [](DSHeader* ds, int32_t index, void* value, int32_t mode, QElement*, void*) {
                gReads.push_back({reinterpret_cast<intptr_t>(ds), index, value, mode});
                return MgErr{mgNoErr};
            });
        gExecPanelDataHooks.initDisposeDCODatumMutex.store([](void* datum, int32_t create) {
            gMutexes.emplace_back(datum, create);
            return MgErr{mgNoErr};
        });
        SetTraceToolRemoveDataSpace([](DSHeader* ds) { gTraceRemoved.push_back(ds); });
    }
    // The hooks are global and would stay set for later tests, so they are taken out here. The
    // recorded vectors are left alone, because SetUp empties them before the next test.
    void TearDown() override {
        gExecPanelDataHooks.readDCOTransferData.store(nullptr);
        gExecPanelDataHooks.initDisposeDCODatumMutex.store(nullptr);
        SetTraceToolRemoveDataSpace(nullptr);
    }

    // A VI after Init, with the normal procedures.
    static void Ready(TestVI& vi) {
        // Init has to succeed before the table is filled. A failed ASSERT_EQ leaves only Ready,
        // not the test that called it, so the test body would go on with a VI whose table the
        // helper has not touched.
        ASSERT_EQ(NormalVIInitProc(vi.H()), mgNoErr);
        VINormalInitCProcsHelper(vi.H());
    }

    DataServicesScope m_services;
    HookScope m_hooks;
    CapturedReports m_reports;
};

// The rows fix the order of the checks: a linked data space wins and gives stage 2; without one,
// only viType 2 with a parameter source gives 23; the rest start at 0.
TEST_F(VICodeProcsTest, GoChoosesTheFirstStage) {
    struct Case {
        char const* what;
        int16_t viType;
        bool paramSource;
        bool linked;
        int32_t stage;
    };
    Case const cases[] = {
        {"a linked data space, whatever the VI", 10, false, true, 2},
        {"a linked standard VI with a parameter source", 2, true, true, 2},
        {"a standard VI with a parameter source", 2, true, false, 23},
        {"a standard VI", 2, false, false, 0},
        {"another kind with a parameter source", 10, true, false, 0},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        VISpec spec;
        spec.viType = c.viType;
        TestVI vi(spec);
        Hooks().paramSource = c.paramSource;
        int other = 0;
        // Only null or not null matters here, so the address of any local will do.
        vi.H()->linkedDataSpace = c.linked ? &other : nullptr;
        // No row expects 17, so a Go that left the stage alone would fail, even in the rows that
        // expect 0.
        vi.H()->topElement.runStage = 17;
        NormalVIGoProc(vi.H());
        EXPECT_EQ(vi.H()->topElement.resume, reinterpret_cast<uintptr_t>(&Skidoodle));
        EXPECT_EQ(vi.H()->topElement.runStage, c.stage);
    }
}

// DCO 0 is refreshed when a run resumes and a value waits for it; DCO 1 is
// refreshed but nothing waits; DCO 2 waits but is not refreshed.
VISpec ResumeSpec() {
    VISpec spec;
    // The last value of each DCO is its refresh flag: 1, 1 and 0.
    spec.dcos = {DCOSpec{TDRInt32(), 0, 0, 3, 1}, DCOSpec{TDRInt32(), 1, 0, 3, 1}, DCOSpec{TDRInt32(), 2, 0, 3, 0}};
    return spec;
}

TEST_F(VICodeProcsTest, RetryAndResumeRestartTheVIElement) {
    TestVI vi(ResumeSpec());
    Ready(vi);
    DSHeader* const h = vi.H();
    // The restart address is the code base plus an offset from the VI's info: 0x200000 + 0x40
    // gives 0x200040 for Retry, and + 0x80 gives 0x200080 for Resume. The addresses are only
    // stored and compared, so no code need exist there.
    h->codeBase = 0x200000;
    vi.Info().retryOffset = 0x40;
    vi.Info().resumeOffset = 0x80;
    h->resetState = 1;
    EXPECT_EQ(NormalVIRetryProc(h), &h->viEntry.element);
    EXPECT_EQ(h->viEntry.element.resume, 0x200040u);
    EXPECT_EQ(h->resetState, 0);
    EXPECT_EQ(h->retryRequested, 1);
    // Retry reads no transfer buffer, although DCOs 0 and 1 have the refresh flag; that step
    // belongs to Resume.
    EXPECT_TRUE(gReads.empty());

    h->resetState = 1;
    // Resume needs both the flag and a waiting value. DCO 0 has both and is read; DCO 1 has no
    // pending mark and DCO 2 no flag, so one read is expected and only datum 0 is marked updated.
    vi.Datum(0)[kDatumPending] = 1;
    vi.Datum(2)[kDatumPending] = 1;
    EXPECT_EQ(NormalVIResumeProc(h), &h->viEntry.element);
    EXPECT_EQ(h->viEntry.element.resume, 0x200080u);
    EXPECT_EQ(h->resetState, 0);
    ASSERT_EQ(gReads.size(), 1u);
    EXPECT_EQ(gReads[0].index, 0);
    EXPECT_EQ(vi.Datum(0)[kDatumUpdated], 1);
    EXPECT_EQ(vi.Datum(1)[kDatumUpdated], 0);
    EXPECT_EQ(vi.Datum(2)[kDatumUpdated], 0);
}

TEST_F(VICodeProcsTest, ResetRemovesTheElementUnlessTheVIRunsOnlyAsASubroutine) {
    // The answer is what remains to be run: 0 when the element was removed, the element's own
    // address when the subroutine flag keeps it.
    for (uint32_t flags : {0u, kVIFlagSubroutine}) {
        SCOPED_TRACE(flags);
        VISpec spec;
        spec.viFlags = flags;
        TestVI vi(spec);
        QElement element{};
        EXPECT_EQ(NormalVIResetProc(vi.H(), &element), flags ? reinterpret_cast<uintptr_t>(&element) : 0u);
    }
}

// Filled by the errorStop procedure that the test puts into the caller's table, which can't
// capture locals.
std::vector<std::pair<int32_t, MgErr>> gCallerStops;

TEST_F(VICodeProcsTest, AnErrorStopGoesToTheTopLevelOrToTheCaller) {
    TestVI vi{VISpec{}};
    DSHeader* const h = vi.H();
    h->runCounter = 6;
    // An owner that is the VI's own top element means that there is no caller, so the stop is
    // posted as a message. It carries the data space, the VI, the node, the error and the run
    // counter, here 6.
    h->viEntry.owner = &h->topElement;
    EXPECT_EQ(NormalVIErrorStopProc(h, -2, 1234, vi.VI()), mgNoErr);
    ASSERT_EQ(PostedMessages(), (std::vector<int32_t>{kExecMsgErrorStop}));
    Posted const& p = Hooks().posts[0];
    EXPECT_EQ(p.a[0], reinterpret_cast<intptr_t>(vi.DS()));
    EXPECT_EQ(p.a[1], reinterpret_cast<intptr_t>(vi.VI()));
    EXPECT_EQ(p.a[2], -2);
    EXPECT_EQ(p.a[3], 1234);
    EXPECT_EQ(p.a[4], 6);

    TestVI caller{VISpec{}};
    gCallerStops.clear();
    caller.Table().errorStop = [](DSHeader*, int32_t node, MgErr err, VirtualInstrument*) {
        gCallerStops.emplace_back(node, err);
        return MgErr{mgNoErr};
    };
    // The caller's data space is reached from the owner element through ds, so this must be set
    // for its errorStop slot to be found.
    caller.H()->topElement.ds = caller.H();
    h->viEntry.owner = &caller.H()->topElement;
    EXPECT_EQ(NormalVIErrorStopProc(h, 0, 7, vi.VI()), mgNoErr);
    EXPECT_EQ(gCallerStops, (std::vector<std::pair<int32_t, MgErr>>{{0, 7}}));
    // The one post is still that of the first stop: an error handed to a caller is not posted as
    // well.
    EXPECT_EQ(Hooks().posts.size(), 1u);
}

// The default of DCO 0 (the first word of its value) spreads to the second
// word of the value in every data space of the VI.
VISpec PairSpec() {
    TDWCluster pair;
    EXPECT_EQ(pair.AppendEltTD(TDRInt32()), mgNoErr);
    EXPECT_EQ(pair.AppendEltTD(TDRInt32()), mgNoErr);
    VISpec spec;
    spec.dcos = {DCOSpec{TDR(pair)}};
    return spec;
}

TEST_F(VICodeProcsTest, ADefaultGoesToEveryDataSpaceOfTheVI) {
    TestVI main(PairSpec());
    TestVI second(PairSpec());
    Ready(main);
    Ready(second);
    // The offset counts bytes, so 4 selects the second int32 of the pair, seen below as a[1] and
    // b[1].
    for (TestVI* v : {&main, &second})
        v->Dco(0)->eltOffset = 4;
    // The two data spaces form a ring. The call below starts from the second one, and the main one
    // must still be reached.
    main.H()->nextDataSpace = second.DS();
    second.H()->nextDataSpace = main.DS();
    Hooks().mainDataSpace = main.DS();
    int32_t* const a = &main.Value<int32_t>(0);
    int32_t* const b = &second.Value<int32_t>(0);
    b[0] = 9;
    // Mode 1 turns the current value into the default: the 9 in b[0] goes to a[1] and b[1]. The
    // main data space's own value, a[0], must stay 0.
    EXPECT_EQ(NormalVIDCODfltProc(second.H(), 0, 1), mgNoErr);
    EXPECT_EQ(a[1], 9);
    EXPECT_EQ(b[1], 9);
    EXPECT_EQ(a[0], 0);

    EXPECT_TRUE(Hooks().writes.empty());
    // Mode 0 goes the other way and gives the default to the object, which shows as one write for
    // DCO 0. Mode 1 made none.
    EXPECT_EQ(NormalVIDCODfltProc(second.H(), 0, 0), mgNoErr);
    ASSERT_EQ(Hooks().writes.size(), 1u);
    EXPECT_EQ(Hooks().writes[0][1], 0);
    EXPECT_EQ(Hooks().writes[0][2], 2) << "the home value, given";
    // The VI has a single DCO, so index 5 is out of range and must be refused.
    EXPECT_EQ(NormalVIDCODfltProc(second.H(), 5, 1), mgArgErr);
}

std::vector<int32_t> gDefaulted;

TEST_F(VICodeProcsTest, SetAllDefaultsCallsEveryDCOAndAnswersTheFirstError) {
    VISpec spec;
    spec.dcos = {DCOSpec{}, DCOSpec{}, DCOSpec{}};
    TestVI vi(spec);
    Ready(vi);
    gDefaulted.clear();
    // DCO 1 fails with 41 and DCO 2 with 42. Each call is logged as dco * 10 + mode, so DCO 2 in
    // mode 1 gives 21.
    vi.Table().dcoDflt = [](DSHeader*, int32_t dco, int32_t mode) {
        gDefaulted.push_back(dco * 10 + mode);
        return MgErr{dco == 0 ? mgNoErr : 40 + dco};
    };
    // The loop must not end at the first failure: DCO 2 is still called, yet its 42 does not
    // replace the 41.
    EXPECT_EQ(NormalVISetAllDfltsProc(vi.H(), 1), 41);
    EXPECT_EQ(gDefaulted, (std::vector<int32_t>{1, 11, 21}));
}

struct ToOpCall {
    void* value;
    void* given;
};
std::vector<ToOpCall> gToOpCode;

void ToOpCode(DSHeader*, void* value, void* given) {
    gToOpCode.push_back({value, given});
}

// Adding 1 shows that the routine ran, and how often. The answer 61 is one that the read hook
// never gives, so it can only have come from here.
MgErr FrOpCode(DSHeader*, void* value) {
    *static_cast<int32_t*>(value) += 1;
    return 61;
}

// Works on a byte offset into the record; memcpy keeps that free of alignment and aliasing
// trouble.
void SetWord(DCORecord* record, int offset, int32_t value) {
    std::memcpy(reinterpret_cast<uint8_t*>(record) + offset, &value, 4);
}

TEST_F(VICodeProcsTest, ACopyToTheObjectChoosesItsTransferMode) {
    struct Case {
        char const* what;
        bool given;
        uint8_t byte41;
        uint8_t refresh;
        bool frOpCode;
        int32_t mode;
    };
    Case const cases[] = {
        {"a given value", true, 0, 1, false, 2},
        {"the slot", false, 0, 1, false, 0},
        {"the slot, byte 41", false, 1, 1, false, 3},
        {"not refreshed with code after a read", false, 1, 0, true, 2},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        // Hooks() outlives the cases, so the log is emptied for the count of one write to hold in
        // each.
        Hooks().writes.clear();
        VISpec spec;
        spec.dcos = {DCOSpec{}};
        TestVI vi(spec);
        Ready(vi);
        DCORecord* const record = vi.Dco(0);
        SetDCOByte(record, kDCOByteTransfer, c.byte41);
        record->refreshOnResume = c.refresh;
        vi.H()->codeBase = 0x300000;
        // The word is an offset from the code base, and 0 means no routine. Only its presence
        // matters for the mode: 0x300010 holds no code, so a copy to the object that called it
        // would crash.
        SetWord(record, kDCOWordFrOpCode, c.frOpCode ? 0x10 : 0);
        int32_t value = 0;
        EXPECT_EQ(NormalVIDCOCopyToOpProc(vi.H(), 0, c.given ? &value : nullptr), mgNoErr);
        ASSERT_EQ(Hooks().writes.size(), 1u);
        EXPECT_EQ(Hooks().writes[0][2], c.mode);
    }
}

TEST_F(VICodeProcsTest, CompiledRoutinesRunAroundTheTransfers) {
    VISpec spec;
    spec.dcos = {DCOSpec{TDRInt32(), 0}};
    TestVI vi(spec);
    Ready(vi);
    DSHeader* const h = vi.H();
    DCORecord* const record = vi.Dco(0);
    // The base is set 0x10 below ToOpCode, so that base plus the word 0x10 lands on the function.
    h->codeBase = reinterpret_cast<uintptr_t>(&ToOpCode) - 0x10;
    SetWord(record, kDCOWordToOpCode, 0x10);
    int32_t elsewhere = 3;
    gToOpCode.clear();
    EXPECT_EQ(NormalVIDCOCopyToOpProc(h, 0, &elsewhere), mgNoErr);
    ASSERT_EQ(gToOpCode.size(), 1u) << "a value away from home";
    EXPECT_EQ(gToOpCode[0].value, &elsewhere);
    EXPECT_EQ(NormalVIDCOCopyToOpProc(h, 0, &vi.Value<int32_t>(0)), mgNoErr);
    EXPECT_EQ(gToOpCode.size(), 1u) << "not for the home value";

    // A read without a value rebinds the slot home, reads into it and
    // answers the routine's result.
    SetWord(record, kDCOWordToOpCode, 0);
    // The base now serves FrOpCode, with 0x20 as its offset. The other word had to be zeroed
    // first, as base + 0x10 would no longer be the start of a function.
    h->codeBase = reinterpret_cast<uintptr_t>(&FrOpCode) - 0x20;
    SetWord(record, kDCOWordFrOpCode, 0x20);
    *vi.Slot(0) = &elsewhere;
    vi.Value<int32_t>(0) = 5;
    EXPECT_EQ(NormalVIDCOCopyFrOpProc(h, 0, nullptr), 61);
    EXPECT_EQ(*vi.Slot(0), &vi.Value<int32_t>(0));
    ASSERT_EQ(gReads.size(), 1u);
    EXPECT_EQ(gReads[0].value, &vi.Value<int32_t>(0));
    EXPECT_EQ(gReads[0].mode, 0);
    // The read hook leaves the value as it is, so 5 becoming 6 is the routine's work, done once
    // and on the home value.
    EXPECT_EQ(vi.Value<int32_t>(0), 6);

    EXPECT_EQ(NormalVIDCOCopyFrOpProc(h, 0, &elsewhere), mgNoErr) << "a given value: no routine";
    EXPECT_EQ(gReads.back().mode, 2);
    // Neither the hook nor the routine touched the given value, and the answer is mgNoErr, not 61.
    EXPECT_EQ(elsewhere, 3);
}

TEST_F(VICodeProcsTest, LoadSetsTheDefaultsThenReadsEveryTransferBuffer) {
    VISpec spec;
    spec.dcos = {DCOSpec{}, DCOSpec{}};
    TestVI vi(spec);
    Ready(vi);
    EXPECT_EQ(NormalVILoadProc(vi.H()), mgNoErr);
    // One write for each of the two DCOs gives its default to the object. The reads then go in
    // index order, into the home values and with mode 1, where a copy from the object uses 0 or 2.
    EXPECT_EQ(Hooks().writes.size(), 2u);
    ASSERT_EQ(gReads.size(), 2u);
    EXPECT_EQ(gReads[1].index, 1);
    EXPECT_EQ(gReads[1].value, &vi.Value<int32_t>(1));
    EXPECT_EQ(gReads[1].mode, 1);
}

TEST_F(VICodeProcsTest, DisposeUndoesInitOnlyOnce) {
    VISpec spec;
    spec.dcos = {DCOSpec{}, DCOSpec{TDRInt32(), -1, 0, 3, 0, false}};
    TestVI vi(spec);
    // Dispose goes by the initialized mark, which is still 0 here, so the trace tool must not be
    // told.
    NormalVIDisposeProc(vi.H());
    EXPECT_TRUE(gTraceRemoved.empty()) << "not initialised";
    Ready(vi);
    // Drops what Ready may have logged, so that the count below covers only the mutexes Dispose
    // releases.
    gMutexes.clear();
    *vi.Slot(0) = &vi.Value<int32_t>(0);
    NormalVIDisposeProc(vi.H());
    EXPECT_EQ(vi.H()->initialized, 0);
    EXPECT_EQ(gTraceRemoved, (std::vector<DSHeader*>{vi.H()}));
    EXPECT_EQ(*vi.Slot(0), nullptr);
    ASSERT_EQ(gMutexes.size(), 2u);
    EXPECT_EQ(gMutexes[0], std::make_pair(static_cast<void*>(vi.Datum(0)), 0));
    // The first call cleared the mark, so this one must not tell the trace tool again.
    NormalVIDisposeProc(vi.H());
    EXPECT_EQ(gTraceRemoved.size(), 1u);
}

}  // namespace ZB_FILE_LOCAL
