// A data-space link object patches its references into every data space it
// publishes: its own and each parallel one added later, and unpatches them
// from a parallel one that goes.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "exec/dataspace/DataSpace.h"
#include "exec/sched/ExecVIServices.h"
#include "exec/support/DataSpaceTestSupport.h"
#include "linker/linkclass/DSLinkObj.h"
#include "linker/linkclass/DataSpaceLinkRef.h"
#include "linker/vilife/VILifeFixture.h"
#include "support/CapturedReports.h"
#include "vi/VIExecServices.h"

namespace ZB_FILE_LOCAL {

// Writes the refee's address into the refer's current data space at each
// offset, and 0 back.
class WordRef : public DataSpaceLinkRef {
public:
    WordRef(LinkIdentity const& refee, DSLinkObj* refer, GenericList<int32_t> const& offsets)
        : DataSpaceLinkRef(refee, refer, offsets) {}

    uint32_t GetType() const override { return FourCharCode("DSTW"); }
    LinkObj* GetRefee() const override { return m_refee; }
    LinkRefSaveInfo* CreateSaveInfo(MgErr*, uint32_t) const override { return nullptr; }
    MgErr RefeeChanged() override { return mgNoErr; }
    MgErr LoadRefeeInternal(LoadState*) override { return mgNoErr; }
    MgErr PatchCore(LinkObj* refee) override {
        // Stored before the base class and RepatchOffsets run, so that GetRefee already answers
        // with the new refee while the offsets are being patched.
        m_refee = refee;
        LinkRef::PatchCore(refee);
        return RepatchOffsets();
    }
    MgErr PatchOffset(LinkObj* refee, int32_t offset) override {
        Write(offset, reinterpret_cast<uintptr_t>(refee));
        return mgNoErr;
    }
    MgErr UnPatchOffset(int32_t offset) override {
        // Counts offsets and not data spaces: a reference with two offsets adds 2 for each data
        // space it is unpatched from.
        ++unpatches;
        Write(offset, 0);
        return mgNoErr;
    }

    int unpatches = 0;

private:
    void Write(int32_t offset, uintptr_t value) {
        // The data space is asked for again on each write and never kept. That is how the same
        // reference reaches a parallel data space, namely while the refer has it as its current
        // one.
        DataSpace* ds = static_cast<DSLinkObj*>(GetRefer())->GetDataSpace();
        // Copying bytes puts no alignment demand on the offset.
        std::memcpy(ds->Data() + offset, &value, sizeof value);
    }

    LinkObj* m_refee = nullptr;
};

class MultiPubTest : public VILifeTest {
protected:
    void SetUp() override {
        VILifeTest::SetUp();
        // Taken before InstallVIExecServices changes the global table; TearDown puts it back last,
        // after the base class has finished.
        m_savedServices = GetExecVIServices();
        InstallVIExecServices();
        m_vi = Linked("Pub.vi", A());
        // A block of two pointers gives each data space two neighbouring words to patch. The map
        // is set before the first data space is made for the VI.
        m_vi->SetDSTM(MapOf({{SizedBlock(2 * sizeof(void*)), 0}}).release());
        m_main = NewDS();
        m_vi->SetDataBlock(m_main);
        MgErr err = mgNoErr;
        m_obj = NewDSLinkObj(&err, m_main, m_vi->Identity());
        ASSERT_NE(m_obj, nullptr);
        // The offset comes from the type map entry, so it holds for both pointer widths; the
        // second word follows 4 or 8 bytes later.
        m_first = static_cast<int32_t>(m_main->TypeMap()->GetEntry(1).GetDataOffset());
        m_second = m_first + static_cast<int32_t>(sizeof(void*));
    }
    void TearDown() override {
        // The link object goes first, while the data spaces its references point into still exist.
        // Only then are the parallel ones freed.
        m_obj->RemoveNoRecurse();
        for (DataSpace* ds : m_parallel)
            DataSpace::Free(ds);
        VILifeTest::TearDown();
        GetExecVIServices() = m_savedServices;
    }

    DataSpace* NewDS() {
        MgErr err = mgNoErr;
        DataSpace* ds = DataSpace::CreateDefault(&err, m_vi, 16, 0, nullptr);
        EXPECT_NE(ds, nullptr) << err;
        return ds;
    }
    DataSpace* Parallel() {
        // Remembered here so that TearDown frees it, whether or not the test removed it from the
        // publisher list.
        m_parallel.push_back(NewDS());
        return m_parallel.back();
    }
    // A completed reference of the data space at both offsets.
    WordRef* RefTo(LinkIdentity const& refee) {
        GenericList<int32_t> offsets;
        offsets.Insert(m_first, GenericList<int32_t>::kEnd);
        offsets.Insert(m_second, GenericList<int32_t>::kEnd);
        auto* ref = new WordRef(refee, m_obj, offsets);
        // Creation is completed with the reference already holding its offsets, so a refee that
        // exists is patched into the data space at this point.
        EXPECT_EQ(LinkRef::CompleteCreation(ref, nullptr, 0), mgNoErr);
        return ref;
    }
    static uintptr_t Word(DataSpace* ds, int32_t offset) {
        uintptr_t value = 0;
        std::memcpy(&value, ds->Data() + offset, sizeof value);
        return value;
    }

