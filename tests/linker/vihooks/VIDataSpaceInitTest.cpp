/*
 * Checks what InitDataSpace writes into a data space's header and life record, and what
 * DisposeVIDataSpace and the VI disposals take away again. The fixture makes a data space, sets it
 * as the VI's data block and then initialises it; a further data space of the same VI is
 * initialised without becoming the block. Fake update queues, installed through the VI life hooks,
 * count what is made and disposed, and captured reports show the warnings. Much of the checking
 * concerns sharing: which queue, first block and code-procedure table belong to one data space,
 * and which are borrowed from another in its chain.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "exec/code/VICodePtrs.h"
#include "exec/dataspace/DataSpace.h"
#include "linker/linkclass/DSLinkObj.h"
#include "linker/linkclass/VIDisposal.h"
#include "linker/linkclass/VIPurgeProtection.h"
#include "linker/vihooks/VIDataSpaceInit.h"
#include "linker/vihooks/VILifeHooks.h"
#include "linker/vilife/VILifeFixture.h"
#include "manager/path/PathManager.h"
#include "manager/threads/OccurrenceManager.h"
#include "support/CapturedReports.h"
#include "support/PathTestSupport.h"

namespace ZB_FILE_LOCAL {

// Update queues made and disposed through the hooks: a block holding the
// number of entries asked for.
struct FakeQueues {
    // The hooks are lambdas without captures and have no object to reach, so the record is static.
    // The constructor clears it, which keeps one test's counts out of the next.
    static inline std::vector<int32_t> made;
    static inline int disposed = 0;

    FakeQueues() {
        made.clear();
        disposed = 0;
        GetVILifeHooks().newHeapUpdateQueue.store([](int32_t entries) -> void* {
            made.push_back(entries);
            // The block is allocated as an int32_t and must be deleted as one, which the dispose
            // hook's cast does.
            return new int32_t(entries);
        });
        GetVILifeHooks().disposeHeapUpdateQueue.store([](void* queue) {
            ++disposed;
            delete static_cast<int32_t*>(queue);
        });
    }
    ~FakeQueues() {
        // The fixture's members are destroyed after TearDown, so a queue released during tear-down
        // still finds the dispose hook in place.
        GetVILifeHooks().newHeapUpdateQueue.store(nullptr);
        GetVILifeHooks().disposeHeapUpdateQueue.store(nullptr);
    }
};

class InitDataSpaceTest : public VILifeTest {
protected:
    void SetUp() override {
        VILifeTest::SetUp();
        ASSERT_EQ(InitOccurrences(), mgNoErr);
    }
    void TearDown() override {
        VILifeTest::TearDown();
        // The occurrence manager ends after the base tear-down, the reverse of SetUp, because an
        // initialised data space holds an occurrence in its header.
        EndOccurrences();
    }

    static DataSpace* NewDS(VirtualInstrument* vi) {
        MgErr err = mgNoErr;
        // The data space is made for the VI but is neither its data block nor initialised yet. The
        // size leaves 64 bytes beyond the header.
        DataSpace* ds = DataSpace::CreateDefault(&err, vi, 8, static_cast<int32_t>(sizeof(DSHeader)) + 64, nullptr);
        EXPECT_NE(ds, nullptr);
        return ds;
    }
    // A main data space set up for the VI.
    static DataSpace* MainDS(VirtualInstrument* vi) {
        DataSpace* ds = NewDS(vi);
        // The block is set before initialising. A proxy callee's data space that is initialised
        // while another one is the VI's block is treated as a parallel one and chained behind it.
        vi->SetDataBlock(ds);
        InitDataSpace(ds);
        return ds;
    }
    // A code block whose first word is the code's address.
    static UHandle CodeBlock(uintptr_t address) {
        UHandle h = DSNewHClr(sizeof(uintptr_t));
        *reinterpret_cast<uintptr_t*>(*h) = address;
        return h;
    }

    FakeQueues m_queues;
    CapturedReports m_reports;
};

// The counter starts at 1 in a process of its own, as the test runner runs
// each test.
TEST_F(InitDataSpaceTest, UniqueIdsStartAtOneAndIncrease) {
    // This looks at the next id without using it up: the data space initialised afterwards gets
    // this very number.
    uint32_t const first = NextDataSpaceUniqueID();
    VirtualInstrument* vi = Loaded("A.vi", A());
    DataSpace* ds = MainDS(vi);
    DataSpace* second = NewDS(vi);
    InitDataSpace(second);
    EXPECT_EQ(ds->Header()->uniqueId, first);
    EXPECT_EQ(second->Header()->uniqueId, first + 1);
    // A second data space of a standard VI is no parallel one.
    EXPECT_EQ(ds->Header()->nextDataSpace, nullptr);
    // The second data space is not the VI's data block, so it is disposed by hand.
    DisposeVIDataSpace(vi, second);
    if (first != 1)
        GTEST_SKIP() << "data spaces were initialised before in this process";
}

TEST_F(InitDataSpaceTest, AStandardVIsDataSpaceGetsItsHeaderQueuesAndCodeReference) {
    VirtualInstrument* vi = Loaded("A.vi", A());
    vi->SetVIFlags(0x8000 | 0x40 | 0x1000);
    vi->SetVIFlags2(0x1000000);
    vi->SetVIInstrState(0x20 | 0x8000);
    // Of 0x103 just the 3 arrives in ownPriority; the higher part is dropped.
    vi->SetPriority(0x103);
    // The first word, 0x5000, differs from the block's own address, so the codeBase check can tell
    // which of the two was stored.
    UHandle const code = CodeBlock(0x5000);
    vi->SetCodeHandle(code);
    uint32_t const id = NextDataSpaceUniqueID();
    DataSpace* ds = MainDS(vi);
    DSHeader* h = ds->Header();
    EXPECT_EQ(m_reports.count(kDWarn), 0u);
    EXPECT_EQ(h->verifier, kDataSpaceTag);
    EXPECT_EQ(h->threaded, 1);
    EXPECT_EQ(h->initialized, 0);
    EXPECT_EQ(h->dataSpace, ds);
    EXPECT_EQ(h->topElement.ds, h);
    EXPECT_EQ(h->viEntry.element.ds, h);
    EXPECT_EQ(h->ownPriority, 3);
    EXPECT_EQ(h->codeBase, reinterpret_cast<uintptr_t>(*code)) << "the block's address, not its first word";
    EXPECT_NE(h->occurrence, 0u);
    EXPECT_EQ(h->uniqueId, id);
    // One initialisation uses exactly one id.
    EXPECT_EQ(NextDataSpaceUniqueID(), id + 1);
    ASSERT_NE(h->viEntry.dsRights, nullptr);
    ASSERT_NE(h->viEntry.waiting.queue, nullptr);
    EXPECT_EQ(h->viEntry.waiting.queue->tag, kExecQTag);
    EXPECT_EQ(h->viEntry.waiting.queue->levels, 5);
    ASSERT_NE(h->waitQueue, nullptr);
    EXPECT_EQ(h->waitQueue->levels, 1);
    EXPECT_EQ(h->nextDataSpace, nullptr);
    EXPECT_EQ(vi->GetVIFlags() & 0x10000, 0u);
    DataSpaceLife const& life = ds->Life();
    EXPECT_EQ(m_queues.made, (std::vector<int32_t>{kUpdateQueueEntries}));
    EXPECT_NE(life.updateQueue, nullptr);
    EXPECT_EQ(life.panelFlags, 0x7);
    EXPECT_EQ(life.panelState, 0x3);
    EXPECT_EQ(life.debugByte, 1);
    EXPECT_EQ(life.firstRun, 1);
    EXPECT_EQ(life.hasPanel, 0);
    EXPECT_EQ(IsDataSpaceOfVI(vi, ds), 1);
    DisposeVI(vi);
    EXPECT_EQ(m_queues.disposed, 1);
}

// The header records the path the VI was loaded from, which compiled code
// reads for the VI's own path; a VI without one records none.
TEST_F(InitDataSpaceTest, TheHeaderRecordsTheVIsPath) {
    OwnedPath const path = Owned(fAbsPath, {"c", "vis", "P.vi"});
    VirtualInstrument* vi = Loaded("P.vi", A());
    // The identity with the path must be set before MainDS, because the header takes the path over
    // while the data space is initialised.
    vi->SetIdentity(Ident("P.vi", A(), path.get()));
    DataSpace* ds = MainDS(vi);
    ASSERT_NE(ds->Header()->viPath, nullptr);
    // The header's field is untyped, hence the cast. The paths are compared by content, so the
    // check holds whether the header keeps the same path or a copy.
    EXPECT_TRUE(FPathEqual(static_cast<Path_t**>(ds->Header()->viPath), path.get()));
    VirtualInstrument* pathless = Loaded("Q.vi", A());
    EXPECT_EQ(MainDS(pathless)->Header()->viPath, nullptr);
    DisposeVI(vi);
    DisposeVI(pathless);
}

TEST_F(InitDataSpaceTest, PanelsComeFromTheHeapTheFlagsOrTheProtocol) {
    struct Case {
        bool heap;
        uint32_t flags;
        uint32_t flags3;
        int32_t protocol;
        // Each of the first four rows turns on a single source and expects a panel; the last turns
        // on none and expects 0. A source that stopped counting would therefore fail its own row.
        uint8_t hasPanel;
    } const cases[] = {{true, 0, 0, 0, 1}, {false, 0x40000, 0, 0, 1}, {false, 0, 0x1, 0, 1},
                       {false, 0, 0, 1, 1}, {false, 0, 0, 0, 0}};
    // A static local can be used in the lambda without a capture, so the loop can change the
    // hook's answer for each row.
    static int32_t s_protocol;
    GetVILifeHooks().fppHasPanel.store([](VirtualInstrument*) { return s_protocol; });
    for (Case const& c : cases) {
        SCOPED_TRACE(testing::Message() << c.heap << " " << c.flags << " " << c.flags3 << " " << c.protocol);
        s_protocol = c.protocol;
        VirtualInstrument* vi = Loaded("P.vi", A());
        UHandle heap = c.heap ? DSNewHClr(8) : nullptr;
        vi->SetPanelHeap(heap);
        vi->SetVIFlags(c.flags);
        vi->SetVIFlags3(c.flags3);
        DataSpace* ds = MainDS(vi);
        EXPECT_EQ(ds->Life().hasPanel, c.hasPanel);
        // The header records the heap itself, so it is null in the rows where the panel comes from
        // the flags or the hook.
        EXPECT_EQ(ds->Header()->frontPanel, heap);
        // The heap belongs to the test. It is taken off the VI before the disposal, then freed
        // once below.
        vi->SetPanelHeap(nullptr);
        DisposeVI(vi);
        if (heap)
            DSDisposeHandle(heap);
    }
    GetVILifeHooks().fppHasPanel.store(nullptr);
}

TEST_F(InitDataSpaceTest, ASubroutineVIsDataSpaceHasNoRunQueues) {
    VirtualInstrument* vi = Loaded("Sub.vi", A());
    vi->SetVIFlags(0x20000);
    // With flag 0x20000 the VI entry waits on a lock word that starts at 0, where the standard VI
    // above has a queue of five levels. The rights are made in both cases.
    DSHeader* h = MainDS(vi)->Header();
    EXPECT_EQ(h->waitQueue, nullptr);
    EXPECT_EQ(h->lockWordOption, 1);
    ASSERT_NE(h->viEntry.waiting.lockWord, nullptr);
    EXPECT_EQ(*h->viEntry.waiting.lockWord, 0u);
    EXPECT_NE(h->viEntry.dsRights, nullptr);
    // No queue is missing: the code stays usable.
    EXPECT_EQ(vi->GetVIFlags(), 0x20000u);
}

TEST_F(InitDataSpaceTest, AProxyCalleesParallelDataSpaceSharesTheMainOnesQueue) {
    VirtualInstrument* vi = Loaded("Callee", A(), VirtualInstrument::kPxCalleeVI);
    DataSpace* main = MainDS(vi);
    UHandle first = DSNewHClr(16);
    // A first block marks the main data space as initialised. Without one, initialising the
    // parallel one reports a cloning error, as the next test shows.
    main->Life().firstBlock = first;
    DataSpace* parallel = NewDS(vi);
    InitDataSpace(parallel);
    EXPECT_EQ(m_reports.count(kDWarn), 0u);
    // One queue was made for two data spaces: the parallel one borrows the main one's pointer.
    EXPECT_EQ(m_queues.made.size(), 1u);
    EXPECT_EQ(parallel->Life().updateQueue, main->Life().updateQueue);
    EXPECT_EQ(parallel->Life().firstBlock, first);
    EXPECT_EQ(parallel->Life().hasPanel, 0);
    EXPECT_EQ(parallel->Life().panelFlags, 0);
    EXPECT_EQ(main->Header()->nextDataSpace, parallel);
    EXPECT_EQ(IsDataSpaceOfVI(vi, parallel), 1);
    // Both run the code-procedure table the main one was given.
    main->Header()->codePtrs = DSNewPClr(sizeof(VICodePtrs));
    parallel->Header()->codePtrs = main->Header()->codePtrs;
    // Disposed, it leaves the chain and gives up what it shares.
    DisposeVIDataSpace(vi, parallel);
    EXPECT_EQ(main->Header()->nextDataSpace, nullptr);
    // The shared queue outlives the parallel data space. Its count goes to 1 when the VI, and with
    // it the main data space, is disposed.
    EXPECT_EQ(m_queues.disposed, 0);
    EXPECT_EQ(main->Life().firstBlock, first);
    EXPECT_NE(main->Header()->codePtrs, nullptr);
    // The test frees the block itself, so the main data space must let go of it first, or
    // disposing the VI would meet a freed handle.
    main->Life().firstBlock = nullptr;
    DSDisposeHandle(first);
    DisposeVI(vi);
    EXPECT_EQ(m_queues.disposed, 1);
    EXPECT_EQ(m_reports.count(kDWarn), 2u);  // no type maps
}

TEST_F(InitDataSpaceTest, AParallelDataSpaceOfAnUninitialisedMainIsReported) {
    VirtualInstrument* vi = Loaded("Callee", A(), VirtualInstrument::kPxCalleeVI);
    DataSpace* main = MainDS(vi);
    DataSpace* parallel = NewDS(vi);
    // The main data space has no first block here, which brings the report. The parallel one is
    // chained and shares the queue all the same.
    InitDataSpace(parallel);
    EXPECT_TRUE(m_reports.contains("cloning an uninitialized DataSpace!"));
    // Disposing the VI first reports the data space left behind.
    m_reports.clear();
    // The VI must not keep pointing at a data space that is disposed separately on the next line.
    vi->SetDataBlock(nullptr);
    DisposeVIDataSpace(vi, main);
    EXPECT_TRUE(m_reports.contains("Parallel Dataspaces not disposed"));
    // What it shared went with the main one.
    parallel->Header()->nextDataSpace = nullptr;
    // The main data space has already disposed this queue. Left in place, the pointer would have
    // the queue disposed a second time.
    parallel->Life().updateQueue = nullptr;
    DisposeVIDataSpace(nullptr, parallel);
}

TEST_F(InitDataSpaceTest, ACloneChainsBehindItsSourceAndHasAQueueOfItsOwn) {
    VirtualInstrument* source = Loaded("R.vi", A());
    DataSpace* sourceDS = MainDS(source);
    UHandle first = DSNewHClr(16);
    sourceDS->Life().firstBlock = first;
    VirtualInstrument* clone = Linked("R.vi:1", A());
    clone->SetVIFlags3(VirtualInstrument::kCloneFlag);
    // The flag and the source must be set before InitDataSpace, which finds the chain to join and
    // the first block to share through the source.
    clone->SetCloneSource(source);
    DataSpace* cloneDS = NewDS(clone);
    clone->SetDataBlock(cloneDS);
    InitDataSpace(cloneDS);
    EXPECT_EQ(sourceDS->Header()->nextDataSpace, cloneDS);
    EXPECT_EQ(cloneDS->Life().firstBlock, first);
    // Unlike a proxy callee's parallel data space, a clone's gets its own queue: one for the
    // source, one for the clone. So disposing the clone's data space does dispose a queue.
    EXPECT_EQ(m_queues.made.size(), 2u);
    EXPECT_NE(cloneDS->Life().updateQueue, sourceDS->Life().updateQueue);
    EXPECT_EQ(IsDataSpaceOfVI(source, cloneDS), 1);
    EXPECT_GT(cloneDS->Header()->uniqueId, sourceDS->Header()->uniqueId);
    // The clone's data space leaves the source's chain; its own queue goes.
    DisposeVIDataSpace(clone, cloneDS);
    clone->SetDataBlock(nullptr);
    EXPECT_EQ(sourceDS->Header()->nextDataSpace, nullptr);
    EXPECT_EQ(m_queues.disposed, 1);
    EXPECT_EQ(sourceDS->Life().firstBlock, first);
    // The clone becomes a plain VI again before it is disposed, with its data block already
    // cleared.
    clone->SetVIFlags3(0);
    clone->SetClones(nullptr);
    DisposeVI(clone);
}

TEST_F(InitDataSpaceTest, AnOrphanDataSpaceIsReported) {
    InitDataSpace(nullptr);
    DataSpace* ds = NewDS(nullptr);
    InitDataSpace(ds);
    // One warning is for the null data space and one for the data space without a VI. The second
    // is left unwritten, so its verifier is still 0, and it is freed directly.
    EXPECT_EQ(m_reports.count(kDWarn), 2u);
    EXPECT_TRUE(m_reports.contains("InitDataSpace: no ds/vi!"));
    EXPECT_EQ(ds->Header()->verifier, 0u);
    DataSpace::Free(ds);
}

TEST_F(InitDataSpaceTest, DisposingARunningVIReportsWithoutStopping) {
    VirtualInstrument* vi = Loaded("Run.vi", A());
    MainDS(vi);
    vi->SetExecState(6);
    for (int i = 0; i < 2; ++i)
        SetPurgeability(vi, 0);
    // Reports from the set-up are dropped, so the message checked below must come from the
    // disposal.
    m_reports.clear();
    DisposeVIAndLinkObj(vi, 1);
    EXPECT_TRUE(m_reports.contains("Disposing VI without calling Reset on it!"));
    EXPECT_EQ(m_reports.count(kDAbort), 0u);
    EXPECT_EQ(TestSetCount(A()), 0);
    EXPECT_EQ(FindVILinkObj(Ident("Run.vi", A())), nullptr);
    EXPECT_EQ(m_queues.disposed, 1);
}

// A disposed VI takes its data space's link object along, so nothing in
// the graph still names the freed data space.
TEST_F(InitDataSpaceTest, DisposingAVIRemovesItsDataSpaceLinkObject) {
    VirtualInstrument* vi = Loaded("DS.vi", A());
    MgErr err = mgNoErr;
    // The link object is filed under the VI's identity, so the same name and context find it, and
    // later show that it has gone.
    ASSERT_NE(NewDSLinkObj(&err, MainDS(vi), vi->Identity()), nullptr);
    DisposeVIAndLinkObj(vi, 1);
    EXPECT_EQ(FindDSLinkObjByIdentity(Ident("DS.vi", A())), nullptr);
    EXPECT_EQ(FindVILinkObj(Ident("DS.vi", A())), nullptr);
    EXPECT_EQ(m_reports.count(kDAbort), 0u);
}

}  // namespace ZB_FILE_LOCAL
