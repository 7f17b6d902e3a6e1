// The generated VIs run without the loader: their data spaces made from
// their type maps and default data, their code blocks bound by hand, their
// code-procedure tables filled by the blobs' own InitCodePtrs, then run.
// sum.vi, entered directly, yields when the countdown reads 0 and continues
// from the place it kept in the data space; on an execution system it ends
// with 5050 in its indicator, prints it and asks for the shutdown. main.vi,
// its call site bound to sub.vi's data space as the 'DSDS' reference would,
// gets 42 back through the fast entry and, with sub on another system,
// through the slow one.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <vector>

#include "FixGenTestSupport.h"
#include "FixResImage.h"
#include "exec/ExecGenCallbacks.h"
#include "exec/code/CodeBlock.h"
#include "exec/code/CodeHandles.h"
#include "exec/dataspace/DataSpaceData.h"
#include "exec/kernel/CodeInitCodePtrs.h"
#include "exec/kernel/VIGoRights.h"
#include "exec/sched/ExecMessages.h"
#include "exec/sched/ExecQueue.h"
#include "exec/sched/GenCallbacks.h"
#include "exec/sched/VIEntryRecord.h"
#include "exec/support/ReservationTestSupport.h"
#include "fixtures/TestVIs.h"
#include "linker/vihooks/VIDataSpaceInit.h"
#include "manager/app/GenCallbackSlots.h"
#include "manager/diag/ReportHandler.h"
#include "manager/threads/OccurrenceManager.h"
#include "support/SlotExpectations.h"
#include "support/TestThreads.h"
#include "support/VITestSupport.h"

namespace {

using namespace codeproc_test;
using namespace reservation_test;

std::atomic<int> gShutDowns{0};
void CountShutDown(DataSpace*) {
    ++gShutDowns;
}

// The shutdown slot counted, the console lines collected.
class SlotAndConsoleScope {
public:
    SlotAndConsoleScope() {
        gShutDowns = 0;
        EXPECT_EQ(InstallExecGenCallbacks(), mgNoErr);
        EXPECT_EQ(InstallOneSlot(626, "ZBShutDown", reinterpret_cast<uintptr_t>(&CountShutDown)), mgNoErr);
        EXPECT_EQ(DbgInfoInit(), mgNoErr);
        m_debugging = gDebugging.load();
        gDebugging = 1;
        gDPrintfMirror->Reset();
        gDPrintfMirror->SetEnabled(true);
    }
    ~SlotAndConsoleScope() {
        gDPrintfMirror->SetEnabled(false);
        gDebugging = m_debugging;
        InstallOneSlot(626, "ZBShutDown", 0);
    }
    std::string Console() const { return gDPrintfMirror->Text(); }

private:
    int32_t m_debugging = 0;
};

// A generated VI's data space and bound code, as the loader would leave
// them.
class LoadedVI {
public:
    LoadedVI(char const* fixture, FixVIDesc const& desc)
        : m_name(PStrOf(fixture)), m_vi(NewTestVI(m_name.data())) {
        FixResImage file(WrittenFixture(fixture));
        EXPECT_EQ(file.Error(), mgNoErr);
        int32_t changed = 0;
        EXPECT_EQ(m_map.ReadFromResource(0, file.File(), kFixVersion, nullptr, &changed), mgNoErr);
        MgErr err = 1;
        m_ds = DataSpace::CreateDefault(&err, m_vi.get(), 8, 0, &m_map);
        EXPECT_EQ(err, mgNoErr);
        if (!m_ds)
            return;
        FixBytes const defaults = file.Expanded(FixCode("DFDS"));
        EXPECT_EQ(ReadDataSpaceData(m_ds, int32_t(defaults.size()), defaults.data(), 0), mgNoErr);
        FixBytes const block = file.Expanded(FixCode("VICD"));
        EXPECT_EQ(NewCodeHandleFromBytes(block.data(), int32_t(block.size()), &m_code), mgNoErr);
        m_vi->SetCodeHandle(m_code);
        m_vi->SetPriority(desc.priority);
        m_vi->SetPrefExecSystem(desc.execSystem);
        m_vi->SetDataBlock(m_ds);
        EXPECT_EQ(BindCodeBlock(m_code, reinterpret_cast<DSHeader**>(m_ds)), mgNoErr);
        InitDataSpace(m_ds);
        CodeInitCodePtrsMsg(m_ds, nullptr);
        EXPECT_EQ(InitVICodePtrs(m_ds), mgNoErr);
        FixLayout layout;
        std::unique_ptr<DSTM> built;
        EXPECT_EQ(FixTypeMap(desc, &built, &layout), mgNoErr);
        m_layout = layout;
    }
    ~LoadedVI() {
        if (m_ds) {
            if (H()->occurrence)
                DeallocOccur(H()->occurrence);
            DisposeVIEntry(&H()->viEntry, H()->lockWordOption);
            DisposeExecQ(H()->waitQueue);
            DisposeVICodePtrs(m_ds);
            DataSpace::Free(m_ds);
        }
        m_vi->SetCodeHandle(nullptr);
        m_vi->SetDataBlock(nullptr);
        if (m_code)
            DisposeFakeHandle(m_code);
    }
    LoadedVI(LoadedVI const&) = delete;
    LoadedVI& operator=(LoadedVI const&) = delete;

