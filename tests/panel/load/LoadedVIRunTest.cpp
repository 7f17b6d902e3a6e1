// main.vi with its subVI loaded by the loader alone, then run on the
// execution systems: its call site holds sub's data space, so it gets 42
// back through the fast entry and, with sub on another system, through the
// slow one.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>

#include "exec/ExecGenCallbacks.h"
#include "exec/kernel/ExecSystems.h"
#include "exec/kernel/ExecThreads.h"
#include "exec/kernel/VIGoRights.h"
#include "exec/sched/ExecMessages.h"
#include "exec/sched/ExecPosting.h"
#include "exec/sched/ExecVIServices.h"
#include "exec/support/ExecTestSupport.h"
#include "exec/support/ReservationTestSupport.h"
#include "fixtures/TestVIs.h"
#include "manager/app/GenCallbackSlots.h"
#include "manager/diag/ReportHandler.h"
#include "linker/vihooks/VITestSet.h"
#include "panel/load/VILoadFixture.h"
#include "support/SlotExpectations.h"
#include "support/TestThreads.h"

namespace ZB_FILE_LOCAL {

using namespace viload;

// Loads a main VI with its subVI, starts the threads of the execution systems both use, queues
// main's data space and reads the results out of the data blocks once the run has ended. SetUp
// replaces process-wide hooks, among them the shutdown callback, the message poster and the debug
// print mirror, and TearDown undoes this after execution has finished. The counter here is raised
// from the running code and polled by the test, so it is atomic.
std::atomic<int> gShutDowns{0};
void CountShutDown(DataSpace*) {
    ++gShutDowns;
}

class LoadedVIRunTest : public VILoadTest {
protected:
    void SetUp() override {
        VILoadTest::SetUp();
        InstallBaseLayerHooks();
        ASSERT_EQ(InitOccurrences(), mgNoErr);
        SetCfgTokenKeyProc(TestTokenKeys);
        ASSERT_EQ(InitExec(), mgNoErr);
        InstallVIExecServices();
        ASSERT_EQ(InstallExecGenCallbacks(), mgNoErr);
        // Installed after the regular callbacks, so the counting function is what the slot holds
        // when a VI shuts down.
        ASSERT_EQ(InstallOneSlot(626, "ZBShutDown", reinterpret_cast<uintptr_t>(&CountShutDown)), mgNoErr);
        ASSERT_EQ(DbgInfoInit(), mgNoErr);
        m_debugging = gDebugging.load();
        gDebugging = 1;
        gDPrintfMirror->Reset();
        gDPrintfMirror->SetEnabled(true);
        // The old poster is saved before LogPost takes its place; the run log that LogPost fills
        // is what the test later searches for the finish message.
        m_savedPost = gExecPostZBMessage.load();
        gExecPostZBMessage.store(reservation_test::LogPost);
        reservation_test::gRuns.Clear();
        gShutDowns = 0;
    }
    void TearDown() override {
        // Execution ends first, while the logging poster and the counting callback are still in
        // place for whatever is winding down.
        FinishExec();
        gExecPostZBMessage.store(m_savedPost);
        gDPrintfMirror->SetEnabled(false);
        gDebugging = m_debugging;
        InstallOneSlot(626, "ZBShutDown", 0);
        SetCfgTokenKeyProc(nullptr);
        VILoadTest::TearDown();
    }

    int32_t m_debugging = 0;
    ExecPostZBMessageFn m_savedPost = nullptr;
};

// Rebuilds the layout from the VI's description just to get the field's offset, then returns a
// reference into the live data block. The field must be a 32-bit integer, and the reference is
// good only as long as the data block is.
int32_t& Datum(VirtualInstrument* vi, FixVIDesc const& desc, char const* name) {
    FixLayout layout;
    std::unique_ptr<DSTM> built;
    EXPECT_EQ(FixTypeMap(desc, &built, &layout), mgNoErr);
    return *reinterpret_cast<int32_t*>(vi->GetDataBlock()->Data() + layout.Offset(name));
}

TEST_F(LoadedVIRunTest, MainGetsFortyTwoFromTheSubVIItLoadedThroughTheFastAndTheSlowEntry) {
#ifndef ZB_LOAD_BLOBS_BUILT
    GTEST_SKIP() << "no compiled code on this build";
#endif
    struct Case {
        char const* main;
        char const* sub;
    } const cases[] = {{"main.vi", "sub.vi"}, {"main-slow.vi", "sub-slow.vi"}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.main);
        // The subVI's file has to be in place before main is loaded, as main's load is what brings
        // it in.
        Place(c.sub);
        CapturedReports reports;
        Result const r = Load(c.main);
        ASSERT_NE(r.vi, nullptr) << r.err;
        VirtualInstrument* const sub = KeepSubVI(c.sub);
        ASSERT_NE(sub, nullptr);
        DataSpace* const ds = r.vi->GetDataBlock();
        ASSERT_NE(ds, nullptr);
        // Both systems need threads: in the slow case sub runs on a system of its own, and without
        // threads there main would wait for it.
        ASSERT_EQ(StartExecThreads(ds->Header()->execSystem), mgNoErr);
        ASSERT_EQ(StartExecThreads(sub->GetDataBlock()->Header()->execSystem), mgNoErr);
        // The first pass leaves the count at 1 and its text in the mirror. Without these resets
        // the second pass would stop waiting at once and could match the old output.
        gShutDowns = 0;
        gDPrintfMirror->Reset();
        PrepareTopElement(ds, ds->Header()->priority, true);
        // The data is read only after the shutdown, when the run no longer writes it.
        ASSERT_TRUE(WaitFor([] { return gShutDowns.load() == 1; }));
        EXPECT_EQ(Datum(sub, SubVI(), "output"), 42);
        EXPECT_EQ(Datum(r.vi, MainVI(), "result"), 42);
        EXPECT_NE(gDPrintfMirror->Text().find("zbfix main: sub returned 42"), std::string::npos)
            << gDPrintfMirror->Text();
        // The finish message may be posted after the shutdown is counted, so it gets its own wait.
        // The log is not cleared between passes; posts are told apart by the data space pointer.
        ASSERT_TRUE(WaitFor([&] {
            return reservation_test::gRuns.PostsOf(kExecMsgFinishDataSpace, reinterpret_cast<intptr_t>(ds)) == 1;
        }));
    }
}

}  // namespace ZB_FILE_LOCAL
