// The close operation on VI link objects: the VI step that stops running
// VIs, the VIs that will not stop and the object it protects.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "exec/sched/ExecVIServices.h"
#include "exec/sched/VIExecState.h"
#include "linker/linkobj/CloseOperation.h"
#include "linker/vilife/VILifeFixture.h"
#include "support/CapturedReports.h"
#include "vi/VIExecServices.h"

namespace ZB_FILE_LOCAL {

using CloseOp = LinkObj::CloseOperation;

constexpr uint32_t kRunning = 2;
constexpr uint32_t kIdle = 1;

// A VI link object of a fixed priority, so that the queue's order is known.
class RankedVILinkObj : public VILinkObj {
public:
    RankedVILinkObj(VirtualInstrument* vi, uint8_t priority)
        : VILinkObj(kVIFileKind, vi, vi->Identity()), m_priority(priority) {}
    uint8_t QueuePriority() const override { return m_priority; }

private:
    uint8_t m_priority;
};

class CloseOperationVITest : public VILifeTest {
protected:
    // The VI's execution state is read through the services.
    void SetUp() override {
        VILifeTest::SetUp();
        m_savedServices = GetExecVIServices();
        InstallVIExecServices();
    }
    void TearDown() override {
        for (VirtualInstrument* vi : m_running)
            SetVINeedsState(vi, kIdle);
        RetryHeldBackCloses();
        VILifeTest::TearDown();
        GetExecVIServices() = m_savedServices;
    }

    // A VI that runs and that nothing can stop (it has no data space to
    // reset), with a link object of the priority.
    VirtualInstrument* Running(std::string const& name, uint8_t priority) {
        VirtualInstrument* vi = Bare(name, A());
        auto* obj = new RankedVILinkObj(vi, priority);
        EXPECT_EQ(LinkObj::CompleteCreation(obj, nullptr), mgNoErr);
        SetVINeedsState(vi, kRunning);
        m_running.push_back(vi);
        return vi;
    }
    bool Alive(std::string const& name) const { return FindVILinkObj(Ident(name, A())) != nullptr; }
    // The names in the "WON'T DIE" reports, in order.
    static std::vector<std::string> Survivors(CapturedReports const& reports) {
        std::vector<std::string> names;
        for (CapturedReport const& r : reports.all()) {
            if (r.text.rfind("THE VI ", 0) != 0)
                continue;
            EXPECT_EQ(r.level, kDPrintf);
            EXPECT_NE(r.text.find(" WON'T DIE!!!"), std::string::npos);
            for (char const* name : {"A.vi", "B.vi", "C.vi", "D.vi", "E.vi"})
                if (r.text.find(name) != std::string::npos)
                    names.push_back(name);
        }
        return names;
    }

