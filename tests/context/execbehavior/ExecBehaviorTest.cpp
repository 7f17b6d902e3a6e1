// Tests of the execution behaviours of the real-time target, their protocol
// object and the VI hierarchy digest.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "context/execbehavior/ExecBehaviorServices.h"
#include "context/execbehavior/RTEmbProtocol.h"
#include "context/execbehavior/RTExecBehavior.h"
#include "context/execbehavior/VIHierarchyDigest.h"
#include "context/support/ContextTestSupport.h"
#include "context/support/ExecBehaviorTestSupport.h"
#include "context/support/TargetTestSupport.h"
#include "context/support/ContextChain.h"

namespace ZB_FILE_LOCAL {

// A real-time behaviour of no particular kind.
class PlainRTBehavior : public RTExecBehavior {
public:
    // These tests never need an observer from this class, so null is returned and the VI is not
    // looked at.
    FPObserver* GenerateLocalFPObserver(VirtualInstrument*) override { return nullptr; }
};

// A protocol that counts its deletions.
class CountedProtocol : public RTProtocol {
public:
    CountedProtocol() : RTProtocol(kRTProtocolDefaultPort, nullptr) {}
    // The count rises in the destructor, so a deletion through an RTProtocol pointer, which is how
    // a behaviour holds its protocol, is counted as well.
    ~CountedProtocol() override { ++s_deleted; }
    // Shared by all instances and never reset by the class, so each case that reads it sets it to
    // 0 first.
    static inline int s_deleted = 0;
};

// Stands for connections and VIs that the tests only pass around.
RTEmbConnection* FakeConnection(int n) {
    // n must be 0 or 1. The two bytes only supply distinct addresses that stay the same for the
    // whole run, so pointers from separate calls can be compared; nothing may be read through them
    // as a connection, VI or data space.
    static char connections[2];
    return reinterpret_cast<RTEmbConnection*>(&connections[n]);
}

// Gives each test a fresh target and context. Both are held by m_chain; the raw pointers are only
// shortcuts into it and are not freed here.
class ExecBehaviorTest : public ContextTest {
protected:
    void SetUp() override {
        ContextTest::SetUp();
        m_chain = std::make_unique<ContextChain>(NewTarget("RT", "localhost"));
        m_target = m_chain->target;
        m_context = m_chain->context;
    }
    void TearDown() override {
        // Reverse order of SetUp: the chain goes while the base fixture's set-up is still in
        // place.
        m_chain.reset();
        ContextTest::TearDown();
    }

    // The digest as 16 bytes of text; the error when there is none.
    static std::string Digest(VirtualInstrument* vi, int32_t selector) {
        // Starts as null because a failing call leaves the output untouched, and the handle is
        // disposed of below in either case.
        LStr** out = nullptr;
        const MgErr err = ComputeVIHierarchyDigest(vi, &out, 0, 0, selector);
        // An error becomes a short text such as "<1>", which can never equal a digest of 16 bytes,
        // so a failed call cannot pass a comparison with MD5Of.
        std::string text = err ? "<" + std::to_string(err) + ">" : TextOf(out);
        DSDisposeHandle(reinterpret_cast<UHandle>(out));
        return text;
    }

