// Parallel data spaces of proxy callers and clones: their chain, shared
// code table, owner word and table-A bits; disposal that unlinks them (and
// a second disposal that finds nothing); a clone's disposal deferred to a
// close operation that holds its link object.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "exec/code/VICodePtrs.h"
#include "exec/dataspace/DataSpace.h"
#include "exec/sched/ExecVIServices.h"
#include "exec/support/DataSpaceTestSupport.h"
#include "linker/linkclass/DSLinkObj.h"
#include "linker/linkclass/ParallelDataSpaces.h"
#include "linker/linkclass/VIPurgeProtection.h"
#include "linker/vihooks/VIDataSpaceInit.h"
#include "linker/vihooks/VILifeHooks.h"
#include "linker/vilife/VILifeFixture.h"
#include "manager/memory/MemoryManager.h"
#include "manager/threads/OccurrenceManager.h"
#include "support/CapturedReports.h"
#include "vi/VIExecServices.h"

namespace ZB_FILE_LOCAL {

constexpr int32_t kTableAEntries = 4;
// Every entry as the Init procedure leaves it: bits 0x18 of its lowest
// byte clear.
constexpr uint32_t kInitialEntry = 0xA5A5A5E7;

// Table A in the data block after the information record, filled by Init.
MgErr TableAInit(DSHeader* h) {
    DataSpace* const ds = DataSpaceOf(h);
    h->tableACount = kTableAEntries;
    h->tableA = &At<uint8_t>(ds, 2);
    for (int32_t i = 0; i < kTableAEntries; ++i)
        static_cast<uint32_t*>(h->tableA)[i] = kInitialEntry;
    return mgNoErr;
}

int s_disposed = 0;
void CountDispose(DSHeader*) {
    ++s_disposed;
}

std::vector<MagicCookie_t> s_refsDestroyed;

class ParallelDSTest : public VILifeTest {
protected:
    void SetUp() override {
        VILifeTest::SetUp();
        ASSERT_EQ(InitOccurrences(), mgNoErr);
        // Data spaces find their VI's type map through the services.
        m_savedServices = GetExecVIServices();
        InstallVIExecServices();
        s_disposed = 0;
        s_refsDestroyed.clear();
        GetVILifeHooks().viRefDestroyMessage.store([](MagicCookie_t ref) { s_refsDestroyed.push_back(ref); });
    }
    void TearDown() override {
        GetVILifeHooks().viRefDestroyMessage.store(nullptr);
        VILifeTest::TearDown();
        GetExecVIServices() = m_savedServices;
        EndOccurrences();
    }

    // A VI of the type with its link object, a type map with room for
    // table A, a main data space with a code table and its 'VIDS' object.
    VirtualInstrument* WithDataSpace(std::string const& name, int16_t type) {
        VirtualInstrument* vi = Linked(name, A(), type);
        vi->SetDSTM(MapOf({{SizedBlock(sizeof(DSInfo)), 0}, {SizedBlock(kTableAEntries * sizeof(uint32_t)), 0}})
                        .release());
        MgErr err = mgNoErr;
        DataSpace* main = DataSpace::CreateDefault(&err, vi, 16, 0, nullptr);
        EXPECT_NE(main, nullptr) << err;
        vi->SetDataBlock(main);
        InitDataSpace(main);
        auto* table = static_cast<VICodePtrs*>(static_cast<void*>(DSNewPClr(sizeof(VICodePtrs))));
        table->init = TableAInit;
        table->dispose = CountDispose;
        main->Header()->codePtrs = table;
        TableAInit(main->Header());
        m_dsObj = NewDSLinkObj(&err, main, vi->Identity());
        EXPECT_EQ(err, mgNoErr);
        return vi;
    }
    // The data-space object first, so that nothing it reaches is gone.
    void Drop(VirtualInstrument* vi) {
        if (m_dsObj)
            m_dsObj->RemoveNoRecurse();
        m_dsObj = nullptr;
        DisposeVI(vi);
    }

    // The data spaces behind the main one, from header offset 16 on.
    static std::vector<DataSpace*> Chain(VirtualInstrument* vi) {
        std::vector<DataSpace*> chain;
        for (void* d = vi->GetDataBlock()->Header()->nextDataSpace; d;
             d = static_cast<DataSpace*>(d)->Header()->nextDataSpace)
            chain.push_back(static_cast<DataSpace*>(d));
        return chain;
    }
    std::vector<DataSpace*> MultiPub() const {
        DataSpaceList const& list = m_dsObj->GetMultiPubList();
        return std::vector<DataSpace*>(list.begin(), list.begin() + list.Size());
    }

