// The host hears of a VI's panel observers: the local panel's status and
// whether remote panels observe the VI, when observers come, change and go.
#include "server/remote/paneldata/RTObserverNotices.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "server/net/RTConnWriteQueElm.h"
#include "server/panel/FPObserver.h"
#include "server/panel/FPObserverList.h"
#include "server/panel/PanelHooks.h"
#include "server/remote/RTHostLoadFixture.h"
#include "support/VITestSupport.h"

namespace ZB_FILE_LOCAL {

using namespace rtdown;

// Checks which status notices are queued for the host while observers of a VI's panel are added,
// changed and removed. Notices empties the connection's write queue, so an expectation covers only
// what was queued since the last call. A remote client's VI reference is resolved through a global
// hook, which the fixture replaces and later restores. The client connection is a made-up address
// that stands for identity only and must not be read through.
Connection* const kClient = reinterpret_cast<Connection*>(0x1000);
constexpr VIReference_t kClientRef = 12;

// The defaulted comparison lets whole lists of notices be compared, so order and count are checked
// too.
struct Notice {
    uint32_t opCode;
    uintptr_t status;
    uintptr_t hasRemote;
    bool operator==(Notice const&) const = default;
};

class RTObserverNoticesTest : public RTHostLoadTest {
protected:
    void SetUp() override {
        RTHostLoadTest::SetUp();
        m_vi = NewTestVI(reinterpret_cast<unsigned char const*>("\x06" "obs.vi"), Context());
        // The hook is a plain function without captures, so it can reach the VI only through this
        // static pointer.
        s_vi = m_vi.get();
        m_savedResolve = GetPanelHooks().resolveVIRef.load();
        GetPanelHooks().resolveVIRef.store(
            [](VIReference_t ref) -> VirtualInstrument* { return ref == kClientRef ? s_vi : nullptr; });
    }
    void TearDown() override {
        // The observers go first, while the VI and the hook still exist, because a remote observer
        // that leaves can resolve its VI reference and queue a notice.
        RemoveAllFPObservers(m_vi.get());
        GetPanelHooks().resolveVIRef.store(m_savedResolve);
        m_vi.reset();
        s_vi = nullptr;
        RTHostLoadTest::TearDown();
    }
    std::vector<Notice> Notices() {
        std::vector<Notice> out;
        while (ConnWriteQueElm* const elm = m_conn->writeQueue.Dequeue()) {
            // This reference points into the queue element, so its words are copied out before
            // DeleteSelf.
            MsgInfo const& m = static_cast<RTConnWriteQueElm*>(elm)->Msg();
            out.push_back({m.opCode, m.params[1], m.params[2]});
            elm->DeleteSelf();
        }
        return out;
    }
    // Takes the VI's first observer off its list.
    FPObserver* UnlinkFirst() {
        // The list must not be empty, as the first observer is used unchecked. The caller gets the
        // observer and has to delete it. In these tests the remote client is at the front even
        // when a local observer was added before it.
        FPObserver* const first = m_vi->GetLocalObserver();
        m_vi->SetLocalObserver(first->next);
        first->next = nullptr;
        return first;
    }

    std::unique_ptr<VirtualInstrument> m_vi;
    static inline VirtualInstrument* s_vi = nullptr;

private:
    decltype(GetPanelHooks().resolveVIRef.load()) m_savedResolve = nullptr;
};

TEST_F(RTObserverNoticesTest, RemoteClientsComingAndGoing) {
    auto* local = new LocalFPObserver;
    local->AcceptControlRight(0);
    AddFPObserver(m_vi.get(), local);
    ASSERT_EQ(AddRemoteFPObserver(m_vi.get(), kClient, 11, kClientRef, 0), mgNoErr);
    // One notice for two additions: the local observer alone queued nothing, and the remote one
    // set the last word to 1.
    EXPECT_EQ(Notices(), (std::vector<Notice>{{kOpUpdateFPObserverStatus, kFPObsDefaultControl, 1}}));
    // The client leaves: no remote panel is left.
    UnlinkFirst()->DeleteSelf();
    EXPECT_EQ(Notices(), (std::vector<Notice>{{kOpUpdateFPObserverStatus, kFPObsDefaultControl, 0}}));
    // A client whose VI reference no longer resolves goes silently.
    ASSERT_EQ(AddRemoteFPObserver(m_vi.get(), kClient, 11, kClientRef + 1, 0), mgNoErr);
    // Coming is still reported with the unresolvable reference; only the leaving is silent.
    EXPECT_EQ(Notices().size(), 1u);
    UnlinkFirst()->DeleteSelf();
    EXPECT_TRUE(Notices().empty());
}

TEST_F(RTObserverNoticesTest, WithoutALocalPanelNothingIsSaid) {
    ASSERT_EQ(AddRemoteFPObserver(m_vi.get(), kClient, 11, kClientRef, 0), mgNoErr);
    UnlinkFirst()->DeleteSelf();
    EXPECT_TRUE(Notices().empty());
}

TEST_F(RTObserverNoticesTest, HostShownPanelReportsItsChanges) {
    auto* shown = new RZBEmbeddedFPObserver(m_conn, m_vi.get());
    AddFPObserver(m_vi.get(), shown);
    shown->SetFPObserverStatus(kFPObsControl);
    // Setting the same status again queues no second notice.
    shown->SetFPObserverStatus(kFPObsControl);
    EXPECT_EQ(Notices(), (std::vector<Notice>{{kOpUpdateFPObserverStatus, kFPObsControl, 0}}));
    // A missing VI is an error, whereas a missing connection counts as success with nobody to
    // tell. Neither queues anything.
    EXPECT_EQ(NoticeFPObserverStatus(m_conn, nullptr, 0, 0), mgArgErr);
    EXPECT_EQ(NoticeFPObserverStatus(nullptr, m_vi.get(), 0, 0), mgNoErr);
    EXPECT_TRUE(Notices().empty());
}

}  // namespace ZB_FILE_LOCAL
