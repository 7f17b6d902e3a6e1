// Requests over loopback that run as they are read, with the classes'
// descriptors: at the root level a property get is answered while the
// user-interface loop makes no pass; nested, a set that needs the root
// level waits for the loop, and a get sent after it waits behind it.
#include <atomic>
#include <optional>

#include "server/tcp/VIServerRequestsSupport.h"

namespace ZB_FILE_LOCAL {

constexpr int32_t kVIHole = 519;  // a selector of the VI class with no property

// A set of a selector the VI class does not describe: its flags are
// unknown, so nested it waits for the root level.
Bytes HoleSet(uint32_t ref) {
    std::vector<wire::VectorEntry> vi(1);
    vi[0].selector = kVIHole;
    vi[0].type = wire::Int32();
    vi[0].value = wire::Num(1);
    Bytes body = wire::EncodeVector(kPeer, kTSVIAttrVectorSend, false, vi, wire::Writer().U32(ref).I32(2).bytes());
    Bytes const options = wire::Writer().U32(0).bytes();
    body.insert(body.end(), options.begin(), options.end());
    return body;
}

class VIServerRunAtOnceTest : public VIServerClassesTest {
protected:
    void TearDown() override {
        gNestingLevel.store(m_nesting);
        VIServerClassesTest::TearDown();
    }

    int32_t const m_nesting = gNestingLevel.load();
};

TEST_F(VIServerRunAtOnceTest, ARootLevelGetIsAnsweredWithoutALoopPassAndNestedRequestsKeepTheirOrder) {
    enum Phase { kRootNoPasses, kNestedNoPasses, kRootWithPasses };
    std::atomic<int> phase{kRootNoPasses};
    std::atomic<int> applied{-1};
    int32_t const root = gNestingLevel.load();
    // The user-interface thread's loop level as the phase says; the loop
    // makes its passes only in the last phase.
    onPump = [&] {
        int const p = phase.load();
        gNestingLevel.store(p == kNestedNoPasses ? 2 : root);
        applied = p;
        if (p == kRootWithPasses)
            WMainLoop(0, 0);
    };
    RunClient([&](VIServerClient& c) {
        Greeted(c);
        // No pass of the loop runs a posted request: these are answered as
        // they are read.
        uint32_t const ref = Open(c, 0x100, false);
        ASSERT_NE(ref, 0u);
        ASSERT_TRUE(c.Send(0, kTSVIAttrVectorSend, 0x101, NameGet(ref)));
        EXPECT_EQ(Name(c.AwaitUid(0x101, kWait)), "adder.vi");

        phase = kNestedNoPasses;
        ASSERT_TRUE(WaitFor([&] { return applied.load() == kNestedNoPasses; }, std::chrono::milliseconds(kWait)));
        ASSERT_TRUE(c.Send(0, kTSVIAttrVectorSend, 0x102, HoleSet(ref)));
        ASSERT_TRUE(c.Send(0, kTSVIAttrVectorSend, 0x103, NameGet(ref)));
        ASSERT_TRUE(c.Ping(0x104));
        // The ping is answered as it is read: both requests before it wait.
        ExpectFrame(c.Receive(kWait), 0, wire::kMsgPingReply, 0x104, "the ping first");

        phase = kRootWithPasses;
        std::optional<Frame> const set = c.Receive(kWait);
        ExpectFrame(set, 0, kTSVIAttrVectorReturn, 0x102, "the set");
        std::optional<Frame> const get = c.Receive(kWait);
        ExpectFrame(get, 0, kTSVIAttrVectorReturn, 0x103, "the get after it");
        EXPECT_EQ(Name(get), "adder.vi");
    });
}

}  // namespace ZB_FILE_LOCAL
