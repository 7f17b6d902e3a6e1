// Requests over loopback that run as they are read, with the classes'
// descriptors: at the root level a property get is answered while the
// user-interface loop makes no pass, unless something queued for the loop
// before it would be overtaken; nested, a set that needs the root level
// waits for the loop, and a get sent after it waits behind it.
#include <atomic>
#include <optional>

#include "editor/events/EventPosting.h"
#include "manager/app/EventQueue.h"
#include "manager/app/WindowManager.h"
#include "server/tcp/VIServerRequestsSupport.h"

namespace ZB_FILE_LOCAL {

constexpr int32_t kVIHole = 519;  // a selector of the VI class with no property
constexpr int32_t kNestedLevel = 2;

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

std::atomic<int> gQueuedRan{0};

int32_t QueuedProc(intptr_t, intptr_t, intptr_t, intptr_t) {
    ++gQueuedRan;
    return 0;
}

class VIServerRunAtOnceTest : public VIServerClassesTest {
protected:
    void SetUp() override {
        VIServerClassesTest::SetUp();
        // What earlier tests left queued for the loop would hold every
        // root-level request back while the loop makes no pass.
        for (int pass = 0; pass < 100 && WCountAvailableEvents() > 0; ++pass)
            WDispatchQueuedEvents();
        ASSERT_EQ(WCountAvailableEvents(), 0) << "events left queued that the loop does not dispatch";
        gQueuedRan = 0;
        // The engine's thread takes up the loop level the client's thread
        // asks for, queues an event when asked, and lets the loop make its
        // passes only when asked.
        onPump = [this] {
            gNestingLevel.store(m_level.load());
            if (m_queue.exchange(false)) {
                EXPECT_EQ(WPostUserProc(QueuedProc, 0, 1, 0, 0, 0, 0, 0, nullptr), mgNoErr);
            }
            m_taken = m_asked.load();
            if (m_passes)
                WMainLoop(0, 0);
        };
    }
    void TearDown() override {
        m_passes = true;
        gNestingLevel.store(m_root);
        VIServerClassesTest::TearDown();
    }

    // From the client's thread: the level, an event queued or not, and
    // passes of the loop or none, once the engine's thread has taken them up.
    void Ask(int32_t level, bool queue, bool passes) {
        m_level = level;
        m_queue = queue;
        m_passes = passes;
        int const asked = ++m_asked;
        ASSERT_TRUE(WaitFor([&] { return m_taken.load() == asked; }, std::chrono::milliseconds(kWait)));
    }

    int32_t const m_root = gNestingLevel.load();
    std::atomic<int32_t> m_level{m_root};
    std::atomic<bool> m_queue{false};
    std::atomic<bool> m_passes{false};
    std::atomic<int> m_asked{0};
    std::atomic<int> m_taken{0};
};

TEST_F(VIServerRunAtOnceTest, ARootLevelGetIsAnsweredWithoutALoopPassUnlessItWouldOvertakeAQueuedEvent) {
    RunClient([&](VIServerClient& c) {
        Greeted(c);
        Ask(m_root, false, false);
        // No pass of the loop runs a posted request: these are answered as
        // they are read.
        uint32_t const ref = Open(c, 0x100, false);
        ASSERT_NE(ref, 0u);
        ASSERT_TRUE(c.Send(0, kTSVIAttrVectorSend, 0x101, NameGet(ref)));
        EXPECT_EQ(Name(c.AwaitUid(0x101, kWait)), "adder.vi");

        Ask(m_root, true, false);
        ASSERT_TRUE(c.Send(0, kTSVIAttrVectorSend, 0x102, NameGet(ref)));
        ASSERT_TRUE(c.Ping(0x103));
        ExpectFrame(c.Receive(kWait), 0, wire::kMsgPingReply, 0x103, "the ping first");
        EXPECT_EQ(gQueuedRan.load(), 0);

        Ask(m_root, false, true);
        std::optional<Frame> const get = c.Receive(kWait);
        ExpectFrame(get, 0, kTSVIAttrVectorReturn, 0x102, "the get");
        EXPECT_EQ(Name(get), "adder.vi");
        EXPECT_EQ(gQueuedRan.load(), 1) << "the event queued before the get ran first";
    });
}

TEST_F(VIServerRunAtOnceTest, NestedASetThatNeedsTheRootLevelWaitsAndTheGetAfterItWaitsBehind) {
    RunClient([&](VIServerClient& c) {
        Greeted(c);
        Ask(m_root, false, true);
        uint32_t const ref = Open(c, 0x200, false);
        ASSERT_NE(ref, 0u);

        Ask(kNestedLevel, false, false);
        ASSERT_TRUE(c.Send(0, kTSVIAttrVectorSend, 0x201, NameGet(ref)));
        EXPECT_EQ(Name(c.AwaitUid(0x201, kWait)), "adder.vi") << "a get runs at once in a nested loop";
        ASSERT_TRUE(c.Send(0, kTSVIAttrVectorSend, 0x202, HoleSet(ref)));
        ASSERT_TRUE(c.Send(0, kTSVIAttrVectorSend, 0x203, NameGet(ref)));
        ASSERT_TRUE(c.Ping(0x204));
        // The ping is answered as it is read: both requests before it wait.
        ExpectFrame(c.Receive(kWait), 0, wire::kMsgPingReply, 0x204, "the ping first");

        Ask(m_root, false, true);
        ExpectFrame(c.Receive(kWait), 0, kTSVIAttrVectorReturn, 0x202, "the set");
        std::optional<Frame> const get = c.Receive(kWait);
        ExpectFrame(get, 0, kTSVIAttrVectorReturn, 0x203, "the get after it");
        EXPECT_EQ(Name(get), "adder.vi");
    });
}

}  // namespace ZB_FILE_LOCAL
