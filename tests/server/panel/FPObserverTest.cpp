/*
 * Checks the observers attached to a VI: which kinds count as local, remote or publishing, how
 * control moves through their statuses, and how their list is searched and changed. The list is
 * singly linked, starts at GetLocalObserver() and owns its members, so tests hand over what they
 * allocate and TearDown removes the rest. Outgoing notices and packets pass through panel hooks,
 * which tests replace with recorders and then restore. The last test walks and unlinks from
 * several threads while holding ObserversListRights().
 */
#include "server/panel/FPObserver.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <tuple>
#include <vector>

#include "server/panel/FPObserverList.h"
#include "server/net/FPMsgInfo.h"
#include "server/panel/PanelHooks.h"
#include "support/CapturedReports.h"
#include "support/VITestSupport.h"

namespace ZB_FILE_LOCAL {

// Made-up addresses that the tests compare and pass on but do not read through.
Connection* const kConn = reinterpret_cast<Connection*>(0x1000);
Connection* const kOtherConn = reinterpret_cast<Connection*>(0x2000);
RTEmbConnection* const kHost = reinterpret_cast<RTEmbConnection*>(0x3000);

// The notices the host-target sender was given.
std::vector<std::tuple<RTEmbConnection*, VirtualInstrument*, int32_t, int32_t>> gSent;

class FPObserverTest : public ::testing::Test {
protected:
    void SetUp() override {
        gSent.clear();
        m_saved = GetPanelHooks().sendObserverStatus.load();
        GetPanelHooks().sendObserverStatus.store([](RTEmbConnection* c, VirtualInstrument* vi, int32_t s, int32_t r) {
            gSent.emplace_back(c, vi, s, r);
        });
    }
    void TearDown() override {
        // The observers go while the recorder is still installed, so a notice sent during removal
        // would not reach the restored hook.
        RemoveAllFPObservers(m_vi.get());
        RemoveAllFPObservers(m_owner.get());
        GetPanelHooks().sendObserverStatus.store(m_saved);
    }
    // Takes no lock, so call it only while no other thread is changing the list.
    static std::vector<FPObserver*> List(VirtualInstrument* vi) {
        std::vector<FPObserver*> all;
        for (FPObserver* o = vi->GetLocalObserver(); o; o = o->next)
            all.push_back(o);
        return all;
    }