    DataServicesScope m_services;
    ExecVIServices m_savedServices;
    VirtualInstrument* m_vi = nullptr;
    DataSpace* m_main = nullptr;
    DSLinkObj* m_obj = nullptr;
    std::vector<DataSpace*> m_parallel;
    int32_t m_first = 0;
    int32_t m_second = 0;
};

TEST_F(MultiPubTest, AddingAPublisherPatchesItAndRemovingItUnpatchesOnlyIt) {
    TestLinkObj* callee = Make("Callee", A(), kLinkObjExtFunc);
    WordRef* ref = RefTo(callee->Identity());
    // No object has this identity, so the reference stays without a refee and shows what adding
    // and removing do to an unresolved one.
    WordRef* waiting = RefTo(Ident("Missing", A()));
    auto const address = reinterpret_cast<uintptr_t>(callee);
    ASSERT_EQ(ref->GetRefee(), callee);
    EXPECT_EQ(Word(m_main, m_first), address);

    DataSpace* p = Parallel();
    // Making a parallel data space patches nothing; the words are filled only once it is added as
    // a publisher.
    EXPECT_EQ(Word(p, m_first), 0u);
    EXPECT_EQ(m_obj->AddMultiPubDS(p), mgNoErr);
    EXPECT_EQ(Word(p, m_first), address);
    EXPECT_EQ(Word(p, m_second), address);
    // Patching works through the refer's current data space, so the main one must be current again
    // afterwards.
    EXPECT_EQ(m_obj->GetDataSpace(), m_main);
    EXPECT_EQ(m_obj->GetMultiPubList().Size(), 1);

    DataSpace* q = Parallel();
    EXPECT_EQ(m_obj->AddMultiPubDS(q), mgNoErr);
    EXPECT_EQ(Word(q, m_second), address);

    // Both words of p go back to 0, while q and the main data space keep the address. That makes
    // two unpatched offsets for the reference with a refee.
    EXPECT_EQ(m_obj->RemoveMultiPubDS(p), mgNoErr);
    EXPECT_EQ(Word(p, m_first), 0u);
    EXPECT_EQ(Word(p, m_second), 0u);
    EXPECT_EQ(Word(q, m_first), address);
    EXPECT_EQ(Word(m_main, m_first), address);
    EXPECT_EQ(m_obj->GetDataSpace(), m_main);
    // A reference without a refee has nothing to unpatch.
    EXPECT_EQ(ref->unpatches, 2);
    EXPECT_EQ(waiting->unpatches, 0);
    EXPECT_EQ(m_obj->GetMultiPubList().Size(), 1);
    // With p gone, q has moved up to the first place in the list.
    EXPECT_EQ(m_obj->GetMultiPubList()[0], q);
    callee->RemoveNoRecurse();
}

TEST_F(MultiPubTest, RemovingAPublisherNotInTheListReportsAndAnswers1) {
    Make("Callee", A(), kLinkObjExtFunc);
    WordRef* ref = RefTo(Ident("Callee", A()));
    DataSpace* p = Parallel();
    CapturedReports reports;
    // p was never added. The answer is 1 with one report, and no reference is unpatched.
    EXPECT_EQ(m_obj->RemoveMultiPubDS(p), 1);
    EXPECT_EQ(reports.count(), 1u);
    EXPECT_TRUE(reports.contains("?? DS MultiPub NOT DELETED ERR "));
    EXPECT_EQ(reports.last().level, kDPrintf);
    EXPECT_EQ(ref->unpatches, 0);
    EXPECT_EQ(m_obj->GetDataSpace(), m_main);
    // Twice in, once out: a second removal finds it gone.
    EXPECT_EQ(m_obj->AddMultiPubDS(p), mgNoErr);
    EXPECT_EQ(m_obj->RemoveMultiPubDS(p), mgNoErr);
    // The list no longer holds p after the first removal, so this call takes the same path as the
    // one above and adds the second report.
    EXPECT_EQ(m_obj->RemoveMultiPubDS(p), 1);
    EXPECT_EQ(reports.count(), 2u);
}

TEST_F(MultiPubTest, SettingTheDataSpaceFollowsTheOwnersInstanceName) {
    EXPECT_FALSE(m_obj->IsInstanceVI());
    m_obj->SetDataSpace(nullptr);
    EXPECT_FALSE(m_obj->IsInstanceVI());
    // The VI is reached through the data space: without one there is none, and setting m_main
    // again brings it back.
    EXPECT_EQ(m_obj->GetVI(), nullptr);
    m_obj->SetDataSpace(m_main);
    EXPECT_EQ(m_obj->GetVI(), m_vi);
}

}  // namespace ZB_FILE_LOCAL