    std::vector<VirtualInstrument*> m_running;
    ExecVIServices m_savedServices;
};

TEST_F(CloseOperationVITest, VIsThatWillNotStopAreForcedInTurnAndKept) {
    // Highest priority first: A to E leave the queue in this order.
    std::vector<std::string> const names = {"A.vi", "B.vi", "C.vi", "D.vi", "E.vi"};
    VirtualInstrument* vis[5];
    for (int i = 0; i < 5; ++i)
        vis[i] = Running(names[i], static_cast<uint8_t>(200 - 10 * i));
    // What A holds stays with it.
    TestLinkObj* held = Make("HeldByA.lib", A(), kLinkObjLibrary);
    Link(vis[0]->GetLinkObj(), held);

    CapturedReports reports;
    ASSERT_EQ(LinkObj::StartCloseOp(1, 0, 0), mgNoErr);
    for (VirtualInstrument* vi : vis)
        vi->GetLinkObj()->Purge(0, 0);
    LinkObj::FinishCloseOp(0);
    EXPECT_EQ(Survivors(reports), (std::vector<std::string>{"A.vi", "E.vi", "D.vi", "C.vi", "B.vi"}));
    for (std::string const& name : names) {
        EXPECT_TRUE(Alive(name)) << name;
        VILinkObj* obj = FindVILinkObj(Ident(name, A()));
        EXPECT_EQ(obj->CloseOpQueued(), 0);
        EXPECT_EQ(obj->GetDynFlags() & (kLinkObjTransientMarks | kLinkObjRemoving), 0u);
    }
    EXPECT_TRUE(LinkObj::FindLinkObj(Ident("HeldByA.lib", A()), 0));
    EXPECT_EQ(held->CloseOpQueued(), 0);
    EXPECT_EQ(CloseOp::gCloseOp.heldBack.Size(), 6);

    // Once C's element has left the kernel, the next close operation takes
    // it; the others are tried again and stay.
    SetVINeedsState(vis[2], kIdle);
    m_running.erase(m_running.begin() + 2);
    reports.clear();
    ASSERT_EQ(LinkObj::StartCloseOp(1, 0, 0), mgNoErr);
    LinkObj::FinishCloseOp(0);
    EXPECT_FALSE(Alive("C.vi"));
    std::vector<std::string> again = Survivors(reports);
    std::sort(again.begin(), again.end());
    EXPECT_EQ(again, (std::vector<std::string>{"A.vi", "B.vi", "D.vi", "E.vi"}));
    EXPECT_TRUE(Alive("A.vi"));

    // At shutdown, once nothing runs, everything held back goes.
    for (VirtualInstrument* vi : m_running)
        SetVINeedsState(vi, kIdle);
    m_running.clear();
    reports.clear();
    EXPECT_EQ(RetryHeldBackCloses(), mgNoErr);
    EXPECT_EQ(Survivors(reports), std::vector<std::string>{});
    for (std::string const& name : names)
        EXPECT_FALSE(Alive(name)) << name;
    EXPECT_EQ(LinkObj::FindLinkObj(Ident("HeldByA.lib", A()), 0), nullptr);
    EXPECT_EQ(CloseOp::gCloseOp.heldBack.Size(), 0);
}

TEST_F(CloseOperationVITest, AVIThatStopsIsDeletedWithTheOthers) {
    VirtualInstrument* idle = Linked("Idle.vi", A());
    idle->GetLinkObj()->Purge(0, 0);
    EXPECT_FALSE(Alive("Idle.vi"));
    EXPECT_EQ(CloseOp::gCloseOp.heldBack.Size(), 0);
}

TEST_F(CloseOperationVITest, TheProtectedObjectIsNeverRemoved) {
    VirtualInstrument* loading = Linked("Loading.vi", A());
    Linked("Other.vi", A());
    ASSERT_EQ(LinkObj::StartCloseOp(1, 0, 0), mgNoErr);
    CloseOp::gCloseOp.protectedObj = loading->GetLinkObj();
    loading->GetLinkObj()->Purge(0, 0);
    FindVILinkObj(Ident("Other.vi", A()))->Purge(0, 0);
    LinkObj::FinishCloseOp(0);
    EXPECT_TRUE(Alive("Loading.vi"));
    EXPECT_FALSE(Alive("Other.vi"));
    EXPECT_EQ(CloseOp::gCloseOp.protectedObj, nullptr);
    // Without the protection it goes.
    EXPECT_EQ(loading->GetLinkObj()->Purge(0, 0), 1);
}

TEST_F(CloseOperationVITest, StartingAnOperationClearsTheProtection) {
    VirtualInstrument* vi = Linked("Stale.vi", A());
    CloseOp::gCloseOp.protectedObj = vi->GetLinkObj();
    EXPECT_EQ(vi->GetLinkObj()->Purge(0, 0), 1);
    EXPECT_EQ(CloseOp::gCloseOp.protectedObj, nullptr);
}

TEST_F(CloseOperationVITest, TheLeakProoferSkipsVIsOfTypeThree) {
    LinkObj::LeakProofer& proofer = LinkObj::LeakProofer::gLeakProofer;
    VirtualInstrument* skipped = Bare("Skipped.vi", A());
    skipped->SetVIType(3);
    VirtualInstrument* tracked = Bare("Tracked.vi", A());
    proofer.Start(0);
    MgErr err = mgNoErr;
    ASSERT_NE(NewVILinkObj(&err, nullptr, skipped, kVIFileKind, skipped->Identity()), nullptr);
    ASSERT_NE(NewVILinkObj(&err, nullptr, tracked, kVIFileKind, tracked->Identity()), nullptr);
    EXPECT_EQ(proofer.Remove(skipped->GetLinkObj()), 0);
    EXPECT_EQ(proofer.Remove(tracked->GetLinkObj()), 1);
    proofer.Finish();
    skipped->SetVIType(VirtualInstrument::kStandardVI);
}

}  // namespace ZB_FILE_LOCAL
