// The VIs that hold a static VI reference to a busy VI wait while it runs,
// when their reference is marked for it.
#include "editor/vistate/VICallerBlocking.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "editor/vistate/VIExecStates.h"
#include "editor/vistate/VIStateNotices.h"
#include "linker/refs/VIRefFixture.h"

namespace ZB_FILE_LOCAL {

using namespace vistate;

std::vector<std::string> gFlagNotices;

void RecordFlags(VINotice notice, VirtualInstrument*, intptr_t set, intptr_t mask) {
    if (notice == VINotice::kRTSendSetOrClearVIFlags)
        gFlagNotices.push_back(std::to_string(set) + "," + std::to_string(mask));
}

class VICallerBlockingTest : public VIRefTest {
protected:
    void SetUp() override {
        VIRefTest::SetUp();
        gFlagNotices.clear();
        SetVINoticeRecorder(RecordFlags);
    }
    void TearDown() override {
        SetVINoticeRecorder(nullptr);
        VIRefTest::TearDown();
    }
    // A static reference of the referrer to the refee.
    VIToStaticVILinkRef* StaticRef(VirtualInstrument* referrer, VirtualInstrument* refee, uint32_t flags) {
        MgErr err = mgNoErr;
        VIToStaticVILinkRef* const ref =
            FindOrAddVIToStaticVILinkRef(&err, refee->Identity(), referrer->GetLinkObj(), Int32TD(), flags);
        EXPECT_EQ(err, mgNoErr);
        EXPECT_EQ(ref ? ref->GetRefee() : nullptr, refee->GetLinkObj());
        return ref;
    }
    static bool Blocked(VirtualInstrument* vi) { return (vi->GetVIFlags() & kVIBlockedByCallee) != 0; }
};

TEST_F(VICallerBlockingTest, OnlyReferrersWhoseStaticReferenceIsMarkedWaitForTheBusyVI) {
    VirtualInstrument* const busy = Loaded("Busy.vi", A());
    VirtualInstrument* const marked = Loaded("Marked.vi", A());
    VirtualInstrument* const plain = Loaded("Plain.vi", A());
    busy->SetConPaneTD(Int32TD());
    StaticRef(marked, busy, kStaticVIRefTyped);
    StaticRef(plain, busy, 0);

    busy->SetExecState(2);
    VIBlockCallers(busy);
    EXPECT_TRUE(Blocked(marked));
    EXPECT_FALSE(Blocked(plain));
    EXPECT_EQ(gFlagNotices, (std::vector<std::string>{"1,16"}));
    EXPECT_FALSE(VIStaticRefeesIdle(marked));
    EXPECT_TRUE(VIStaticRefeesIdle(plain)) << "an unmarked reference does not count";

    // Still running: the referrer keeps waiting.
    VIUnblockCallers(busy);
    EXPECT_TRUE(Blocked(marked));

    busy->SetExecState(1);
    VIUnblockCallers(busy);
    EXPECT_FALSE(Blocked(marked));
    EXPECT_FALSE(Blocked(plain));
    EXPECT_EQ(gFlagNotices, (std::vector<std::string>{"1,16", "0,16"}));
}

// A referrer that also calls the busy VI as a subVI waits once and goes on
// only when both ways are idle.
TEST_F(VICallerBlockingTest, AReferrerThatAlsoCallsTheVIIsBlockedOnce) {
    VirtualInstrument* const busy = Loaded("Busy.vi", A());
    VirtualInstrument* const both = Loaded("Both.vi", A());
    busy->SetConPaneTD(Int32TD());
    StaticRef(both, busy, kStaticVIRefTyped);
    Calls(both, busy);
    busy->SetExecState(2);
    VIBlockCallers(busy);
    EXPECT_TRUE(Blocked(both));
    EXPECT_EQ(gFlagNotices.size(), 1u);
    busy->SetExecState(1);
    VIUnblockCallers(busy);
    EXPECT_FALSE(Blocked(both));
    both->RemoveCallee(busy);
    busy->RemoveCaller(both);
}

// Without a link object there is nobody to find.
TEST_F(VICallerBlockingTest, AVIWithoutALinkObjectHasNoStaticReferrers) {
    VirtualInstrument* const bare = Bare("Bare.vi", A());
    VIForStaticReferrers(bare, 0);
    EXPECT_TRUE(VIStaticRefeesIdle(bare));
    EXPECT_TRUE(gFlagNotices.empty());
    DisposeVI(bare);
}

}  // namespace ZB_FILE_LOCAL
