// Destroying an instance VI takes its entry out of the table of the VI in
// its context that owns it.
#include <gtest/gtest.h>

#include "linker/vilife/VILifeFixture.h"
#include "support/CapturedReports.h"
#include "vi/InstanceVINames.h"

namespace ZB_FILE_LOCAL {

// An instance name of the owner: its "Saved" name and the number.
std::string InstanceName(VirtualInstrument const* owner, int32_t number) {
    unsigned char saved[256] = {};
    MakeSavedVIName(owner, saved, 0);
    unsigned char name[256] = {};
    MakeInstanceVIName(saved, number, name);
    return std::string(reinterpret_cast<char const*>(name + 1), name[0]);
}

class VIInstanceOwnerTest : public VILifeTest {
protected:
    // An instance VI of the owner, held by it.
    VirtualInstrument* Instance(VirtualInstrument* owner, int32_t number, ZBContext* context) {
        VirtualInstrument* vi = Bare(InstanceName(owner, number), context);
        vi->SetVIFlags2(vi->GetVIFlags2() | VirtualInstrument::kInstanceVI);
        EXPECT_EQ(owner->Instances().AddHeld(vi->Identity()), 0);
        return vi;
    }
};

TEST_F(VIInstanceOwnerTest, DestroyingAnInstanceRemovesOnlyItsEntry) {
    VirtualInstrument* owner = Loaded("own.vi", A());
    VirtualInstrument* first = Instance(owner, 5, A());
    VirtualInstrument* second = Instance(owner, 9, A());
    LinkIdentity const secondId = second->Identity();
    ASSERT_EQ(owner->Instances().Count(), 2);
    ASSERT_EQ(FindInstanceOwnerVIFromInstanceIdentity(first->Identity(), 0), owner);

    DisposeVI(first);
    ASSERT_EQ(owner->Instances().Count(), 1);
    EXPECT_EQ(owner->Instances().FindByIdentity(secondId), 0);
    EXPECT_EQ(owner->Instances().NumberAt(0), 9);

    DisposeVI(second);
    EXPECT_EQ(owner->Instances().Count(), 0);
}

TEST_F(VIInstanceOwnerTest, EntriesStayWhenTheVIIsNoInstanceOrLivesElsewhere) {
    VirtualInstrument* owner = Loaded("own.vi", A());
    // Named as an instance but not flagged as one.
    VirtualInstrument* unflagged = Instance(owner, 3, A());
    unflagged->SetVIFlags2(0);
    // An instance of an owner of the same name in the other context.
    VirtualInstrument* elsewhere = Instance(owner, 4, B());
    ASSERT_EQ(owner->Instances().Count(), 2);
    DisposeVI(unflagged);
    DisposeVI(elsewhere);
    EXPECT_EQ(owner->Instances().Count(), 2);
}

TEST_F(VIInstanceOwnerTest, AnInstanceWithoutOwnerGoesQuietly) {
    VirtualInstrument* stranger = Bare("own.vi", B());
    VirtualInstrument* orphan = Bare(InstanceName(stranger, 2), A());
    DisposeVI(stranger);
    orphan->SetVIFlags2(VirtualInstrument::kInstanceVI);
    CapturedReports reports;
    DisposeVI(orphan);
    EXPECT_EQ(reports.count(kDWarnInternal), 0u);
}

}  // namespace ZB_FILE_LOCAL