    DataSpace* DS() const { return m_ds; }
    DSHeader* H() const { return m_ds->Header(); }
    VICodePtrs* Table() const { return static_cast<VICodePtrs*>(H()->codePtrs); }
    int32_t& At(char const* name) const {
        return *reinterpret_cast<int32_t*>(m_ds->Data() + m_layout.Offset(name));
    }
    template <class T>
    T& Word(char const* name) const {
        return *reinterpret_cast<T*>(m_ds->Data() + m_layout.Offset(name));
    }
    uintptr_t Base() const { return H()->codeBase; }

private:
    static std::vector<unsigned char> PStrOf(char const* text) {
        size_t const n = std::strlen(text);
        std::vector<unsigned char> p(n + 1);
        p[0] = uint8_t(n);
        std::memcpy(p.data() + 1, text, n);
        return p;
    }

    std::vector<unsigned char> m_name;
    std::unique_ptr<VirtualInstrument> m_vi;
    DSTM m_map;
    DataSpace* m_ds = nullptr;
    UHandle m_code = nullptr;
    FixLayout m_layout;
};

class FixtureRunTest : public ExecSystemsTest {
protected:
    void SetUp() override {
        ExecSystemsTest::SetUp();
        StartFixGen();
        gRuns.Clear();
    }
    DataServicesScope m_services;
    HookScope m_hooks;
    ReservationHooks m_reservation;
    SlotAndConsoleScope m_slots;
};

std::atomic<int> gRunsEnded{0};
uintptr_t EndOfRun(DSHeader*, QElement*) {
    ++gRunsEnded;
    return 0;
}

}  // namespace

