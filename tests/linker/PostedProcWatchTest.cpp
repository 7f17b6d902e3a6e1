// The linker's watcher for posted procedures: it follows the link object
// of a data space's VI, sees whether the VI still owns the data space, and
// reads as gone once the VI is closed.
#include <gtest/gtest.h>

#include "exec/dataspace/DataSpace.h"
#include "exec/sync/PostedProcHooks.h"
#include "linker/PostedProcWatch.h"
#include "linker/vilife/VILifeFixture.h"
#include "support/CapturedReports.h"

namespace ZB_FILE_LOCAL {

// Exercises five global hooks of the exec layer once InstallPostedProcWatch has filled them in. A
// test loads a VI, gives it a data space as its data block, starts a watcher on that data space
// and then asks whether the watched VI still owns it. The answer has to follow the VI's present
// state, so it turns false once DisposeVI has run. Because the hooks are process-wide, the fixture
// saves them before each test and puts them back afterwards. A watcher that was started is ended
// with ExecEndWatch before its stack variable goes away.
class PostedProcWatchTest : public VILifeTest {
protected:
    void SetUp() override {
        VILifeTest::SetUp();
        // Read before InstallPostedProcWatch runs, because TearDown restores exactly what stood
        // here. The values must follow the member order of Saved.
        m_saved = {gExecWatchDataSpaceVI.load(), gExecWatchedVIOwns.load(), gExecEndWatch.load(),
                   gExecFindVIByName.load(), gExecVIFlags5.load()};
        InstallPostedProcWatch();
    }
    void TearDown() override {
        gExecWatchDataSpaceVI.store(m_saved.watch);
        gExecWatchedVIOwns.store(m_saved.owns);
        gExecEndWatch.store(m_saved.end);
        gExecFindVIByName.store(m_saved.find);
        gExecVIFlags5.store(m_saved.flags5);
        VILifeTest::TearDown();
    }
    // A new data space, made the VI's own.
    static DataSpace* OwnDataSpace(VirtualInstrument* vi) {
        DataSpace* const ds = NewDataSpace(vi);
        vi->SetDataBlock(ds);
        return ds;
    }
    static DataSpace* NewDataSpace(VirtualInstrument* vi) {
        MgErr err = mgNoErr;
        // The size asked for is the header plus 64 bytes, so the block has room beyond its
        // DSHeader.
        DataSpace* const ds =
            DataSpace::CreateDefault(&err, vi, 8, static_cast<int32_t>(sizeof(DSHeader)) + 64, nullptr);
        EXPECT_EQ(err, mgNoErr);
        return ds;
    }

    struct Saved {
        bool (*watch)(PostedProcWatcher*, DataSpace*);
        bool (*owns)(PostedProcWatcher const*, DataSpace*);
        void (*end)(PostedProcWatcher*);
        VirtualInstrument* (*find)(unsigned char const*);
        uint32_t (*flags5)(VirtualInstrument const*);
    } m_saved{};
    CapturedReports m_reports;
};

TEST_F(PostedProcWatchTest, AWatcherSeesItsVIOwnTheDataSpaceUntilTheVIIsClosed) {
    VirtualInstrument* const vi = Loaded("W.vi", A());
    DataSpace* const ds = OwnDataSpace(vi);
    ASSERT_NE(ds, nullptr);
    PostedProcWatcher w{};
    ASSERT_TRUE(ExecWatchDataSpaceVI(&w, ds));
    EXPECT_TRUE(ExecWatchedVIOwns(&w, ds));

    // Made for the same VI but never set as its data block, which shows that ownership depends on
    // the block and not on the VI it was created for.
    DataSpace* const stranger = NewDataSpace(vi);
    ASSERT_NE(stranger, nullptr);
    EXPECT_FALSE(ExecWatchedVIOwns(&w, stranger));
    // No VI took this one over, so the test frees it itself.
    DataSpace::Free(stranger);

    DisposeVI(vi);
    EXPECT_FALSE(ExecWatchedVIOwns(&w, ds));
    ExecEndWatch(&w);
}

TEST_F(PostedProcWatchTest, AWatcherThatEndsLeavesTheObjectsChain) {
    VirtualInstrument* const vi = Loaded("E.vi", A());
    DataSpace* const ds = OwnDataSpace(vi);
    ASSERT_NE(ds, nullptr);
    PostedProcWatcher first{}, second{};
    ASSERT_TRUE(ExecWatchDataSpaceVI(&first, ds));
    ASSERT_TRUE(ExecWatchDataSpaceVI(&second, ds));
    // The watcher started first ends first, while the second is still on the same object; the
    // second must go on answering correctly.
    ExecEndWatch(&first);
    EXPECT_TRUE(ExecWatchedVIOwns(&second, ds));
    DisposeVI(vi);
    EXPECT_FALSE(ExecWatchedVIOwns(&second, ds));
    ExecEndWatch(&second);
}

TEST_F(PostedProcWatchTest, AVIWithoutLinkObjectGivesNoWatcher) {
    VirtualInstrument* const vi = Bare("B.vi", A());
    DataSpace* const ds = OwnDataSpace(vi);
    ASSERT_NE(ds, nullptr);
    PostedProcWatcher w{};
    EXPECT_FALSE(ExecWatchDataSpaceVI(&w, ds));
    vi->SetVIFlags5(0x80);
    EXPECT_EQ(ExecVIFlags5(vi), 0x80u);
    AddToTestSet(vi);
}

}  // namespace ZB_FILE_LOCAL