    DataServicesScope m_services;
    ExecVIServices m_savedServices;
    DSLinkObj* m_dsObj = nullptr;
    int m_owners[3] = {};
    CapturedReports m_reports;
};

TEST_F(ParallelDSTest, AProxyCallersDataSpacesChainInCreationOrderAndShareTheCodeTable) {
    VirtualInstrument* vi = WithDataSpace("Px", VirtualInstrument::kPxCallerVI);
    DataSpace* main = vi->GetDataBlock();
    DataSpace* first = NewParallelDS(vi, m_dsObj, nullptr, 0, &m_owners[0]);
    DataSpace* second = NewParallelDS(vi, nullptr, nullptr, 0, &m_owners[1]);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(Chain(vi), (std::vector<DataSpace*>{first, second}));
    EXPECT_EQ(MultiPub(), (std::vector<DataSpace*>{first, second}));
    for (DataSpace* ds : {first, second}) {
        DSHeader* h = ds->Header();
        EXPECT_EQ(h->codePtrs, main->Header()->codePtrs);
        EXPECT_EQ(h->vi, vi);
        EXPECT_EQ(h->verifier, kDataSpaceTag);
        EXPECT_EQ(IsDataSpaceOfVI(vi, ds), 1);
    }
    // The owner word is pointer-sized.
    EXPECT_EQ(first->Header()->parallelOwner, &m_owners[0]);
    EXPECT_EQ(second->Header()->parallelOwner, &m_owners[1]);
    DisposeParallelDS(second, m_dsObj);
    DisposeParallelDS(first, nullptr);
    EXPECT_EQ(Chain(vi), std::vector<DataSpace*>{});
    EXPECT_EQ(MultiPub(), std::vector<DataSpace*>{});
    // Never initialised, they ran no Dispose procedure; the shared table
    // stays with the main one.
    EXPECT_EQ(s_disposed, 0);
    EXPECT_NE(main->Header()->codePtrs, nullptr);
    Drop(vi);
}

TEST_F(ParallelDSTest, OnlyBits0x18OfTableAEntriesFromIndexOneAreCopied) {
    VirtualInstrument* vi = WithDataSpace("Px", VirtualInstrument::kPxCallerVI);
    auto* mainA = static_cast<uint32_t*>(vi->GetDataBlock()->Header()->tableA);
    uint32_t const mainEntries[kTableAEntries] = {0x18, 0x11111108, 0x22222210, 0x333333FF};
    std::copy(std::begin(mainEntries), std::end(mainEntries), mainA);
    DataSpace* ds = NewParallelDS(vi, m_dsObj, nullptr, 0, nullptr);
    ASSERT_NE(ds, nullptr);
    ASSERT_EQ(ds->Header()->tableACount, kTableAEntries);
    auto* a = static_cast<uint32_t const*>(ds->Header()->tableA);
    EXPECT_EQ(a[0], kInitialEntry);
    EXPECT_EQ(a[1], 0xA5A5A5EFu);
    EXPECT_EQ(a[2], 0xA5A5A5F7u);
    EXPECT_EQ(a[3], 0xA5A5A5FFu);
    DisposeParallelDS(ds, m_dsObj);
    Drop(vi);
}

TEST_F(ParallelDSTest, DisposingTheMiddleOfThreeUnlinksIt) {
    VirtualInstrument* vi = WithDataSpace("Px", VirtualInstrument::kPxCallerVI);
    DataSpace* ds[3];
    for (int i = 0; i < 3; ++i)
        ASSERT_NE(ds[i] = NewParallelDS(vi, m_dsObj, nullptr, 0, &m_owners[i]), nullptr);
    // Initialised, so that its Dispose procedure runs once.
    ds[1]->Header()->initialized = 1;
    DisposeParallelDS(ds[1], m_dsObj);
    EXPECT_EQ(s_disposed, 1);
    // The walk reads only live data spaces (AddressSanitizer checks it).
    EXPECT_EQ(Chain(vi), (std::vector<DataSpace*>{ds[0], ds[2]}));
    EXPECT_EQ(MultiPub(), (std::vector<DataSpace*>{ds[0], ds[2]}));
    // The next one goes at the end of the chain that is left.
    DataSpace* next = NewParallelDS(vi, m_dsObj, nullptr, 0, nullptr);
    EXPECT_EQ(Chain(vi), (std::vector<DataSpace*>{ds[0], ds[2], next}));
    for (DataSpace* d : {ds[0], ds[2], next})
        DisposeParallelDS(d, m_dsObj);
    EXPECT_EQ(m_reports.count(kDWarnInternal), 0u);
    Drop(vi);
    EXPECT_FALSE(m_reports.contains("Parallel Dataspaces not disposed"));
}

TEST_F(ParallelDSTest, ASecondDisposalIsReportedAndChangesNothing) {
    VirtualInstrument* vi = WithDataSpace("Px", VirtualInstrument::kPxCallerVI);
    DataSpace* kept = NewParallelDS(vi, m_dsObj, nullptr, 0, nullptr);
    DataSpace* gone = NewParallelDS(vi, m_dsObj, nullptr, 0, nullptr);
    DisposeParallelDS(gone, m_dsObj);
    m_reports.clear();
    DisposeParallelDS(gone, m_dsObj);
    ASSERT_EQ(m_reports.count(), 1u);
    EXPECT_EQ(m_reports.last().level, kDPrintf);
    EXPECT_EQ(m_reports.last().text.rfind("--NOT FOUND IN mpl DS = ", 0), 0u) << m_reports.last().text;
    EXPECT_EQ(Chain(vi), std::vector<DataSpace*>{kept});
    EXPECT_EQ(MultiPub(), std::vector<DataSpace*>{kept});
    // Nor does the main data space, which is no parallel one.
    DisposeParallelDS(vi->GetDataBlock(), m_dsObj);
    EXPECT_EQ(m_reports.count(), 2u);
    DisposeParallelDS(kept, m_dsObj);
    Drop(vi);
}

TEST_F(ParallelDSTest, WithoutADataSpaceObjectNothingIsMadeAndDisposalIsFatal) {
    VirtualInstrument* vi = WithDataSpace("Px", VirtualInstrument::kPxCallerVI);
    m_dsObj->RemoveNoRecurse();
    m_dsObj = nullptr;
    EXPECT_EQ(NewParallelDS(vi, nullptr, nullptr, 0, nullptr), nullptr);
    EXPECT_EQ(Chain(vi), std::vector<DataSpace*>{});
    // The reports of level 4 end the program; the test handler returns.
    DisposeParallelDS(vi->GetDataBlock(), nullptr);
    EXPECT_EQ(m_reports.last().level, kDAbort);
    EXPECT_EQ(m_reports.last().text, "DisposeParallelDS: couldn't find LinkObj");
    Drop(vi);
}

TEST_F(ParallelDSTest, AReentrantVIsParallelDataSpaceBelongsToANewProtectedClone) {
    VirtualInstrument* vi = WithDataSpace("R.vi", VirtualInstrument::kStandardVI);
    LinkIdentity cloneId = Ident("R.vi:1", A());
    DataSpace* ds = NewParallelDS(vi, m_dsObj, &cloneId, 1, &m_owners[0]);
    ASSERT_NE(ds, nullptr);
    auto* clone = static_cast<VirtualInstrument*>(ds->Header()->vi);
    ASSERT_NE(clone, vi);
    EXPECT_TRUE(clone->IsClone());
    EXPECT_EQ(clone->CloneSource(), vi);
    EXPECT_EQ(clone->GetCNum(), 1);
    EXPECT_EQ(clone->Identity(), cloneId);
    EXPECT_EQ(clone->GetDataBlock(), ds);
    EXPECT_EQ(clone->GetLinkObj(), nullptr);
    EXPECT_EQ(clone->GetPurgeProtection(), 1);
    EXPECT_EQ(ds->Header()->parallelOwner, &m_owners[0]);
    // A table of its own with the same procedures.
    ASSERT_NE(ds->Header()->codePtrs, nullptr);
    EXPECT_NE(ds->Header()->codePtrs, vi->GetDataBlock()->Header()->codePtrs);
    EXPECT_EQ(static_cast<VICodePtrs*>(ds->Header()->codePtrs)->init, &TableAInit);
    EXPECT_EQ(ds->Header()->tableACount, kTableAEntries);
    EXPECT_EQ(MultiPub(), std::vector<DataSpace*>{ds});
    EXPECT_EQ(Chain(vi), std::vector<DataSpace*>{ds});
    // Without a link object the clone goes at once, with its data space.
    DisposeParallelDS(ds, nullptr);
    EXPECT_EQ(MultiPub(), std::vector<DataSpace*>{});
    EXPECT_EQ(Chain(vi), std::vector<DataSpace*>{});
    EXPECT_EQ(vi->Clones(), nullptr);
    Drop(vi);
}

TEST_F(ParallelDSTest, AClonesDisposalWaitsForTheCloseOperationThatHoldsItsLinkObject) {
    VirtualInstrument* vi = WithDataSpace("R.vi", VirtualInstrument::kStandardVI);
    LinkIdentity cloneId = Ident("R.vi:1", A());
    DataSpace* ds = NewParallelDS(vi, m_dsObj, &cloneId, 1, nullptr);
    ASSERT_NE(ds, nullptr);
    auto* clone = static_cast<VirtualInstrument*>(ds->Header()->vi);
    MgErr err = mgNoErr;
    VILinkObj* cloneObj = NewVILinkObj(&err, nullptr, clone, kVIFileKind, cloneId);
    ASSERT_NE(cloneObj, nullptr);
    clone->SetThisVIRef(reinterpret_cast<void*>(uintptr_t{0x4321}));
    cloneObj->SetCloseOpQueued(1);
    DisposeParallelDS(ds, m_dsObj);
    EXPECT_TRUE(cloneObj->DisposesCloneVI());
    EXPECT_EQ(s_refsDestroyed, std::vector<MagicCookie_t>{0x4321});
    EXPECT_EQ(MultiPub(), std::vector<DataSpace*>{});
    // The clone is still there; the removal of its object disposes it.
    EXPECT_EQ(clone->GetDataBlock(), ds);
    EXPECT_EQ(vi->Clones()->Size(), 1);
    clone->SetThisVIRef(nullptr);
    cloneObj->SetCloseOpQueued(0);
    EXPECT_EQ(cloneObj->RemoveNoRecurse(), mgNoErr);
    EXPECT_EQ(vi->Clones(), nullptr);
    EXPECT_EQ(Chain(vi), std::vector<DataSpace*>{});
    Drop(vi);
}

}  // namespace ZB_FILE_LOCAL
