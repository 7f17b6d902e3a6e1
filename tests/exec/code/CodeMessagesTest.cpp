// The code messages: each calls its slot of the code-procedure table when
// the code is usable, answers the table's value for unusable code (VI flag
// 0x10000, reported for the run messages) and for an empty slot; the
// filling of the table from the VI and its code block; the result handling
// of the Constant message.
#include <gtest/gtest.h>

#include <cstring>

#include "data/support/DataServicesScope.h"
#include "exec/code/CodeBlock.h"
#include "exec/kernel/CodeInitCodePtrs.h"
#include "exec/code/CodeMessages.h"
#include "exec/support/CodeProcTestSupport.h"
#include "exec/sched/ExecRunServices.h"
#include "exec/sched/ExecSystemTables.h"
#include "exec/code/VICodeProcs.h"
#include "exec/code/VIRunStages.h"
#include "exec/code/VICodeTables.h"
#include "support/VITestSupport.h"

namespace ZB_FILE_LOCAL {

using namespace codeproc_test;

int gCalls = 0;
QElement gElement{};

// A message with its slot filled by a procedure that counts its calls; the
// message's answer as a number.
struct Row {
    char const* name;
    void (*fill)(VICodePtrs& t);
    intptr_t (*send)(TestVI& vi);
    intptr_t called;    // answer after the call
    intptr_t unusable;  // answer for unusable code
    intptr_t empty;     // answer for an empty slot
    bool reported;      // unusable code is reported
};

constexpr MgErr kProcResult = 77;

intptr_t AsNumber(QElement* e) {
    return e == &gElement ? 1 : (e ? -1 : 0);
}

Row const kRows[] = {
    {"CodeGoMsg", [](VICodePtrs& t) { t.go = [](DSHeader*) { ++gCalls; }; },
     [](TestVI& vi) -> intptr_t { CodeGoMsg(vi.DS()); return 0; }, 0, 0, 0, true},
    {"CodeRetryMsg", [](VICodePtrs& t) { t.retry = [](DSHeader*) { ++gCalls; return &gElement; }; },
     [](TestVI& vi) { return AsNumber(CodeRetryMsg(vi.DS())); }, 1, 0, 0, true},
    {"CodeResumeMsg", [](VICodePtrs& t) { t.resume = [](DSHeader*) { ++gCalls; return &gElement; }; },
     [](TestVI& vi) { return AsNumber(CodeResumeMsg(vi.DS())); }, 1, 0, 0, true},
    {"CodeResetMsg",
     [](VICodePtrs& t) { t.reset = [](DSHeader*, QElement*) { ++gCalls; return uintptr_t{0}; }; },
     [](TestVI& vi) -> intptr_t { CodeResetMsg(vi.DS(), &vi.H()->topElement); return 0; }, 0, 0, 0, true},
    {"CodeLoadMsg", [](VICodePtrs& t) { t.load = [](DSHeader*) { ++gCalls; return kProcResult; }; },
     [](TestVI& vi) -> intptr_t { return CodeLoadMsg(vi.DS()); }, kProcResult, 2, 1, false},
    {"CodeErrorStopMsg",
     [](VICodePtrs& t) {
         t.errorStop = [](DSHeader*, int32_t, MgErr, VirtualInstrument*) { ++gCalls; return kProcResult; };
     },
     [](TestVI& vi) -> intptr_t { return CodeErrorStopMsg(vi.DS(), 3, 42, vi.VI()); }, 0, 2, 1, false},
    {"CodeConstantMsg", [](VICodePtrs& t) { t.constant = [](DSHeader*) { ++gCalls; return MgErr{0}; }; },
     [](TestVI& vi) -> intptr_t { return CodeConstantMsg(vi.DS()); }, 0, 2, 1, false},
    {"CodeDCODfltMsg",
     [](VICodePtrs& t) { t.dcoDflt = [](DSHeader*, int32_t, int32_t) { ++gCalls; return kProcResult; }; },
     [](TestVI& vi) -> intptr_t { return CodeDCODfltMsg(vi.DS(), 0, 1); }, kProcResult, 2, 1, false},
    {"CallSetAllDfltsProc",
     [](VICodePtrs& t) { t.setAllDflts = [](DSHeader*, int32_t) { ++gCalls; return kProcResult; }; },
     [](TestVI& vi) -> intptr_t { return CallSetAllDfltsProc(vi.DS(), 0); }, kProcResult, 2, 1, false},
    {"CallDCOCopyToOpProc",
     [](VICodePtrs& t) { t.dcoCopyToOp = [](DSHeader*, int32_t, void*) { ++gCalls; return kProcResult; }; },
     [](TestVI& vi) -> intptr_t { return CallDCOCopyToOpProc(vi.DS(), 0, nullptr); }, kProcResult, 2, 1, false},
    {"CallDCOCopyFrOpProc",
     [](VICodePtrs& t) { t.dcoCopyFrOp = [](DSHeader*, int32_t, void*) { ++gCalls; return kProcResult; }; },
     [](TestVI& vi) -> intptr_t { return CallDCOCopyFrOpProc(vi.DS(), 0, nullptr); }, kProcResult, 2, 1, false},
    {"CodeReserveMsg", [](VICodePtrs& t) { t.reserveUnreserve = [](DSHeader*) { ++gCalls; }; },
     [](TestVI& vi) -> intptr_t { return CodeReserveMsg(vi.DS()); }, 0, 2, 0, false},
    {"CodeDisposeMsg", [](VICodePtrs& t) { t.dispose = [](DSHeader*) { ++gCalls; }; },
     [](TestVI& vi) -> intptr_t {
         vi.H()->initialized = 1;
         CodeDisposeMsg(vi.DS());
         return vi.H()->initialized;
     },
     0, 0, 0, false},
};

class CodeMessagesTest : public testing::TestWithParam<Row> {
protected:
    void SetUp() override { gCalls = 0; }
    DataServicesScope m_services;
    HookScope m_hooks;
    CapturedReports m_reports;
};

VISpec OneDCO(uint32_t viFlags) {
    VISpec spec;
    spec.dcos = {DCOSpec{}};
    spec.viFlags = viFlags;
    return spec;
}

TEST_P(CodeMessagesTest, UsableCodeIsCalledOnce) {
    Row const& row = GetParam();
    TestVI vi(OneDCO(0));
    row.fill(vi.Table());
    EXPECT_EQ(row.send(vi), row.called);
    EXPECT_EQ(gCalls, 1);
    EXPECT_FALSE(m_reports.contains("compileBadMask"));
}

TEST_P(CodeMessagesTest, UnusableCodeIsNeverCalled) {
    Row const& row = GetParam();
    TestVI vi(OneDCO(kVIFlagCodeUnusable));
    row.fill(vi.Table());
    intptr_t const answer = row.send(vi);
    // Dispose is not guarded: it runs even for unusable code.
    bool const guarded = std::strcmp(row.name, "CodeDisposeMsg") != 0;
    EXPECT_EQ(gCalls, guarded ? 0 : 1);
    EXPECT_EQ(answer, row.unusable);
    EXPECT_EQ(m_reports.contains(std::string("compileBadMask set in ") + row.name), row.reported);
}

TEST_P(CodeMessagesTest, EmptySlotGivesItsDefault) {
    Row const& row = GetParam();
    TestVI vi(OneDCO(0));
    EXPECT_EQ(row.send(vi), row.empty);
    EXPECT_EQ(gCalls, 0);
    EXPECT_EQ(m_reports.count(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Messages, CodeMessagesTest, testing::ValuesIn(kRows),
                         [](testing::TestParamInfo<Row> const& info) { return std::string(info.param.name); });

class CodeMessageDetailTest : public testing::Test {
protected:
    void SetUp() override { gCalls = 0; }
    void TearDown() override {
        gExecRunHooks.libraryHoldsForCompile.store(nullptr);
        gExecRunHooks.compileNoLongerPending.store(nullptr);
    }
    DataServicesScope m_services;
    HookScope m_hooks;
    CapturedReports m_reports;
};

TEST_F(CodeMessageDetailTest, DisposeRunsOnlyForAnInitialisedDataSpace) {
    TestVI vi(OneDCO(0));
    vi.Table().dispose = [](DSHeader*) { ++gCalls; };
    CodeDisposeMsg(vi.DS());
    EXPECT_EQ(gCalls, 0);
}

TEST_F(CodeMessageDetailTest, ResetClearsTheHeadOfTheHighlightList) {
    TestVI vi(OneDCO(0));
    uint32_t highlight[3] = {5, 6, 7};
    vi.H()->highlightTable = highlight;
    CodeResetMsg(vi.DS(), &vi.H()->topElement);
    EXPECT_EQ(highlight[0], 0u);
    EXPECT_EQ(highlight[1], 6u);
}

// The Constant procedure's answer, set by the test.
MgErr gConstantAnswer = 0;

struct ConstantCase {
    char const* name;
    bool held;          // the VI's library holds it for compiling
    MgErr answer;       // of the slot
    MgErr result;       // of the message
    uint32_t viState;   // the VI's state bits afterwards
    uint32_t callerState;
};

ConstantCase const kConstantCases[] = {
    {"Done", false, 0, 0, 0, 0},
    {"Fails", false, 9, 9, kInstrStateCompilePending, 0},
    {"FailsFiveUnheld", false, 5, 5, kInstrStateCompilePending, 0},
    {"HeldSeven", true, 7, 0, kInstrStateCompilePending, 0},
    {"HeldFive", true, 5, 0, kInstrStateNeedsCompile, 0},
    {"HeldFour", true, 4, 0, 0, kInstrStateCompilePending},
    {"HeldOther", true, 3, 3, kInstrStateCompilePending, 0},
};

class CodeConstantTest : public testing::TestWithParam<ConstantCase> {
protected:
    void TearDown() override { gExecRunHooks.libraryHoldsForCompile.store(nullptr); }
    DataServicesScope m_services;
    HookScope m_hooks;
};

TEST_P(CodeConstantTest, ResultHandling) {
    ConstantCase const& c = GetParam();
    TestVI vi(OneDCO(0));
    auto caller = NewTestVI(kVIName);
    vi.VI()->AddCaller(caller.get(), 0);
    gConstantAnswer = c.answer;
    vi.Table().constant = [](DSHeader*) { return gConstantAnswer; };
    static bool held;
    held = c.held;
    gExecRunHooks.libraryHoldsForCompile.store([](VirtualInstrument*) { return held; });
    EXPECT_EQ(CodeConstantMsg(vi.DS()), c.result);
    EXPECT_EQ(vi.VI()->GetVIInstrState(), c.viState);
    EXPECT_EQ(caller->GetVIInstrState(), c.callerState);
}

INSTANTIATE_TEST_SUITE_P(Answers, CodeConstantTest, testing::ValuesIn(kConstantCases),
                         [](testing::TestParamInfo<ConstantCase> const& info) { return std::string(info.param.name); });

TEST_F(CodeMessageDetailTest, ConstantIsSkippedOnceDoneAndWhileACompileIsNeeded) {
    TestVI vi(OneDCO(0));
    vi.Table().constant = [](DSHeader*) { ++gCalls; return MgErr{0}; };
    vi.VI()->SetVIInstrState(kInstrStateConstantsDone);
    EXPECT_EQ(CodeConstantMsg(vi.DS()), 0);
    EXPECT_EQ(gCalls, 0);

    gExecRunHooks.libraryHoldsForCompile.store([](VirtualInstrument*) { return true; });
    vi.VI()->SetVIInstrState(kInstrStateNeedsCompile);
    EXPECT_EQ(CodeConstantMsg(vi.DS()), 0);
    EXPECT_EQ(gCalls, 0);
    EXPECT_EQ(vi.VI()->GetVIInstrState(), kInstrStateNeedsCompile | kInstrStateCompilePending);
}

TEST_F(CodeMessageDetailTest, ConstantClearsAPendingCompileAndTellsTheVI) {
    TestVI vi(OneDCO(0));
    vi.Table().constant = [](DSHeader*) { return MgErr{0}; };
    vi.VI()->SetVIInstrState(kInstrStateCompilePending | 0x4);
    gExecRunHooks.compileNoLongerPending.store([](VirtualInstrument*) { ++gCalls; });
    EXPECT_EQ(CodeConstantMsg(vi.DS()), 0);
    EXPECT_EQ(vi.VI()->GetVIInstrState(), 0x4u);
    EXPECT_EQ(gCalls, 1);
}

TEST_F(CodeMessageDetailTest, CopyRoutineIndexAboveSixteenIsReportedAndGivesOne) {
    TestVI vi(OneDCO(0));
    ASSERT_EQ(NormalVIInitProc(vi.H()), mgNoErr);
    vi.Dco(0)->copyRoutine = 17;
    int32_t from = 5, to = 0;
    EXPECT_EQ(CallDCOCopyRoutine(vi.DS(), 0, &from, &to), 1);
    EXPECT_EQ(to, 0);
    EXPECT_TRUE(m_reports.contains("copyProcIdx is out of range fpe->copyProcIdx:17"));
}

TEST_F(CodeMessageDetailTest, CopyRoutineOfTheRecordCopies) {
    TestVI vi(OneDCO(0));
    ASSERT_EQ(NormalVIInitProc(vi.H()), mgNoErr);
    vi.Dco(0)->copyRoutine = 3;  // four bytes
    int32_t from = 0x01020304, to = 0;
    EXPECT_EQ(CallDCOCopyRoutine(vi.DS(), 0, &from, &to), 0);
    EXPECT_EQ(to, from);
    EXPECT_EQ(CallDCOCopyRoutine(vi.DS(), 1, &from, &to), 1) << "no such DCO";

    TestVI bad(OneDCO(kVIFlagCodeUnusable));
    ASSERT_EQ(NormalVIInitProc(bad.H()), mgNoErr);
    bad.Dco(0)->copyRoutine = 3;
    to = 0;
    EXPECT_EQ(CallDCOCopyRoutine(bad.DS(), 0, &from, &to), 2);
    EXPECT_EQ(to, 0);
}

// The routine a code block's word 0 leads to: stores the code entry (slot
// 16) and the normal procedures.
void* gInitArg = nullptr;
uintptr_t TestCodeEntry(void*, void*, void*, void*) {
    return 0;
}
void TestInitCodePtrs(DSHeader* ds, void* arg) {
    gInitArg = arg;
    static_cast<VICodePtrs*>(ds->codePtrs)->codeEntry = TestCodeEntry;
    VINormalInitCProcsHelper(ds);
}

// A code block of a header only, word 0 leading to the routine.
class CodeBlockWith {
public:
    explicit CodeBlockWith(CodeBlockInitProc routine)
        : m_handle(DSNewHClr(static_cast<uint32_t>(kCodeHeaderWords * sizeof(CodeWord)))) {
        auto* const words = reinterpret_cast<CodeWord*>(*m_handle);
        words[kCodeInitCodePtrsWord] = reinterpret_cast<uintptr_t>(routine) - reinterpret_cast<uintptr_t>(words);
        words[kCodeVerifierWord] = kCodeEntryVerifier;
    }
    ~CodeBlockWith() { DSDisposeHandle(m_handle); }
    CodeBlockWith(CodeBlockWith const&) = delete;
    CodeBlockWith& operator=(CodeBlockWith const&) = delete;
    UHandle Handle() const { return m_handle; }

private:
    UHandle m_handle;
};

TEST_F(CodeMessageDetailTest, InitCodePtrsTakesTheRoutineOfTheCodeBlock) {
    TestVI vi(OneDCO(0));
    CodeBlockWith block(TestInitCodePtrs);
    vi.VI()->SetCodeHandle(block.Handle());
    vi.H()->codePtrs = nullptr;
    int arg = 0;
    CodeInitCodePtrsMsg(vi.DS(), &arg);

    vi.VI()->SetCodeHandle(nullptr);
    auto* const table = static_cast<VICodePtrs*>(vi.H()->codePtrs);
    EXPECT_NE(table, nullptr) << "a table is allocated";
    EXPECT_EQ(gInitArg, &arg);
    if (table) {
        EXPECT_EQ(table->codeEntry, TestCodeEntry);
        EXPECT_EQ(table->run, VINormalCRoutine);
        EXPECT_EQ(table->go, NormalVIGoProc);
        EXPECT_EQ(table->compare, nullptr);
    }
    EXPECT_EQ(m_reports.count(), 0u);
    DisposeVICodePtrs(vi.DS());
    EXPECT_EQ(vi.H()->codePtrs, nullptr);
}

TEST_F(CodeMessageDetailTest, InitCodePtrsPrefersSlot17AndReportsWhenThereIsNone) {
    TestVI vi(OneDCO(0));
    vi.Table().initCodePtrs = [](DSHeader*) { ++gCalls; };
    CodeInitCodePtrsMsg(vi.DS(), nullptr);
    EXPECT_EQ(gCalls, 1);
    EXPECT_EQ(m_reports.count(), 0u);

    vi.Table().initCodePtrs = nullptr;
    CodeInitCodePtrsMsg(vi.DS(), nullptr);
    EXPECT_TRUE(m_reports.contains("CodeInitCodePtrsMsg: proc pointer is NULL"));
}

TEST_F(CodeMessageDetailTest, InitCodePtrsByKind) {
    VISpec proxy = OneDCO(0);
    proxy.viType = kPxCallerVIType;
    TestVI caller(proxy);
    CodeInitCodePtrsMsg(caller.DS(), nullptr);
    EXPECT_EQ(caller.H()->codePtrs, &gVIProxyCallerCodePtrs);

    TestVI bad(OneDCO(kVIFlagCodeUnusable));
    bad.Table().run = VINormalCRoutine;
    bad.Table().initCodePtrs = [](DSHeader*) { ++gCalls; };
    CodeInitCodePtrsMsg(bad.DS(), nullptr);
    EXPECT_EQ(gCalls, 0);
    EXPECT_EQ(bad.Table().run, nullptr) << "unusable code: the table cleared";

    VISpec none = OneDCO(0);
    none.viType = 3;
    TestVI other(none);
    other.Table().initCodePtrs = [](DSHeader*) { ++gCalls; };
    CodeInitCodePtrsMsg(other.DS(), nullptr);
    EXPECT_EQ(gCalls, 0);
    EXPECT_EQ(m_reports.count(), 0u);
}

TEST_F(CodeMessageDetailTest, InitVICodePtrsSetsPrioritiesClassAndSystemBeforeInit) {
    TestVI vi(OneDCO(0));
    vi.VI()->SetPriority(3);
    vi.VI()->SetPrefExecSystem(2);
    static DSHeader const* seen;
    static uint8_t seenPriority;
    vi.Table().init = [](DSHeader* ds) {
        seen = ds;
        seenPriority = ds->priority;
        return kProcResult;
    };
    EXPECT_EQ(InitVICodePtrs(vi.DS()), kProcResult);
    EXPECT_EQ(seen, vi.H());
    EXPECT_EQ(seenPriority, 3);
    EXPECT_EQ(vi.H()->ownPriority, 3);
    EXPECT_EQ(vi.H()->execClass, 2);
    EXPECT_EQ(vi.H()->execSystem, SystemForPriorityAndClass(3, 2));

    vi.Table().init = nullptr;
    EXPECT_EQ(InitVICodePtrs(vi.DS()), 2) << "no Init";

    TestVI bad(OneDCO(kVIFlagCodeUnusable));
    bad.Table().run = VINormalCRoutine;
    EXPECT_EQ(InitVICodePtrs(bad.DS()), 2);
    EXPECT_EQ(bad.Table().run, nullptr);

    VISpec none = OneDCO(0);
    none.viType = 3;
    TestVI other(none);
    other.Table().init = [](DSHeader*) { return kProcResult; };
    EXPECT_EQ(InitVICodePtrs(other.DS()), 0);
}

}  // namespace ZB_FILE_LOCAL
