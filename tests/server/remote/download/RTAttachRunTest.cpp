// Attach, run, close and profiling of VIs and libraries the host sees: the
// channel rules, the answers for bad requests, and what a close leaves.
#include <gtest/gtest.h>

#include "exec/dataspace/DataSpace.h"
#include "exec/sched/ElementTracing.h"
#include "server/panel/FPObserver.h"
#include "server/panel/FPObserverList.h"
#include "server/remote/RTHostLoadFixture.h"
#include "server/remote/download/RTAttachRun.h"
#include "server/remote/download/RTHostView.h"
#include "server/remote/download/RTProfiling.h"
#include "server/remote/download/RTVISignatures.h"

namespace ZB_FILE_LOCAL {

using namespace rtdown;

class RTAttachRunTest : public RTHostLoadTest {
protected:
    std::vector<Sent> Run(uint32_t opCode, Bytes const& tail, uint32_t host = kHost) {
        Header(opCode, host, 0, int32_t(tail.size()));
        int32_t const answer = opCode == kOpDoFreeRun ? FinishDoFreeRun(m_conn, tail.data(), int32_t(tail.size()))
                                                      : FinishDoRunCommand(m_conn, tail.data(), int32_t(tail.size()));
        EXPECT_EQ(answer, 1);
        return Drain();
    }
    std::vector<Sent> Close(uint32_t opCode, uint32_t channel) {
        Header(opCode, 0, channel);
        EXPECT_EQ(opCode == kOpCloseZBLib ? DoCloseZBLib(m_conn) : DoCloseInstrument(m_conn), 1);
        return Drain();
    }
    uint32_t ChannelOfVI(VirtualInstrument* vi) { return uint32_t(vi->GetLinkObj()->GetEzbChannel()); }
};

TEST_F(RTAttachRunTest, AttachingTwiceThroughOneChannelSucceedsThroughAnotherAnswers1011) {
    ZB_SKIP_WITHOUT_CODE();
    VirtualInstrument* const vi = Downloaded("sum.vi");
    ASSERT_NE(vi, nullptr);
    for (int i = 0; i < 2; ++i) {
        std::vector<Sent> const sent = Attach("sum.vi", kHost);
        ASSERT_FALSE(sent.empty());
        EXPECT_EQ(sent[0].opCode, uint32_t(kOpAttachAck));
        EXPECT_EQ(sent[0].error, 0) << i;
        EXPECT_EQ(sent[0].linkObj, vi->GetLinkObj());
        EXPECT_EQ(sent[0].result, 0u);
    }
    EXPECT_NE(dynamic_cast<RZBEmbeddedFPObserver*>(GetLocalFPObserver(vi)), nullptr);
    std::vector<Sent> const other = Attach("sum.vi", kHost + 1);
    ASSERT_FALSE(other.empty());
    EXPECT_EQ(other[0].error, kAttachChannelErr);
    EXPECT_TRUE(m_reports.contains("FinishAttach: chanInfoP->remoteChannelID != remoteChannelID"));
    EXPECT_EQ(ChannelCount(), 1);
}

// The host waits for the answer of an attach: a VI that is not there gets
// the header alone with 1004, not silence.
TEST_F(RTAttachRunTest, AnUnknownVIIsAnsweredWithTheHeaderAlone) {
    std::vector<Sent> const sent = Attach("nowhere.vi", kHost);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].opCode, uint32_t(kOpAttachAck));
    EXPECT_EQ(sent[0].error, kAttachNotInMemoryErr);
    EXPECT_EQ(sent[0].linkObj, nullptr);
    EXPECT_EQ(sent[0].hostChannelID, kHost);
    EXPECT_TRUE(m_reports.contains("VI nowhere.vi: not in memory"));
    Bytes const cut = {0, 0, 0, 0, 9, 'a'};
    Header(kOpAttach, kHost, 0, int32_t(cut.size()));
    EXPECT_EQ(FinishAttach(m_conn, cut.data(), int32_t(cut.size())), 1);
    std::vector<Sent> const refused = Drain();
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_EQ(refused[0].error, kRunBadLengthErr) << "a name longer than the tail";
}