    // A length byte of 4 comes before the four characters. The literal is split because a hex
    // escape takes every hex digit that follows, and "\x04a" would read the a as part of the
    // number.
    std::unique_ptr<VirtualInstrument> m_vi = NewTestVI(reinterpret_cast<unsigned char const*>("\x04" "a.vi"));
    std::unique_ptr<VirtualInstrument> m_owner = NewTestVI(reinterpret_cast<unsigned char const*>("\x04" "o.vi"));
    decltype(GetPanelHooks().sendObserverStatus.load()) m_saved = nullptr;
};

TEST_F(FPObserverTest, ClassMatrix) {
    struct Row {
        char const* name;
        std::unique_ptr<FPObserver> obs;
        bool remote, local, publishing;
    };
    // Holding a connection does not make an observer remote: the rzb and host rows have kConn and
    // still count as local.
    Row rows[] = {
        {"local", std::make_unique<LocalFPObserver>(), false, true, false},
        {"remote", std::make_unique<RemoteFPObserver>(kConn), true, false, true},
        {"rzb", std::make_unique<RZBFPObserver>(kConn, m_vi.get()), false, true, false},
        {"host", std::make_unique<RZBHostFPObserver>(kConn, m_vi.get()), false, true, false},
        {"embedded", std::make_unique<RZBEmbeddedFPObserver>(kHost, m_vi.get()), false, true, false},
    };
    for (Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(r.obs->IsRemotePanelObserver(), r.remote);
        EXPECT_EQ(r.obs->IsLocalPanelObserver(), r.local);
        EXPECT_EQ(r.obs->IsPublishingDataToRemoteObserver(), r.publishing);
        EXPECT_EQ(r.obs->Status(), kFPObsNoControl);
        EXPECT_EQ(r.obs->controlDeadline, kFPObsNoDeadline);
        EXPECT_EQ(r.obs->EmbeddedFPObservers(), 0);
    }
    // the embedded observer publishes while its VI does
    m_vi->SetPublishingToRemote(true);
    // Rows 3 and 4 both refer to m_vi, so only the kind of observer explains the different
    // results.
    EXPECT_TRUE(rows[4].obs->IsPublishingDataToRemoteObserver());
    EXPECT_FALSE(rows[3].obs->IsPublishingDataToRemoteObserver());
    // With no VI to ask, the embedded observer must answer false and not follow the null pointer.
    RZBEmbeddedFPObserver without(kHost, nullptr);
    EXPECT_FALSE(without.IsPublishingDataToRemoteObserver());
}

TEST_F(FPObserverTest, RemoteSearchesSkipHostShownPanels) {
    AddFPObserver(m_vi.get(), new RZBEmbeddedFPObserver(kHost, m_vi.get()));
    // The embedded observer counts as local, so the remote searches pass over it while
    // GetLocalFPObserver finds one.
    EXPECT_EQ(FindRemoteFPObserver(m_vi.get(), nullptr), nullptr);
    EXPECT_FALSE(VIHasRemotePanelObserver(m_vi.get()));
    EXPECT_NE(GetLocalFPObserver(m_vi.get()), nullptr);
    // The 7 and 8 come back as viRefC and viRefS; the final 0 names no sub-panel owner and leaves
    // subPanelObserver at 0.
    ASSERT_EQ(AddRemoteFPObserver(m_vi.get(), kConn, 7, 8, 0), mgNoErr);
    FPObserver* const remote = FindRemoteFPObserver(m_vi.get(), kConn);
    ASSERT_NE(remote, nullptr);
    EXPECT_EQ(remote->GetVIRefC(), 7);
    EXPECT_EQ(remote->GetVIRefS(), 8);
    EXPECT_EQ(remote->subPanelObserver, 0);
    EXPECT_EQ(FindRemoteFPObserver(m_vi.get(), kOtherConn), nullptr);
    EXPECT_TRUE(VIHasRemotePanelObserver(m_vi.get()));
}

TEST_F(FPObserverTest, SetLocalObserverKeepsTheSameAndReplacesAnother) {
    auto* remote = new RemoteFPObserver(kConn);
    AddFPObserver(m_vi.get(), remote);
    auto* first = new LocalFPObserver;
    SetLocalFPObserver(m_vi.get(), first);
    // The local observer stands ahead of the remote one although it was set later.
    EXPECT_EQ(List(m_vi.get()), (std::vector<FPObserver*>{first, remote}));
    // Setting the observer that is already there must not delete it, or the list would keep a
    // dangling pointer.
    SetLocalFPObserver(m_vi.get(), first);
    EXPECT_EQ(List(m_vi.get()), (std::vector<FPObserver*>{first, remote}));
    auto* second = new LocalFPObserver;  // first is deleted (ASan sees a leak or a double delete)
    SetLocalFPObserver(m_vi.get(), second);
    EXPECT_EQ(List(m_vi.get()), (std::vector<FPObserver*>{second, remote}));
    RemoveLocalFPObserver(m_vi.get());
    EXPECT_EQ(List(m_vi.get()), (std::vector<FPObserver*>{remote}));
}

TEST_F(FPObserverTest, EmbeddedObserverReportsOnlyChanges) {
    RZBEmbeddedFPObserver obs(kHost, m_vi.get());
    // A new observer already has this status, so nothing changes and nothing is sent.
    obs.SetFPObserverStatus(kFPObsNoControl);
    EXPECT_TRUE(gSent.empty());
    obs.AcceptControlRight(0);
    // AcceptControlRight(0) has already set default control and sent the one notice; repeating the
    // status adds none.
    obs.SetFPObserverStatus(kFPObsDefaultControl);
    ASSERT_EQ(gSent.size(), 1u);
    EXPECT_EQ(gSent[0], std::make_tuple(kHost, m_vi.get(), kFPObsDefaultControl, 0));
    EXPECT_EQ(obs.Status(), kFPObsDefaultControl);
    AddFPObserver(m_vi.get(), new RemoteFPObserver(kConn));
    EXPECT_EQ(obs.GiveupControlRight(), mgNoErr);
    ASSERT_EQ(gSent.size(), 2u);
    // The last field is now 1 where the first notice had 0; a remote observer joined the VI in
    // between.
    EXPECT_EQ(gSent[1], std::make_tuple(kHost, m_vi.get(), kFPObsNoControl, 1));
}

TEST_F(FPObserverTest, UnresolvedSubPanelOwnerStillAdds) {
    CapturedReports reports;
    auto const savedResolve = GetPanelHooks().resolveVIRef.load();
    // Makes each lookup fail. The nonzero owner reference still marks the new observer as a
    // sub-panel one, but its owner stays null and the failure is reported.
    GetPanelHooks().resolveVIRef.store([](VIReference_t) -> VirtualInstrument* { return nullptr; });
    EXPECT_EQ(AddRemoteFPObserver(m_vi.get(), kConn, 1, 2, 0x123456), mgNoErr);
    GetPanelHooks().resolveVIRef.store(savedResolve);
    auto* const obs = static_cast<RemoteFPObserver*>(FindRemoteFPObserver(m_vi.get(), kConn));
    ASSERT_NE(obs, nullptr);
    EXPECT_EQ(obs->subPanelObserver, 1);
    EXPECT_EQ(obs->subPanelOwner, nullptr);
    EXPECT_TRUE(reports.contains("AddRemoteFPObserver: subPanelOwnerVIRef did not resolve"));
}

TEST_F(FPObserverTest, ControlRightsAndFirstController) {
    auto* local = new LocalFPObserver;
    auto* remote = new RemoteFPObserver(kConn);
    AddFPObserver(m_vi.get(), local);
    AddFPObserver(m_vi.get(), remote);
    EXPECT_EQ(FPPFirstControllingObserver(m_vi.get()), nullptr);
    // The argument picks the status: 1 gives full control, 0 default control.
    local->AcceptControlRight(1);
    EXPECT_EQ(local->Status(), kFPObsControl);
    local->AcceptControlRight(0);
    EXPECT_EQ(local->Status(), kFPObsDefaultControl);
    EXPECT_EQ(FPPFirstControllingObserver(m_vi.get()), local);
    // A remote observer keeps its status here, unlike the local one given the same call.
    remote->AcceptControlRight(1);
    EXPECT_EQ(remote->Status(), kFPObsNoControl);
    remote->SetFPObserverStatus(kFPObsGivingUp);
    // An observer that is giving up still counts as controlling, and it is returned although the
    // local one holds default control.
    EXPECT_EQ(FPPFirstControllingObserver(m_vi.get()), remote);
    // A local observer lets go at once and returns mgNoErr; a remote one returns 1 and stays in
    // the giving-up status.
    EXPECT_EQ(local->GiveupControlRight(), mgNoErr);
    EXPECT_EQ(local->Status(), kFPObsNoControl);
}

// A remote client whose control time ran out is told and keeps giving up,
// without the Boolean it held pressed.
TEST_F(FPObserverTest, RemoteClientGivesUpControl) {
    static std::vector<std::tuple<Connection*, FPMsgInfo, int32_t>> packets;
    packets.clear();
    auto const saved = GetPanelHooks().sendPacket.load();
    GetPanelHooks().sendPacket.store([](Connection* c, FPMsgInfo* msg, int32_t atHead) -> MgErr {
        // The message is copied so that its fields can be checked after the sending call has
        // returned.
        packets.emplace_back(c, *msg, atHead);
        return mgNoErr;
    });
    auto* remote = new RemoteFPObserver(kConn);
    remote->viRefC = 11;
    remote->viRefS = 12;
    AddFPObserver(m_vi.get(), remote);
    remote->SetFPObserverStatus(kFPObsControl);
    unsigned char* cell = nullptr;
    // Marks a Boolean as held pressed, so the later check can show that giving up control drops
    // it.
    remote->SetTrackingBoolObj(&cell, 2, 1);
    EXPECT_EQ(remote->GiveupControlRight(), 1);
    // Restored before the first fatal check, so a failure cannot leave the recorder installed for
    // later tests.
    GetPanelHooks().sendPacket.store(saved);
    ASSERT_EQ(packets.size(), 1u);
    auto const& [conn, msg, atHead] = packets[0];
    EXPECT_EQ(conn, kConn);
    EXPECT_EQ(msg.opCode, 35u);
    EXPECT_EQ(msg.viRefC, 11u);
    EXPECT_EQ(msg.viRefS, 12u);
    EXPECT_EQ(msg.params[0], 0u);
    EXPECT_EQ(atHead, 0);
    EXPECT_EQ(remote->Status(), kFPObsGivingUp);
    EXPECT_TRUE(remote->Answers());
    EXPECT_FALSE(remote->IsBoolTracking(&cell, 2));
    // Without a front-panel protocol nothing goes out and the status still moves.
    remote->SetFPObserverStatus(kFPObsControl);
    // The saved hook is back by now, so the recorder's packet count has to stay at 1.
    EXPECT_EQ(remote->GiveupControlRight(), 1);
    EXPECT_EQ(packets.size(), 1u);
    EXPECT_EQ(remote->Status(), kFPObsGivingUp);
}

TEST_F(FPObserverTest, RemoteStatusReachesItsSubPanels) {
    auto* owner = new RemoteFPObserver(kConn);
    AddFPObserver(m_owner.get(), owner);
    auto* sub = new RemoteFPObserver(kConn);
    auto* other = new RemoteFPObserver(kOtherConn);
    AddFPObserver(m_vi.get(), sub);
    AddFPObserver(m_vi.get(), other);
    ASSERT_EQ(owner->AddSubPanelVI(m_vi.get()), mgNoErr);
    // The status passes to the observer on the sub-panel's VI that shares the owner's connection:
    // sub follows, while other, on kOtherConn, does not.
    owner->SetFPObserverStatus(kFPObsControl);
    EXPECT_EQ(sub->Status(), kFPObsControl);
    EXPECT_EQ(other->Status(), kFPObsNoControl);
    // Returns 1 when the VI was registered and 0 when there was nothing left to remove.
    EXPECT_EQ(owner->RemoveSubPanelVI(m_vi.get()), 1);
    EXPECT_EQ(owner->RemoveSubPanelVI(m_vi.get()), 0);
    owner->SetFPObserverStatus(kFPObsNoControl);
    // After the removal the owner's status no longer reaches sub, which keeps the control it had.
    EXPECT_EQ(sub->Status(), kFPObsControl);
}

TEST_F(FPObserverTest, TrackedBooleanAndEmbeddedCounts) {
    RemoteFPObserver remote(kConn);
    unsigned char* cell = nullptr;
    EXPECT_FALSE(remote.IsBoolTracking(&cell, 0));
    remote.SetTrackingBoolObj(&cell, 3, 1);
    EXPECT_TRUE(remote.IsBoolTracking(&cell, 3));
    // Both the cell and the number must match: number 3 was tracked, so 2 on the same cell is
    // refused.
    EXPECT_FALSE(remote.IsBoolTracking(&cell, 2));

    CapturedReports reports;
    RZBHostFPObserver host(kConn, m_vi.get());
    host.SetNumEmbeddedFPObservers(2);
    EXPECT_EQ(reports.count(), 0u);
    // The count is stored even on this kind of observer, but the call is reported; the same call
    // on the host observer is silent.
    remote.SetNumEmbeddedFPObservers(3);
    EXPECT_EQ(remote.EmbeddedFPObservers(), 3);
    EXPECT_TRUE(reports.contains("SetNumEmbeddedFPObservers called on non-RZBHostFPObserver"));

    host.SetFPObserverStatus(kFPObsControl);
    // Building an observer from another carries over the status and the embedded count, here 2,
    // through heir and then back. The embedded observer takes the status but starts its count at
    // 0.
    RZBHostFPObserver heir(&host, kConn, m_vi.get());
    EXPECT_EQ(heir.Status(), kFPObsControl);
    EXPECT_EQ(heir.EmbeddedFPObservers(), 2);
    LocalFPObserver back(&heir);
    EXPECT_EQ(back.Status(), kFPObsControl);
    EXPECT_EQ(back.EmbeddedFPObservers(), 2);
    RZBEmbeddedFPObserver emb(&heir, kHost, m_vi.get());
    EXPECT_EQ(emb.Status(), kFPObsControl);
    EXPECT_EQ(emb.EmbeddedFPObservers(), 0);
}

// Execution threads add, remove and walk observers while the user-interface
// thread changes statuses (run under ThreadSanitizer by CI).
TEST_F(FPObserverTest, ListIsSharedBetweenThreads) {
    auto* local = new LocalFPObserver;
    AddFPObserver(m_vi.get(), local);
    std::atomic<bool> stop{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < 3; ++t)
        threads.emplace_back([this, t] {
            // Each thread has its own address (0x100, 0x200, 0x300), so it finds and removes only
            // the observer it added.
            Connection* const conn = reinterpret_cast<Connection*>(static_cast<uintptr_t>(0x100 * (t + 1)));
            for (int i = 0; i < 200; ++i) {
                AddRemoteFPObserver(m_vi.get(), conn, i, i, 0);
                // Held across both the count and the unlinking, so no other thread that takes this
                // lock can delete a node while it is being read.
                std::lock_guard<std::recursive_mutex> hold(ObserversListRights());
                int n = 0;
                for (FPObserver* o = m_vi->GetLocalObserver(); o; o = o->next)
                    n += o->Status() >= 0;
                // The local observer is never removed, so a walk meets at least one.
                EXPECT_GT(n, 0);
                FPObserver* prev = nullptr;
                for (FPObserver* o = m_vi->GetLocalObserver(); o; prev = o, o = o->next) {
                    if (o->GetConnection() != conn)
                        continue;
                    // Without a predecessor the node is the head, which the VI itself stores, so
                    // the VI has to be updated.
                    if (prev)
                        prev->next = o->next;
                    else
                        m_vi->SetLocalObserver(o->next);
                    // Unlinked first, so no later walk can reach it. The break is needed because
                    // the loop's step would read the deleted node.
                    o->DeleteSelf();
                    break;
                }
            }
        });
    std::thread ui([&] {
        for (int i = 0; !stop.load(); ++i) {
            std::lock_guard<std::recursive_mutex> hold(ObserversListRights());
            for (FPObserver* o = m_vi->GetLocalObserver(); o; o = o->next)
                o->SetFPObserverStatus(i % 2 ? kFPObsAsking : kFPObsNoControl);
        }
    });
    for (auto& t : threads)
        t.join();
    // Set only after the workers are joined, so statuses keep changing for as long as they run.
    stop = true;
    ui.join();
    // Each of the 600 adds was matched by one removal, which leaves the local observer alone.
    EXPECT_EQ(List(m_vi.get()), (std::vector<FPObserver*>{local}));
}

}  // namespace ZB_FILE_LOCAL