    std::unique_ptr<ContextChain> m_chain;
    TestTarget* m_target = nullptr;
    ZBContext* m_context = nullptr;
};

TEST_F(ExecBehaviorTest, EdgeCases) {
    RunCases({
        {"a release at 0 deletes the behaviour without a report", [&] {
             // The cases share the fixture and its reports, so a case that counts them clears what
             // came before.
             m_reports.clear();
             // A new behaviour starts at a count of 0. Releasing it without any AddRef still
             // deletes it and answers 0 instead of going negative.
             EXPECT_EQ((new PlainRTBehavior)->Release(), 0);
             auto* counted = new PlainRTBehavior;
             // The count goes 0, 1, 2, 1, 0. The last Release deletes the object, so counted must
             // not be used after it.
             EXPECT_EQ(counted->AddRef(), 1);
             EXPECT_EQ(counted->AddRef(), 2);
             EXPECT_EQ(counted->Release(), 1);
             EXPECT_EQ(counted->Release(), 0);
             EXPECT_EQ(m_reports.count(), 0u);
         }},
        {"deleting a counted behaviour is reported", [&] {
             auto* behavior = new PlainRTBehavior;
             // One reference is enough to make the delete below premature; at a count of 0 the
             // same delete would go unreported.
             behavior->AddRef();
             m_reports.clear();
             delete behavior;
             ASSERT_EQ(m_reports.count(), 1u);
             EXPECT_EQ(m_reports.last().text, "Premature deletion of TargetExec");
             EXPECT_EQ(m_reports.last().level, kDWarn);
         }},
        {"Initialize without a protocol only stores the context", [&] {
             // An automatic object is fine here: its count stays 0, so its destructor has nothing
             // to report.
             PlainRTBehavior behavior;
             // The target is reached through the context, so there is none until Initialize has
             // stored one.
             EXPECT_EQ(behavior.GetZBTarget(), nullptr);
             EXPECT_EQ(behavior.Initialize(m_context, 0, 1), mgNoErr);
             EXPECT_EQ(behavior.GetContext(), m_context);
             EXPECT_EQ(behavior.GetZBTarget(), m_target);
             EXPECT_EQ(behavior.GetRTProtocol(), nullptr);
             // No protocol means no server, yet the behaviour still counts as online.
             EXPECT_EQ(behavior.RTProtoServer(), 0);
             EXPECT_EQ(behavior.isOnLine(), 1);
         }},
        {"Uninitialize twice: the second finds no protocol", [&] {
             // Declared before the behaviour and therefore destroyed after it, so the double is
             // still there for calls made while the behaviour is destroyed.
             ProtocolDouble protocol;
             RTEmbExecBehavior behavior;
             ASSERT_EQ(behavior.Initialize(m_context, 0, 0), mgNoErr);
             // The first call stops the protocol and drops it. The second has nothing to stop and
             // still answers mgNoErr, which is why both lists below hold one entry and not two.
             EXPECT_EQ(behavior.Uninitialize(), mgNoErr);
             EXPECT_EQ(behavior.Uninitialize(), mgNoErr);
             EXPECT_EQ(protocol.disconnects.size(), 1u);
             EXPECT_EQ(protocol.withdrawn.size(), 1u);
             EXPECT_EQ(behavior.RTProtoServer(), 0);
         }},
        {"the host's address: 64 until one is recorded", [&] {
             RTEmbProtocol protocol(kRTProtocolDefaultPort, nullptr);
             // All bits set beforehand, so the 0 checked below proves that a failed read also
             // writes the output.
             uint32_t ip = 0xFFFFFFFF;
             EXPECT_EQ(protocol.GetZBRTHostIP(&ip), kRTNoHostAddressErr);
             EXPECT_EQ(ip, 0u);
             EXPECT_EQ(protocol.SetZBRTHostIP(0x0A000102), mgNoErr);  // 10.0.1.2
             EXPECT_EQ(protocol.GetZBRTHostIP(&ip), mgNoErr);
             EXPECT_EQ(ip, 0x0A000102u);
             EXPECT_EQ(protocol.GetZBRTHostIP(nullptr), mgArgErr);
             // The base class keeps no host address: it refuses both calls with mgArgErr and
             // leaves ip at the value read before.
             RTProtocol base(kRTProtocolDefaultPort, nullptr);
             EXPECT_EQ(base.GetZBRTHostIP(&ip), mgArgErr);
             EXPECT_EQ(base.SetZBRTHostIP(1), mgArgErr);
             EXPECT_EQ(ip, 0x0A000102u);
         }},
        {"a closed connection gives a local observer, a live one the host's", [&] {
             ProtocolDouble protocol;
             RTEmbExecBehavior behavior;
             // The VI uses address 1 and the connection address 0, so the pair checked below would
             // show the two arguments being swapped.
             auto* vi = reinterpret_cast<VirtualInstrument*>(FakeConnection(1));
             behavior.GenerateLocalFPObserver(vi);
             EXPECT_EQ(protocol.localObservers, 1) << "no connection";
             // The connection is set but not listed in liveConnections, so the protocol layer
             // reports it as closed and the observer is again a local one.
             behavior.GetRTProtocol()->SetConnection(FakeConnection(0));
             behavior.GenerateLocalFPObserver(vi);
             EXPECT_EQ(protocol.localObservers, 2) << "a connection that is closed";
             // Only the double's answer about the connection changes here; the same call now takes
             // the other path and passes on both the connection and the VI.
             protocol.liveConnections.push_back(FakeConnection(0));
             behavior.GenerateLocalFPObserver(vi);
             ASSERT_EQ(protocol.embeddedObservers.size(), 1u);
             EXPECT_EQ(protocol.embeddedObservers[0], std::make_pair(FakeConnection(0), vi));
             // Drops the protocol although Initialize was never called. The local count then goes
             // from 2 to 3, since the call with the live connection did not raise it.
             behavior.Uninitialize();
             behavior.GenerateLocalFPObserver(vi);
             EXPECT_EQ(protocol.localObservers, 3) << "no protocol";
         }},
        {"the digest of one VI is the MD5 of its value", [&] {
             VIGraph graph;
             // The first value is the one the signature selector reads, the second the one the
             // identifier selector reads.
             VirtualInstrument* vi = graph.Add(Filled(1), Filled(2));
             EXPECT_EQ(Digest(vi, kVIDigestSignature), MD5Of({Filled(1)}));
             EXPECT_EQ(Digest(vi, kVIDigestIdentifier), MD5Of({Filled(2)}));
         }},
        {"callees with the VI's own value add nothing", [&] {
             VIGraph graph;
             VirtualInstrument* vi = graph.Add(Filled(1), Filled(2));
             // Duplicates are dropped by value, not by VI. The signatures 1, 1, 1 shrink to a
             // single 1, while the identifiers 2, 3, 4 all differ and all go into the digest.
             graph.Calls(vi, graph.Add(Filled(1), Filled(3)));
             graph.Calls(vi, graph.Add(Filled(1), Filled(4)));
             EXPECT_EQ(Digest(vi, kVIDigestSignature), MD5Of({Filled(1)}));
             EXPECT_EQ(Digest(vi, kVIDigestIdentifier), MD5Of({Filled(2), Filled(3), Filled(4)}));
         }},
        {"selectors 0 and 1 differ when the values do", [&] {
             VIGraph graph;
             VirtualInstrument* vi = graph.Add(Filled(5), Filled(6));
             graph.Calls(vi, graph.Add(Filled(7), Filled(8)));
             EXPECT_NE(Digest(vi, kVIDigestSignature), Digest(vi, kVIDigestIdentifier));
         }},
        {"no VI or no output gives 1", [&] {
             VIGraph graph;
             LStr** out = nullptr;
             EXPECT_EQ(ComputeVIHierarchyDigest(nullptr, &out, 0, 0, 0), mgArgErr);
             // The VI is a valid one here, so only the missing output can cause the error.
             EXPECT_EQ(ComputeVIHierarchyDigest(graph.Add(Filled(1), Filled(1)), nullptr, 0, 0, 0), mgArgErr);
             EXPECT_EQ(out, nullptr);
         }},
    });
}

TEST_F(ExecBehaviorTest, TheEmbeddedBehaviourListensWhileTheContextIsInitialised) {
    ProtocolDouble protocol;
    auto* behavior = new RTEmbExecBehavior;
    // Raises the count to 1, so that the Release at the end is the one that deletes the behaviour.
    behavior->AddRef();
    RTProtocol* made = behavior->GetRTProtocol();
    // The protocol exists from construction on. The check is an ASSERT because made is
    // dereferenced right after it.
    ASSERT_NE(dynamic_cast<RTEmbProtocol*>(made), nullptr);
    EXPECT_EQ(made->GetPort(), kRTProtocolDefaultPort);
    EXPECT_EQ(made->GetCfgAccess(), nullptr);
    EXPECT_EQ(behavior->RTProtoServer(), 1);
    EXPECT_EQ(behavior->IsRemoteExecution(), 0);
    EXPECT_EQ(behavior->isOnLine(), 1);
    EXPECT_TRUE(protocol.listens.empty()) << "nothing opened before Initialize";

    // Any answer other than mgNoErr shows that Initialize hands on the listener's result. The
    // start is not undone by it: the protocol keeps its behaviour and context, and Uninitialize
    // below still has a name to withdraw.
    protocol.listenAnswer = 11;
    EXPECT_EQ(behavior->Initialize(m_context, 0, 0), 11) << "the listener's answer";
    ASSERT_EQ(protocol.listens.size(), 1u);
    EXPECT_EQ(protocol.listens[0].protocol, made);
    EXPECT_EQ(protocol.listens[0].port, 3079u);
    EXPECT_EQ(protocol.listens[0].context, "Main Application Instance");
    EXPECT_EQ(protocol.inits, 1);
    EXPECT_EQ(made->GetExecBehavior(), behavior);
    EXPECT_EQ(made->GetZBContext(), m_context);

    EXPECT_EQ(behavior->Uninitialize(), mgNoErr);
    // From here on made is only compared, never dereferenced, because Uninitialize has given up
    // the protocol.
    EXPECT_EQ(protocol.disconnects, std::vector<RTProtocol*>{made});
    // The published name is the context's name followed by "/RTServiceName".
    EXPECT_EQ(protocol.withdrawn, std::vector<std::string>{"Main Application Instance/RTServiceName"});
    EXPECT_EQ(protocol.unInits, 1);
    EXPECT_EQ(behavior->GetRTProtocol(), nullptr);
    EXPECT_EQ(behavior->Release(), 0);
}

TEST_F(ExecBehaviorTest, AReplacedProtocolIsDeleted) {
    RunCases({
        {"each protocol a behaviour is given goes once", [&] {
             CountedProtocol::s_deleted = 0;
             {
                 // The inner scope ends the behaviour's life before the final count is checked.
                 PlainRTBehavior behavior;
                 auto* first = new CountedProtocol;
                 auto* second = new CountedProtocol;
                 behavior.SetRTProtocol(first);
                 behavior.SetRTProtocol(second);
                 EXPECT_EQ(CountedProtocol::s_deleted, 1) << "the first is replaced";
                 EXPECT_EQ(behavior.GetRTProtocol(), second);
                 // Setting the protocol already held must not delete it, or the behaviour would be
                 // left with a dangling pointer.
                 behavior.SetRTProtocol(second);
                 EXPECT_EQ(CountedProtocol::s_deleted, 1) << "the same protocol again stays";
                 // Null takes the current protocol away and deletes it, which brings the count to
                 // 2.
                 behavior.SetRTProtocol(nullptr);
                 EXPECT_EQ(CountedProtocol::s_deleted, 2);
                 behavior.SetRTProtocol(new CountedProtocol);
             }
             EXPECT_EQ(CountedProtocol::s_deleted, 3) << "the last goes with the behaviour";
         }},
        {"the embedded behaviour's own protocol is replaced too", [&] {
             CountedProtocol::s_deleted = 0;
             ProtocolDouble protocol;
             {
                 RTEmbExecBehavior behavior;
                 // Replaces the protocol made by the constructor. That one is no CountedProtocol,
                 // so its deletion does not show in s_deleted; the 1 expected below is the new
                 // protocol going with the behaviour.
                 behavior.SetRTProtocol(new CountedProtocol);
                 EXPECT_EQ(behavior.RTProtoServer(), 1);
                 EXPECT_TRUE(protocol.disconnects.empty()) << "a protocol never started is not stopped";
                 EXPECT_EQ(protocol.unInits, 0);
             }
             EXPECT_EQ(CountedProtocol::s_deleted, 1);
         }},
        {"a started protocol is stopped before it goes", [&] {
             CountedProtocol::s_deleted = 0;
             ProtocolDouble protocol;
             RTEmbExecBehavior behavior;
             ASSERT_EQ(behavior.Initialize(m_context, 0, 0), mgNoErr);
             // Kept for the comparison below; after the replacement it points to a deleted object.
             RTProtocol* const started = behavior.GetRTProtocol();
             behavior.SetRTProtocol(new CountedProtocol);
             EXPECT_EQ(protocol.disconnects, std::vector<RTProtocol*>{started});
             EXPECT_EQ(protocol.withdrawn, std::vector<std::string>{"Main Application Instance/RTServiceName"});
             EXPECT_EQ(protocol.unInits, 1);
             // Uninitialize deletes the protocol held at that moment, here the counted one, and
             // leaves none behind.
             EXPECT_EQ(behavior.Uninitialize(), mgNoErr);
             EXPECT_EQ(CountedProtocol::s_deleted, 1);
             EXPECT_EQ(behavior.GetRTProtocol(), nullptr);
         }},
    });
}

TEST_F(ExecBehaviorTest, AProtocolWithoutAContextRefusesToStart) {
    ProtocolDouble protocol;
    RTEmbExecBehavior behavior;
    m_reports.clear();
    // The missing context is found before anything is opened, so no listener is asked for, and the
    // later Uninitialize succeeds with nothing to withdraw.
    EXPECT_EQ(behavior.Initialize(nullptr, 0, 0), kRTProtocolNoContextErr);
    ASSERT_EQ(m_reports.count(), 1u);
    EXPECT_EQ(m_reports.last().text, "RT Protocol is initialized with null ZBContext");
    EXPECT_EQ(m_reports.last().level, kDWarnInternal);
    EXPECT_TRUE(protocol.listens.empty());
    EXPECT_EQ(behavior.Uninitialize(), mgNoErr);
    EXPECT_TRUE(protocol.withdrawn.empty()) << "no name was published";
}

TEST_F(ExecBehaviorTest, WithoutTheProtocolLayerNothingIsOpened) {
    // No ProtocolDouble is set up in this test. Starting and stopping then succeed without doing
    // anything, and the observer is null.
    RTEmbExecBehavior behavior;
    EXPECT_EQ(behavior.Initialize(m_context, 0, 0), mgNoErr);
    EXPECT_EQ(behavior.GenerateLocalFPObserver(nullptr), nullptr);
    EXPECT_EQ(behavior.Uninitialize(), mgNoErr);
}

TEST_F(ExecBehaviorTest, AServiceNameThatCannotBeBuiltIsNotWithdrawn) {
    ProtocolDouble protocol;
    RTEmbExecBehavior behavior;
    ASSERT_EQ(behavior.Initialize(m_context, 0, 0), mgNoErr);
    RTProtocol* made = behavior.GetRTProtocol();
    // The failure is switched on only around unInit, so the allocations of the set-up and the
    // checks are not affected.
    MemInjectAllocFailures(1);
    // Called on the protocol itself, so that its own error is seen. The error does not end the
    // clean-up: the layer's part and the context are let go all the same.
    EXPECT_EQ(made->unInit(), mFullErr);
    MemInjectAllocFailures(0);
    EXPECT_TRUE(protocol.withdrawn.empty());
    EXPECT_EQ(protocol.unInits, 1) << "the protocol layer's part is still released";
    EXPECT_EQ(made->GetZBContext(), nullptr);
}

TEST_F(ExecBehaviorTest, TheLocalOperationsGoToTheExecutionSystemsBehaviour) {
    auto* vi = reinterpret_cast<VirtualInstrument*>(FakeConnection(0));
    auto* ds = reinterpret_cast<DataSpace*>(FakeConnection(1));
    auto run = [&](RTExecBehavior& b) {
        // A braced list is evaluated from left to right, so the nine calls reach the local
        // behaviour in the order written, which the recorded list below depends on.
        std::vector<MgErr> answers = {b.DownloadApp(nullptr, 0, nullptr), b.CanDoRunCommand(vi),
                                      b.DoRunCommand(vi, 2, 3),           b.DoResetCommand(vi, 0),
                                      b.ForceCompile(vi, 1),              b.DoFPCloseCommand(vi),
                                      b.Go(ds),                           b.AcquireGoRights(vi, ds),
                                      b.ResetVI(ds, 1)};
        // These six return nothing; only the recorded calls can show that they were passed on.
        b.DoFreeRunCommand(vi, 0);
        b.DoPauseCommand(vi);
        b.Resume(vi);
        b.Reset(ds, 0);
        b.Retry(vi);
        b.CallGoProcSelect(ds, 2);
        return answers;
    };
    {
        PlainRTBehavior alone;
        EXPECT_EQ(alone.GetLocalBehavior(), nullptr);
        // Without a local behaviour each of the nine answers mgNotSupported, while
        // SupportsZIdavozos answers 1.
        EXPECT_EQ(run(alone), std::vector<MgErr>(9, mgNotSupported));
        EXPECT_EQ(alone.SupportsZIdavozos(), 1);
    }
    // Set up only after the first behaviour is gone. The local behaviour is made when a behaviour
    // is constructed, as the count of 1 below shows before any operation has run.
    ExecSystemDouble exec;
    {
        PlainRTBehavior behavior;
        EXPECT_EQ(exec.made, 1);
        // 7 is the double's answer, so getting it from all nine shows that results come back
        // unchanged.
        EXPECT_EQ(run(behavior), std::vector<MgErr>(9, 7));
        EXPECT_EQ(behavior.SupportsZIdavozos(), 7);
        EXPECT_EQ(behavior.Initialize(m_context, 0, 0), mgNoErr);
        EXPECT_EQ(behavior.Uninitialize(), mgNoErr);
        // Cleared as the last step of the scope, so the count below covers just the destruction of
        // the behaviour and its local one.
        m_reports.clear();
    }
    EXPECT_EQ(exec.destroyed, 1);
    EXPECT_EQ(m_reports.count(), 0u) << "the local behaviour is released, not deleted while counted";
    EXPECT_EQ(exec.calls,
              (std::vector<std::string>{"DownloadApp", "CanDoRunCommand", "DoRunCommand 2 3", "DoResetCommand",
                                        "ForceCompile", "DoFPCloseCommand", "Go", "AcquireGoRights", "ResetVI",
                                        "DoFreeRunCommand", "DoPauseCommand", "Resume", "Reset", "Retry",
                                        "CallGoProcSelect", "SupportsZIdavozos"}))
        << "Initialize and Uninitialize do not reach the local behaviour";
}

TEST_F(ExecBehaviorTest, TheDigestVisitsEachVIOnce) {
    VIGraph graph;
    // The values are met in the order 0x30, 0x10, 0x20 but hashed as 0x10, 0x20, 0x30: the digest
    // sorts them, so the order of the calls has no influence.
    VirtualInstrument* a = graph.Add(Filled(0x30), Filled(0));
    VirtualInstrument* b = graph.Add(Filled(0x10), Filled(0));
    VirtualInstrument* c = graph.Add(Filled(0x20), Filled(0));
    graph.Calls(a, b);
    graph.Calls(b, c);
    // Closes the cycle a, b, c, and the next line adds a VI that calls itself. Each of the three
    // is still asked for its callees once.
    graph.Calls(c, a);
    graph.Calls(c, c);
    EXPECT_EQ(Digest(a, kVIDigestSignature), MD5Of({Filled(0x10), Filled(0x20), Filled(0x30)}));
    EXPECT_EQ(graph.TotalCalleeLookUps(), 3) << "a recursive hierarchy ends";

    // Thirty levels of two VIs, each calling both VIs of the level below:
    // 2^30 paths, 61 VIs.
    VIGraph diamond;
    std::vector<VIGraph::Value> values;
    // Puts n into the last two bytes, high byte first, so that byte order equals number order:
    // 1000 is 0x03E8 and gives 0x03, 0xE8. Each value is also kept for the expected digest.
    auto value = [&](int n) {
        VIGraph::Value v{};
        v[14] = static_cast<unsigned char>(n >> 8);
        v[15] = static_cast<unsigned char>(n);
        values.push_back(v);
        return v;
    };
    VirtualInstrument* top = diamond.Add(value(1000), Filled(0));
    std::vector<VirtualInstrument*> level = {top};
    for (int depth = 0; depth < 30; ++depth) {
        // Depth 0 gets the values 0 and 1, depth 29 gets 58 and 59. With 1000 for the top VI all
        // 61 values differ, so none is dropped as a duplicate.
        std::vector<VirtualInstrument*> below = {diamond.Add(value(2 * depth), Filled(0)),
                                                 diamond.Add(value(2 * depth + 1), Filled(0))};
        for (VirtualInstrument* caller : level)
            for (VirtualInstrument* callee : below)
                diamond.Calls(caller, callee);
        level = below;
    }
    // The digest takes the values in ascending order, so the top VI's 1000, stored first, is
    // hashed last.
    std::sort(values.begin(), values.end());
    EXPECT_EQ(Digest(top, kVIDigestSignature), MD5Of(values));
    // One look-up for each VI, 1 + 30 * 2. Following the paths instead of remembering visited VIs
    // would never finish in reasonable time.
    EXPECT_EQ(diamond.TotalCalleeLookUps(), 61);
    EXPECT_EQ(diamond.CalleeLookUps(top), 1);
}

TEST_F(ExecBehaviorTest, WithoutTheVILayerEveryVIHoldsZeroes) {
    // No VIGraph is set up, so a made-up address will do: the VI has no callees and its value is
    // all zeroes.
    auto* vi = reinterpret_cast<VirtualInstrument*>(FakeConnection(0));
    EXPECT_EQ(Digest(vi, kVIDigestIdentifier), MD5Of({Filled(0)}));
    LStr** out = nullptr;
    MemInjectAllocFailures(1);
    EXPECT_EQ(ComputeVIHierarchyDigest(vi, &out, 0, 0, 0), mFullErr);
    MemInjectAllocFailures(0);
    // After a failed allocation the output is still null, so the caller has nothing to free.
    EXPECT_EQ(out, nullptr);
}

}  // namespace ZB_FILE_LOCAL