TEST_F(RTAttachRunTest, RunRequestsMustHoldExactlyOneName) {
    struct Case {
        char const* what;
        uint32_t opCode;
        Bytes tail;
        uint32_t reply;
        MgErr error;
    } const cases[] = {
        {"one byte too long", kOpDoRunCommand, [] { Bytes b = NameBytes("sum.vi"); b.push_back(0); return b; }(),
         kOpDoRunCommandAck, kRunBadLengthErr},
        {"one byte short", kOpDoRunCommand, [] { Bytes b = NameBytes("sum.vi"); b.pop_back(); return b; }(),
         kOpDoRunCommandAck, kRunBadLengthErr},
        {"empty", kOpDoFreeRun, {}, kOpDoFreeRunAck, kRunBadLengthErr},
        {"not in memory", kOpDoRunCommand, NameBytes("nowhere.vi"), kOpDoRunCommandAck, kAttachNotInMemoryErr},
        {"free run not in memory", kOpDoFreeRun, NameBytes("nowhere.vi"), kOpDoFreeRunAck, kAttachNotInMemoryErr},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Sent> const sent = Run(c.opCode, c.tail);
        ASSERT_EQ(sent.size(), 1u) << "no VI, no state";
        EXPECT_EQ(sent[0].opCode, c.reply);
        EXPECT_EQ(sent[0].error, c.error);
        EXPECT_EQ(sent[0].ansSeqNo, m_seq);
    }
    EXPECT_TRUE(m_reports.contains("FinishDoRunCommand: invalid message length"));
}

TEST_F(RTAttachRunTest, ARunThroughAnotherChannelIsRefusedAndNothingRuns) {
    ZB_SKIP_WITHOUT_CODE();
    VirtualInstrument* const vi = Downloaded("sum.vi");
    ASSERT_NE(vi, nullptr);
    uint32_t const runs = vi->GetDataBlock()->Header()->runCounter;
    std::vector<Sent> const sent = Run(kOpDoRunCommand, NameBytes("sum.vi"), kHost + 1);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].error, kAttachChannelErr);
    EXPECT_EQ(sent[1].opCode, uint32_t(kOpVIStateInfo)) << "the VI's state follows its answer";
    EXPECT_EQ(vi->GetDataBlock()->Header()->runCounter, runs);
}

// The close notice is built while the channel is there, so the host learns
// which of its channels went.
TEST_F(RTAttachRunTest, CloseTellsTheHostTheChannelAndLeavesNothing) {
    ZB_SKIP_WITHOUT_CODE();
    VirtualInstrument* const vi = Downloaded("sum.vi");
    ASSERT_NE(vi, nullptr);
    uint32_t const channel = ChannelOfVI(vi);
    ASSERT_NE(channel, 0u);
    std::vector<Sent> const sent = Close(kOpCloseInstrument, channel);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].opCode, uint32_t(kOpInstrumentClosed));
    EXPECT_EQ(sent[0].channelID, channel);
    EXPECT_EQ(sent[0].hostChannelID, kHost);
    EXPECT_EQ(sent[0].linkObj, nullptr) << "the VI is going away";
    EXPECT_EQ(InMemory("sum.vi"), nullptr);
    EXPECT_EQ(ChannelCount(), 0);
    EXPECT_TRUE(gRTCachedVISignaturesList.empty());
    EXPECT_EQ(RTHostBytesCount(), 0);
    EXPECT_TRUE(Close(kOpCloseInstrument, channel).empty()) << "a channel that is gone";
}

TEST_F(RTAttachRunTest, ALibraryCloseTellsTheHostItsChannels) {
    ZB_SKIP_WITHOUT_CODE();
    VirtualInstrument* const vi = Downloaded("sum.vi");
    ASSERT_NE(vi, nullptr);
    uint32_t const channel = ChannelOfVI(vi);
    std::vector<Sent> const sent = Close(kOpCloseZBLib, channel);
    EXPECT_TRUE(m_reports.contains("DoCloseZBLib on sum.vi!")) << "a VI's channel, closed all the same";
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent[0].opCode, uint32_t(kOpZBLibClosed));
    EXPECT_EQ(sent[0].channelID, channel);
    EXPECT_EQ(sent[0].hostChannelID, kHost);
    EXPECT_EQ(ChannelCount(), 0);
    EXPECT_EQ(InMemory("sum.vi"), nullptr) << "the link object closed";
}

TEST_F(RTAttachRunTest, ProfileRecordsMarkTheVIsOfTheirKind) {
    ZB_SKIP_WITHOUT_CODE();
    VirtualInstrument* const vi = Downloaded("sum.vi");
    ASSERT_NE(vi, nullptr);
    int16_t const kind = vi->GetVIType();
    Bytes tail(12, 0);
    tail[7] = 1;
    auto record = [&tail](uint32_t channel, uint32_t flags, int16_t recordKind) {
        AppendWord(tail, channel);
        AppendWord(tail, flags);
        tail.push_back(uint8_t(uint16_t(recordKind) >> 8));
        tail.push_back(uint8_t(recordKind));
        tail.push_back(0);
        tail.push_back(0);
    };
    record(kHost + 9, kVIProfileFlag, kind);
    record(kHost, kVIProfileFlag, int16_t(kind + 1));
    uint32_t const before = vi->GetVIFlags4();
    int32_t const state = VIProfileState();
    EXPECT_EQ(GetVIFlagsAndSetProfOn(m_conn, tail.data(), int32_t(tail.size())), 1);
    EXPECT_EQ(vi->GetVIFlags4(), before) << "another kind is skipped";
    EXPECT_TRUE(m_reports.contains("GetVIFlagsAndSetProfOn: VI not found"));
    EXPECT_TRUE(m_reports.contains("GetVIFlagsAndSetProfOn: remote and embedded VI types don't match"));
    record(kHost, kVIProfileFlag | 0x1, kind);
    EXPECT_EQ(GetVIFlagsAndSetProfOn(m_conn, tail.data(), int32_t(tail.size())), 1);
    EXPECT_EQ(vi->GetVIFlags4(), before | kVIProfileFlag) << "only the profile bit";
    EXPECT_EQ(gVIProfile.memory, 1);
    EXPECT_EQ(VIProfileState(), 1);
    SetVIProfileState(state);
}

