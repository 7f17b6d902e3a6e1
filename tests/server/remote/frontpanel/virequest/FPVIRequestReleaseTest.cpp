// A refused panel request lets go of what it opened for the client: the
// client's reference and, for a reentrant VI, the clone made for it. A VI
// another reference holds stays with that reference.
#include <gtest/gtest.h>

#include <iterator>
#include <memory>
#include <vector>

#include "manager/net/TCPConnections.h"
#include "editor/events/EventPosting.h"
#include "linker/linkclass/VILinkObj.h"
#include "linker/linkobj/LinkObjWatcher.h"
#include "linker/vilife/CloneFixture.h"
#include "manager/app/EventQueue.h"
#include "manager/app/WindowManager.h"
#include "server/remote/frontpanel/FPConnectionHooksInstall.h"
#include "server/remote/frontpanel/connection/FPConnection.h"
#include "server/remote/frontpanel/connection/FPProtocolGlobals.h"
#include "server/remote/frontpanel/panelops/FPClientClones.h"
#include "server/remote/frontpanel/virequest/FPVIRequest.h"
#include "server/vis/VIServerStart.h"
#include "server/vis/refs/VIRef.h"
#include "server/vis/refs/VIRefOpen.h"
#include "support/HookSlotsRestored.h"
#include "vi/VirtualInstrument.h"

namespace ZB_FILE_LOCAL {

// Internal results of the refusals, as the request returns them.
constexpr MgErr kResultRunMode = 1000;
constexpr MgErr kResultNotRunnable = 1003;
// Bit 0x800 of the VI flags forbids remote panels.
constexpr uint32_t kForbidding = 0x800;
constexpr uint32_t kIdle = 1;
constexpr unsigned char kName[] = "\x04" "R.vi";

int32_t RefCount(VirtualInstrument* vi) {
    return static_cast<int32_t>(VIRefsOf(vi).size());
}

class FPVIRequestReleaseTest : public CloneTest {
protected:
    void SetUp() override {
        ASSERT_EQ(EnsureStartUpThread(), mgNoErr);
        ASSERT_EQ(VIServerRefsStart(), mgNoErr);
        CloneTest::SetUp();
        ASSERT_EQ(WEventQueueInit(1), mgNoErr);
        InstallVIServerServices();
        InstallFPConnectionHooks();
        m_counter = gFP.cloneCounter;
        m_source->GetLinkObj()->SetPurgeability(0);
    }
    void TearDown() override {
        for (VIReference_t const ref : m_held)
            VIRefRelease(ref);
        for (auto& conn : m_conns)
            conn->CloseSelf(0);
        WDispatchQueuedEvents();
        m_conns.clear();
        if (m_source)
            m_source->GetLinkObj()->SetPurgeability(1);
        gFP.cloneCounter = m_counter;
        WEventQueueInit(0);
        CloneTest::TearDown();
        VIServerRefsStop();
    }
    // A panel client whose connection was never opened: every send to it
    // fails.
    FPServerConnection* Client() {
        m_conns.push_back(std::make_unique<FPServerConnection>(reinterpret_cast<unsigned char const*>("\x01" "c"),
                                                               0x7F000001, 1, 0, false));
        return m_conns.back().get();
    }
    // A non-reentrant VI of the test set with its link object, kept open.
    VirtualInstrument* Plain() {
        VirtualInstrument* const vi = Loaded("P.vi", A());
        vi->GetLinkObj()->SetPurgeability(0);
        vi->SetExecState(kIdle);
        return vi;
    }
    // Another holder's reference on the VI.
    void Hold(VirtualInstrument* vi) {
        VIReference_t ref = 0;
        ASSERT_EQ(GetVIRefForVI(vi, &ref, 0, nullptr), mgNoErr);
        m_held.push_back(ref);
    }

    HookSlotsRestored const m_hooks;
    int32_t m_counter = 0;
    std::vector<VIReference_t> m_held;
    std::vector<std::unique_ptr<FPServerConnection>> m_conns;
};

struct Refusal {
    char const* name;
    uint32_t execState;
    uint32_t flags;
    MgErr result;
};

// Not runnable, in a forbidding state, and a download the connection could
// not send.
Refusal const kRefusals[] = {
    {"NotRunnable", 0, 0, kResultNotRunnable},
    {"ForbiddenState", kIdle, kForbidding, kResultRunMode},
    {"FailedSend", kIdle, 0, ncConnClosedErr},
};

class FPVIRequestRefusalTest : public FPVIRequestReleaseTest, public testing::WithParamInterface<Refusal> {};
// A clone is made ready to run, so only the source's flags can refuse it.
class FPVIRequestCloneRefusalTest : public FPVIRequestRefusalTest {};

TEST_P(FPVIRequestRefusalTest, ARefusedVILeavesTheClientNoReferenceAndStaysValid) {
    Refusal const& r = GetParam();
    VirtualInstrument* const vi = Plain();
    LinkObjWatcher const watch(vi->GetLinkObj());
    Hold(vi);
    vi->SetExecState(r.execState);
    vi->SetVIFlags(vi->GetVIFlags() | r.flags);
    FPServerConnection* const conn = Client();
    int32_t const before = RefCount(vi);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(FPPOpenVIForClient(conn, vi, kName, 0, 5), r.result);
    WDispatchQueuedEvents();
    ASSERT_NE(watch.Get(), nullptr) << "the VI another reference holds went";
    EXPECT_EQ(RefCount(vi), before);
    EXPECT_TRUE(IsLiveVIRef(m_held.front()));
    EXPECT_EQ(conn->FindVIRefRecListEntryIdx(m_held.front()), -1);
}

TEST_P(FPVIRequestCloneRefusalTest, ARefusedReentrantVILeavesNoCloneAndNoReference) {
    Refusal const& r = GetParam();
    m_source->SetExecState(r.execState);
    m_source->SetVIFlags(m_source->GetVIFlags() | r.flags);
    FPServerConnection* const conn = Client();
    int32_t const before = RefCount(m_source);
    for (int i = 0; i < 3; ++i) {
        // The clone takes the source's flags.
        EXPECT_EQ(FPPOpenVIForClient(conn, m_source, kName, 0, 5), r.result) << i;
        WDispatchQueuedEvents();
        EXPECT_EQ(CloneCount(), 0) << i;
        EXPECT_EQ(RefCount(m_source), before) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Refused, FPVIRequestRefusalTest, testing::ValuesIn(kRefusals),
                         [](testing::TestParamInfo<Refusal> const& info) { return info.param.name; });
INSTANTIATE_TEST_SUITE_P(Refused, FPVIRequestCloneRefusalTest, testing::ValuesIn(kRefusals + 1, std::end(kRefusals)),
                         [](testing::TestParamInfo<Refusal> const& info) { return info.param.name; });

}  // namespace ZB_FILE_LOCAL