TEST_F(FixtureRunTest, TheBlobFillsTheTableAndYieldsWithItsPlaceKept) {
    ZB_SKIP_WITHOUT_BLOBS();
    LoadedVI sum("sum.vi", SumVI());
    ASSERT_NE(sum.DS(), nullptr);
    FixBlob blob;
    ASSERT_TRUE(FixLoadBlob("SumBlob", &blob));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(sum.Table()->codeEntry), sum.Base() + uintptr_t(blob.codeEntry))
        << "slot 16 from the blob's InitCodePtrs";
    EXPECT_NE(sum.Table()->run, nullptr) << "the normal procedures from slot 461";
    EXPECT_EQ(sum.H()->codeEntry, sum.Base() + uintptr_t(blob.codeEntry));
    EXPECT_EQ(sum.At("n"), 100);

    sum.Table()->run = EndOfRun;
    gRunsEnded = 0;
    uint32_t countdown = 0;
    QElement* const top = &sum.H()->topElement;
    uintptr_t const next = CallCompiledCode(sum.Table()->codeEntry, sum.H(), &countdown, top, gGenCallbacks);
    ASSERT_GE(next, 4096u) << "a continuation";
    EXPECT_EQ(sum.At("sum"), 0);
    EXPECT_EQ(gRunsEnded.load(), 0);
    sum.At("index") = 60;
    sum.At("partial") = 60 * 61 / 2;
    countdown = 1;
    EXPECT_EQ(CallCompiledCode(reinterpret_cast<CompiledCodeProc>(next), sum.H(), &countdown, top, gGenCallbacks),
              0u);
    EXPECT_EQ(sum.At("sum"), 5050) << "continued from the kept place";
    EXPECT_EQ(gRunsEnded.load(), 1);
    EXPECT_EQ(gShutDowns.load(), 1);
    EXPECT_NE(m_slots.Console().find("zbfix sum=5050"), std::string::npos) << m_slots.Console();
}

TEST_F(FixtureRunTest, OnAnExecutionSystemItSumsPrintsAndAsksForTheShutdown) {
    ZB_SKIP_WITHOUT_BLOBS();
    LoadedVI sum("sum.vi", SumVI());
    ASSERT_NE(sum.DS(), nullptr);
    gExecPostZBMessage.store(LogPost);
    ASSERT_EQ(StartExecThreads(sum.H()->execSystem), mgNoErr);
    PrepareTopElement(sum.DS(), sum.H()->priority, true);
    ASSERT_TRUE(WaitFor([&] { return gShutDowns.load() == 1; }));
    ASSERT_TRUE(WaitFor([&] { return gRuns.PostsOf(kExecMsgFinishDataSpace, reinterpret_cast<intptr_t>(sum.DS())); }));
    EXPECT_EQ(sum.At("sum"), 5050);
    EXPECT_NE(m_slots.Console().find("zbfix sum=5050"), std::string::npos) << m_slots.Console();
}

TEST_F(FixtureRunTest, MainGetsFortyTwoFromSubThroughTheFastAndTheSlowEntry) {
    ZB_SKIP_WITHOUT_BLOBS();
    struct Case {
        char const* main;
        char const* sub;
    } const cases[] = {{"main.vi", "sub.vi"}, {"main-slow.vi", "sub-slow.vi"}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.main);
        FixVIDesc sub = SubVI();
        if (std::string(c.sub) != "sub.vi")
            sub.execSystem = 3;
        LoadedVI callee(c.sub, sub);
        LoadedVI caller(c.main, MainVI());
        ASSERT_NE(callee.DS(), nullptr);
        ASSERT_NE(caller.DS(), nullptr);
        caller.Word<SubVICallSite>("call").dataSpace = callee.DS();
        gShutDowns = 0;
        gRuns.Clear();
        gDPrintfMirror->Reset();
        gExecPostZBMessage.store(LogPost);
        ASSERT_EQ(StartExecThreads(caller.H()->execSystem), mgNoErr);
        ASSERT_EQ(StartExecThreads(callee.H()->execSystem), mgNoErr);
        PrepareTopElement(caller.DS(), caller.H()->priority, true);
        ASSERT_TRUE(WaitFor([&] { return gShutDowns.load() == 1; }));
        EXPECT_EQ(callee.At("input"), 21);
        EXPECT_EQ(callee.At("output"), 42);
        EXPECT_EQ(caller.At("result"), 42);
        EXPECT_NE(m_slots.Console().find("zbfix main: sub returned 42"), std::string::npos) << m_slots.Console();
        ASSERT_TRUE(WaitFor(
            [&] { return gRuns.PostsOf(kExecMsgFinishDataSpace, reinterpret_cast<intptr_t>(caller.DS())) == 1; }));
    }
}