TEST_F(RTAttachRunTest, ARequestOfRecordZeroOnlySetsTheOption) {
    Bytes tail(12, 0);
    tail[7] = 3;
    int32_t const state = VIProfileState();
    EXPECT_EQ(GetVIFlagsAndSetProfOn(m_conn, tail.data(), int32_t(tail.size())), 1);
    EXPECT_EQ(gVIProfile.memory, 3);
    EXPECT_EQ(VIProfileState(), 1);
    gVIProfile.memory = 0;
    SetVIProfileState(state);
}

using namespace rtdown;

// A bounded load: 50 VIs downloaded, attached and asked to run 20 times
// each; every request is answered once, in order, each run request followed
// by its VI's state; closing them all leaves no VI, channel or observer.
TEST_F(RTHostLoadTest, FiftyVIsDownloadedAttachedRunAndClosed) {
    ZB_SKIP_WITHOUT_CODE();
    constexpr int kVIs = 50;
    constexpr int kRuns = 20;
    Bytes const image = Fixture("sum.vi");
    std::vector<VirtualInstrument*> vis;
    for (int i = 0; i < kVIs; ++i) {
        DownloadTail t;
        t.name = "sum-" + std::to_string(i) + ".vi";
        t.image = image;
        t.signature[0] = uint8_t(i);
        std::vector<Sent> const sent = Download(t, kHost + uint32_t(i));
        ASSERT_EQ(sent.size(), 3u) << i << ": " << Describe(sent);
        ASSERT_EQ(sent[0].error, 0) << i;
        EXPECT_EQ(sent[0].ansSeqNo, m_seq);
        vis.push_back(InMemory(t.name));
        ASSERT_NE(vis.back(), nullptr);
        std::vector<Sent> const attached = Attach(t.name, kHost + uint32_t(i));
        ASSERT_FALSE(attached.empty());
        EXPECT_EQ(attached[0].error, 0);
    }
    for (int run = 0; run < kRuns; ++run)
        for (int i = 0; i < kVIs; ++i) {
            Bytes const name = NameBytes("sum-" + std::to_string(i) + ".vi");
            Header(kOpDoRunCommand, kHost + uint32_t(i), 0, int32_t(name.size()));
            ASSERT_EQ(FinishDoRunCommand(m_conn, name.data(), int32_t(name.size())), 1);
            std::vector<Sent> const sent = Drain();
            ASSERT_EQ(sent.size(), 2u);
            EXPECT_EQ(sent[0].opCode, uint32_t(kOpDoRunCommandAck));
            EXPECT_EQ(sent[0].ansSeqNo, m_seq) << "answered once, in order";
            EXPECT_EQ(sent[0].linkObj, vis[size_t(i)]->GetLinkObj());
            EXPECT_EQ(sent[1].opCode, uint32_t(kOpVIStateInfo));
            EXPECT_EQ(sent[1].hostChannelID, kHost + uint32_t(i));
        }
    EXPECT_EQ(ChannelCount(), kVIs);
    for (int i = 0; i < kVIs; ++i) {
        Header(kOpCloseInstrument, 0, uint32_t(vis[size_t(i)]->GetLinkObj()->GetEzbChannel()));
        ASSERT_EQ(DoCloseInstrument(m_conn), 1);
        std::vector<Sent> const sent = Drain();
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].opCode, uint32_t(kOpInstrumentClosed));
        EXPECT_EQ(sent[0].hostChannelID, kHost + uint32_t(i));
    }
    EXPECT_EQ(ChannelCount(), 0);
    EXPECT_EQ(TestSetCount(Context()), 0) << "no VI left";
    EXPECT_TRUE(gRTCachedVISignaturesList.empty());
    EXPECT_EQ(RTHostBytesCount(), 0);
}

}  // namespace ZB_FILE_LOCAL
