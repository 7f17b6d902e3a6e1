// The single-stepping hand-over over loopback: the element that heads the
// single-stepping queue is taken off it, and the host gets
// kOpDeQNodeFlagEnQRunQAck with the hand-over's result on its channel.
#include "server/remote/connections/RTSingleStep.h"

#include <cstring>

#include "exec/sched/VIEntryRecord.h"
#include "manager/numeric/ByteOrder.h"
#include "server/remote/RTConnTestSupport.h"

namespace ZB_FILE_LOCAL {

constexpr uint32_t kHostChannel = 21;
constexpr uint32_t kRequestSeq = 77;

// A data space whose top element (index 1) the hand-over may take.
struct StepDataSpace {
    // The memset wipes the whole header, so the tag and the top element have to be written after
    // it. The element points back at this object's own ds, so a copied StepDataSpace would still
    // refer to the first one.
    StepDataSpace() {
        std::memset(&ds, 0, sizeof ds);
        ds.verifier = kDataSpaceTag;
        ds.topElement.ds = &ds;
        ds.topElement.index = 1;
    }
    DSHeader ds;
};

// What the single-stepping queue's operation saw, and its answer.
struct SeenTake {
    DSHeader* ds = nullptr;
    QElement* element = nullptr;
    int32_t answer = 0;
    int calls = 0;
};
// The hook is a lambda without captures and cannot carry state of its own, so what it sees and
// what it answers pass through this global. SetUp clears it for each test.
SeenTake gTake;

class RTSingleStepTest : public RTConnFixture {
protected:
    void SetUp() override {
        RTConnFixture::SetUp();
        gTake = {};
    }
    // The hook is global and outlives the fixture object, so it is emptied here; otherwise a later
    // test would start with this test's queue.
    void TearDown() override {
        gRTSingleStepHooks.deQSingleStepFirst.store(nullptr);
        RTConnFixture::TearDown();
    }
    // The lambda reads the answer when it is called, not when it is installed. Resetting gTake
    // after InstallQueue would therefore turn the answer into 0.
    static void InstallQueue(int32_t answer) {
        gTake.answer = answer;
        gRTSingleStepHooks.deQSingleStepFirst.store([](DSHeader* ds, QElement* element) {
            gTake.ds = ds;
            gTake.element = element;
            ++gTake.calls;
            return gTake.answer;
        });
    }
    // The request's header as it arrives: big-endian, element index at 56.
    static std::array<unsigned char, kHTPHeaderSize> Request(int32_t qIndex) {
        std::array<unsigned char, kHTPHeaderSize> h{};
        SetALong(h.data() + kHTPSeq, static_cast<int32_t>(kRequestSeq));
        SetALong(h.data() + kHTPOpCode, kOpDeQNodeFlagEnQRunQ);
        SetALong(h.data() + kHTPHostChannelID, static_cast<int32_t>(kHostChannel));
        SetALong(h.data() + kHTPChannelID, 9);
        SetALong(h.data() + 56, qIndex);
        return h;
    }
    // The acknowledgement the host receives.
    std::optional<wire::HTPMessage> Ack() {
        std::optional<wire::HTPMessage> got;
        // Each try waits only briefly, so that control returns to the pump between tries. If
        // nothing arrives, the result stays empty, and callers must test has_value() before
        // reading it.
        EXPECT_TRUE(PumpUntil([&] {
            got = m_client.Await(kOpDeQNodeFlagEnQRunQAck, kRequestSeq, 1);
            return got.has_value();
        }));
        return got;
    }
};

TEST_F(RTSingleStepTest, TheHeadOfTheQueueIsHandedOverAndAcknowledged) {
    Accept();
    StepDataSpace step;
    InstallQueue(0);
    auto const request = Request(1);
    EXPECT_EQ(RTDeQNodeFlagEnQRunQ(m_protocol, &step.ds, request.data()), mgNoErr);
    EXPECT_EQ(gTake.calls, 1);
    EXPECT_EQ(gTake.ds, &step.ds);
    EXPECT_EQ(gTake.element, &step.ds.topElement);
    std::optional<wire::HTPMessage> const ack = Ack();
    ASSERT_TRUE(ack.has_value());
    EXPECT_EQ(ack->header.error, 0);
    // The request carries two channel numbers, 21 for the host and 9 for the target; the
    // acknowledgement must come back on 21.
    EXPECT_EQ(ack->header.hostChannelID, kHostChannel);
}

TEST_F(RTSingleStepTest, MissingElementOrQueueAnswers16) {
    struct Case {
        char const* name;
        bool queue;
        int32_t qIndex;
        bool liveDataSpace;
    };
    Case const cases[] = {
        {"no single-stepping queue", false, 1, true},
        {"an index without element", true, 0, true},
        {"a data space that is gone", true, 1, false},
    };
    Accept();
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        StepDataSpace step;
        // The memory stays valid here; only the tag is gone. Index and queue are good in this
        // case, so the tag alone must cause the refusal.
        if (!c.liveDataSpace)
            step.ds.verifier = 0;
        gTake = {};
        // The installed queue would answer 1, but gTake.calls must stay 0: the element and the
        // data space are checked before the queue is asked.
        if (c.queue)
            InstallQueue(1);
        else
            gRTSingleStepHooks.deQSingleStepFirst.store(nullptr);
        auto const request = Request(c.qIndex);
        CapturedReports reports;
        // The caller gets the same code as the host reads in the acknowledgement, so a refused
        // request is still answered.
        EXPECT_EQ(RTDeQNodeFlagEnQRunQ(m_protocol, &step.ds, request.data()), kRTSingleStepMissing);
        EXPECT_TRUE(reports.contains("Wrong qIndex or No Single stepping Que !!!"));
        EXPECT_EQ(gTake.calls, 0);
        std::optional<wire::HTPMessage> const ack = Ack();
        ASSERT_TRUE(ack.has_value());
        EXPECT_EQ(ack->header.error, kRTSingleStepMissing);
    }
}

TEST_F(RTSingleStepTest, SendersNeedADataSpaceAndAConnectedVI) {
    Accept();
    StepDataSpace step;
    EXPECT_EQ(RTSendDelQEFromHiliteList(nullptr, 1), mgArgErr);
    EXPECT_EQ(RTSendDeQNodeFlagEnQRunQ(nullptr, 1, 2, 3), mgArgErr);
    // The zeroed data space has no connected VI. That counts as nothing to send rather than as an
    // error, unlike the null data space above, and the write queue stays empty after all four
    // calls.
    EXPECT_EQ(RTSendDelQEFromHiliteList(&step.ds, 1), mgNoErr);
    EXPECT_EQ(RTSendDeQNodeFlagEnQRunQ(&step.ds, 1, 2, 3), mgNoErr);
    EXPECT_EQ(m_conn->writeQueue.Count(), 0);
}

}  // namespace ZB_FILE_LOCAL
