// Golden packets of the target-to-host builder, one per row: the header's
// words and the tail as a host decodes them, in the target's order and,
// converted for a little-endian host, turned back by the test kit's own
// layout into the same bytes.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <vector>

#include "context/execbehavior/RTOpCodes.h"
#include "manager/numeric/ByteOrder.h"
#include "manager/path/FlatPathRecord.h"
#include "server/remote/RTPanelFixture.h"
#include "server/remote/connections/RTChannels.h"
#include "server/remote/connections/RTConnection.h"
#include "server/remote/connections/RTConnectionIO.h"
#include "server/remote/messages/RTBuildHooks.h"
#include "server/remote/messages/RTMessageBuild.h"
#include "server/remote/packets/HTPEndianize.h"
#include "support/CapturedReports.h"
#include "support/PathTestSupport.h"
#include "wire/HTPWire.h"

namespace rtpanel {
namespace {

using wire::Bytes;
// Differs from the 9 that Msg puts into the message, so the header tells which of the two channels
// was used.
constexpr uint32_t kChannel = 0x77;

// The outcome of one build. After an error or a length of 0 everything but the error stays empty,
// so the tests take empty bytes to mean that nothing would be sent.
struct Built {
    MgErr err = mgNoErr;
    Bytes bytes;
    wire::HTPHeader header;
    Bytes tail;
};

// The builder runs against a real connection object, while the questions it asks about link
// objects go to hooks set here. Those hooks answer from the static members s_vi and s_channel,
// which a test may change between two builds. All three hook tables are copied before the first
// change and put back whole.
class RTMessageBuildTest : public RTPanelFixture {
protected:
    void SetUp() override {
        RTPanelFixture::SetUp();
        m_channels = GetRTChannelHooks();
        m_build = GetRTBuildHooks();
        m_actions = GetRTActionHooks();
        GetRTActionHooks().buildPacket = RTBuildPacket;
        RTChannelHooks& ch = GetRTChannelHooks();
        // The link object of these tests is the address of a plain integer, so the hooks accept
        // whatever they are given and do not look inside it.
        ch.isValidLinkObj = [](void*) { return true; };
        ch.isVILinkObj = [](void*) { return true; };
        ch.ezbChannel = [](void*) -> MagicCookie_t { return s_channel; };
        s_vi = VI();
        GetRTBuildHooks().linkObjVI = [](void*) { return s_vi; };
        m_conn = new RTEmbConnection(nullptr, reinterpret_cast<unsigned char const*>("\x04" "host"), 0, 0);
        s_channel = kChannel;
    }
    void TearDown() override {
        // The connection goes first, while the hooks it was built with are still in place.
        delete m_conn;
        GetRTChannelHooks() = m_channels;
        GetRTBuildHooks() = m_build;
        GetRTActionHooks() = m_actions;
        s_vi = nullptr;
        RTPanelFixture::TearDown();
    }

    // The header values differ from each other, so a word written to the wrong place is noticed.
    // Parameters that are not named stay 0.
    MsgInfo Msg(uint32_t opCode, std::map<int32_t, uintptr_t> const& params = {}) {
        MsgInfo m{};
        m.seqNo = 5;
        m.opCode = opCode;
        m.linkObj = &m_link;
        m.channelID = 9;
        m.hostChannelID = 3;
        m.ansSeqNo = 4;
        for (auto const& [i, v] : params)
            m.params[i] = v;
        return m;
    }

    // Takes the message by value, so changes the builder makes to it are lost to the caller. A
    // test that looks at the message afterwards has to call BuildPacket itself.
    Built Build(MsgInfo m) {
        Built b;
        unsigned char* packet = nullptr;
        uint32_t length = 0;
        // Stale bytes where reserved words and unwritten tail bytes go.
        std::memset(*m_conn->outBuffer, 0xA5, static_cast<size_t>(DSGetHandleSize(m_conn->outBuffer)));
        b.err = m_conn->BuildPacket(&m, &packet, &length);
        if (b.err || length == 0)
            return b;
        // Copied out, because the next Build fills the connection's buffer with stale bytes again.
        b.bytes.assign(packet, packet + length);
        b.header = wire::DecodeHTPHeader(b.bytes.data());
        // The header takes 100 bytes and all that follows is the tail, whose size the header must
        // state correctly.
        b.tail.assign(b.bytes.begin() + 100, b.bytes.end());
        EXPECT_EQ(b.header.tailSz, static_cast<int32_t>(b.tail.size()));
        // The packet is converted for a little-endian host by the target's code and turned back by
        // the test kit's separate layout. A field that only one of them knows, or knows with
        // another width, leaves the bytes different from the original.
        Bytes little = b.bytes;
        EXPECT_EQ(EndianizePacket(little.data(), little.size()), mgNoErr) << m.opCode;
        EXPECT_TRUE(wire::HTPSwapPacket(little, true)) << m.opCode;
        EXPECT_EQ(little, b.bytes) << "little-endian host, op-code " << m.opCode;
        return b;
    }

    // Reads four bytes in the target's order without checking the range, so the offset has to lie
    // at least four bytes before the end of the tail.
    static uint32_t TailWord(Built const& b, size_t at) { return static_cast<uint32_t>(GetALong(b.tail.data() + at)); }

    RTEmbConnection* m_conn = nullptr;
    int32_t m_link = 0;
    RTChannelHooks m_channels;
    RTBuildHooks m_build;
    RTActionHooks m_actions;
    inline static VirtualInstrument* s_vi = nullptr;
    inline static MagicCookie_t s_channel = 0;
};

TEST_F(RTMessageBuildTest, TheCommonHeaderHasItsWordsAndZerosElsewhere) {
    Built const b = Build(Msg(kOpPingAck));
    ASSERT_EQ(b.err, mgNoErr);
    ASSERT_EQ(b.bytes.size(), 100u);
    EXPECT_EQ(b.header.seq, 5u);
    EXPECT_EQ(b.header.opCode, uint32_t{kOpPingAck});
    EXPECT_EQ(b.header.hostChannelID, 3u);
    EXPECT_EQ(b.header.channelID, kChannel) << "the link object's channel";
    EXPECT_EQ(b.header.answeredSeq, 4u);
    EXPECT_EQ(b.header.reserved1, 0u);
    EXPECT_EQ(b.header.reserved2, 0u);
    for (uint32_t w : b.header.params)
        EXPECT_EQ(w, 0u);
}

TEST_F(RTMessageBuildTest, WithoutALinkObjectTheMessagesChannelIsUsed) {
    // With no link object there is nothing to ask for a channel, and the 9 from Msg goes into the
    // header.
    MsgInfo m = Msg(kOpPingAck);
    m.linkObj = nullptr;
    EXPECT_EQ(Build(m).header.channelID, 9u);
}

// Rows that copy parameter words into the header.
TEST_F(RTMessageBuildTest, ParameterRowsCopyTheirWords) {
    struct Case {
        uint32_t opCode;
        std::map<size_t, uint32_t> words;  // header offset -> P(offset's word)
    };
    // Parameter i belongs at header offset 32 + 4 * i, so p(1) is found at 36 and p(6) at 56. The
    // value carries its own index, which makes a misplaced word easy to recognise in a failure.
    auto const p = [](int32_t i) { return static_cast<uint32_t>(0x1000 + i); };
    std::vector<Case> const cases = {
        {32, {{56, p(6)}, {60, p(7)}, {64, p(8)}, {68, p(9)}, {72, p(10)}}},
        {47, {{56, p(6)}, {60, p(7)}, {64, p(8)}, {68, p(9)}, {72, p(10)}}},
        {46, {{36, p(1)}, {40, p(2)}}},
        {1104, {{44, p(3)}}},
        {1167, {{44, p(3)}}},
        {1136, {{56, p(6)}, {68, 0}}},
        {1151, {{36, p(1)}, {40, p(2)}, {44, p(3)}}},
        {1162, {{56, p(6)}, {60, p(7)}, {64, p(8)}, {68, 0}}},
        {1183, {{36, p(1)}}},
        {1187, {{36, p(1)}}},
        {1184, {{36, p(1)}, {40, p(2)}, {44, p(3)}, {48, p(4)}}},
        {1185, {{36, p(1)}, {40, p(2)}, {44, p(3)}, {48, p(4)}}},
        {1189, {{36, p(1)}, {40, p(2)}, {44, p(3)}}},
        {1212, {{36, p(1)}, {40, p(2)}}},
        {1217, {{40, p(2)}}},
    };
    std::map<int32_t, uintptr_t> params;
    // All fifteen parameters are filled, also those a row does not use, so that a row copying one
    // word too many is caught.
    for (int32_t i = 1; i <= 15; ++i)
        params[i] = p(i);
    for (Case const& c : cases) {
        Built const b = Build(Msg(c.opCode, params));
        ASSERT_EQ(b.err, mgNoErr) << c.opCode;
        EXPECT_EQ(b.tail.size(), 0u) << c.opCode;
        // Visits the fifteen words from 36 to 92. An offset the row does not list must be 0, so
        // the entries that give 0 for 68 only spell out what would be expected anyway.
        for (size_t off = 36; off < 96; off += 4) {
            auto const it = c.words.find(off);
            EXPECT_EQ(b.header.Param(off), it == c.words.end() ? 0u : it->second) << c.opCode << " word " << off;
        }
    }
    Built const step = Build(Msg(kOpDoMultiDebugStep, params));
    // The multiple debug step is the row that copies everything: offset 36 gives parameter 1 and
    // offset 92 gives parameter 15.
    for (size_t off = 36; off < 96; off += 4)
        EXPECT_EQ(step.header.Param(off), p(static_cast<int32_t>((off - 32) / 4)));
}

TEST_F(RTMessageBuildTest, HeaderOnlyRowsAndUnknownOpCodes) {
    for (uint32_t op : {11u, 12u, 40u, 48u, 1102u, 1113u, 1128u, 1164u, 1192u, 1200u, 1219u}) {
        // The parameter is set to 7 so that the 0 expected at offset 36 shows it was left out on
        // purpose.
        Built const b = Build(Msg(op, {{1, 7}}));
        EXPECT_EQ(b.err, mgNoErr) << op;
        EXPECT_EQ(b.bytes.size(), 100u) << op;
        EXPECT_EQ(b.header.Param(36), 0u) << op;
    }
    for (uint32_t op : {1101u, 1137u, 1175u, 1206u, 1209u, 1221u, 99u}) {
        CapturedReports reports;
        Built const b = Build(Msg(op));
        EXPECT_NE(b.err, mgNoErr) << op;
        EXPECT_TRUE(b.bytes.empty()) << op;
        EXPECT_TRUE(reports.contains("RTEbmConnection::BuildPacket: unhandled opCode ")) << op;
        // Build had filled the buffer with 0xA5, so a 0 in the op-code word was written by the
        // builder. What remains in the buffer therefore does not name an operation.
        EXPECT_EQ(GetALong(*m_conn->outBuffer + 4), 0) << "op-code 0 left for " << op;
    }
    EXPECT_TRUE(Build(Msg(0)).bytes.empty());
}

TEST_F(RTMessageBuildTest, SetVIStateCarriesTheVIWordsAndDataSpaceBytes) {
    VI()->SetVIInstrState(0x12345678);
    // Of 0x35 only the low digit is expected in the packet, as 0x5.
    VI()->SetExecState(0x35);
    H()->retryRequested = 1;
    H()->callSiteFlagged = 2;
    H()->callerHolds = 3;
    H()->startedFromTop = 4;
    // The first and the third element of panelActivity are sent, and the second is not. The eight
    // values 1 to 8 are single bytes, so their order at offsets 56 to 63 can be read off directly.
    H()->panelActivity[0] = 5;
    H()->panelActivity[2] = 6;
    H()->resetMarker = 7;
    H()->resetState = 8;
    Built const b = Build(Msg(kOpSetVIState));
    EXPECT_EQ(b.header.Param(36), 0x12345678u);
    EXPECT_EQ(b.header.Param(40), 0x5u);
    EXPECT_EQ(Bytes(b.bytes.begin() + 56, b.bytes.begin() + 64), (Bytes{1, 2, 3, 4, 5, 6, 7, 8}));
}

TEST_F(RTMessageBuildTest, TheVIStateBlockOfAttachAndStateMessages) {
    VI()->SetVIInstrState(0x800C0);
    VI()->SetExecState(0x12);
    H()->reserved212 = 0xCAFE;
    H()->retryRequested = 1;
    H()->debugFlags = 9;
    // The state block sends the low byte of each entry: 0x101 becomes 1, 0x102 becomes 2 and 0x1FF
    // becomes 0xFF.
    uint32_t flags[3] = {0x101, 0x102, 0x1FF};
    H()->tableA = flags;
    H()->tableACount = 3;
    for (uint32_t op : {uint32_t{kOpVIStateInfo}, uint32_t{kOpAttachAck}}) {
        Built const b = Build(Msg(op));
        ASSERT_EQ(b.err, mgNoErr);
        // The size is 307: a fixed block of 296, the number of flags (4), one byte for each of the
        // 3 flags, and the number of highlight records (4). That last count therefore begins at
        // 303 and is not aligned.
        ASSERT_EQ(b.tail.size(), 296u + 4 + 3 + 4) << "M = 0 without a highlight table";
        EXPECT_EQ(TailWord(b, 0), 0xC0u) << "bit 0x80000 cleared while busy";
        EXPECT_EQ(TailWord(b, 4), 0x2u);
        // These bytes must be cleared by the builder, since the buffer held 0xA5 before.
        EXPECT_EQ(b.tail[16], 0);
        EXPECT_EQ(b.tail[17], 0);
        EXPECT_EQ(GetAWord(b.tail.data() + 18), 1);
        EXPECT_EQ(GetAWord(b.tail.data() + 32), 9);
        EXPECT_EQ(b.tail[34], 0);
        EXPECT_EQ(TailWord(b, 36), 0xCAFEu);
        // The name is a Pascal string: its length 8 at offset 40 and the characters from 41 on.
        EXPECT_EQ(b.tail[40], 8);
        EXPECT_EQ(std::memcmp(b.tail.data() + 41, "panel.vi", 8), 0);
        EXPECT_EQ(TailWord(b, 296), 3u);
        EXPECT_EQ(Bytes(b.tail.begin() + 300, b.tail.begin() + 303), (Bytes{1, 2, 0xFF}));
        EXPECT_EQ(TailWord(b, 303), 0u);
    }
    // The table is a local array, so the data space has to let go of it before the test returns.
    H()->tableA = nullptr;
    H()->tableACount = 0;
    VI()->SetDataBlock(nullptr);
    EXPECT_TRUE(Build(Msg(kOpVIStateInfo)).bytes.empty()) << "no data space, nothing sent";
    // The fixture's data space is attached again for the tear-down.
    VI()->SetDataBlock(DS());
}

// The host waits for the answer to its attach: one for a VI that is not
// there is sent as the header alone, while a state message without a VI is
// not sent at all.
TEST_F(RTMessageBuildTest, AnAttachAcknowledgementWithoutAVIIsTheHeaderAlone) {
    for (uint32_t op : {uint32_t{kOpAttachAck}, uint32_t{kOpVIStateInfo}}) {
        MsgInfo m = Msg(op);
        m.linkObj = nullptr;
        m.error = 1004;
        unsigned char* packet = nullptr;
        uint32_t length = 0;
        MgErr const err = m_conn->BuildPacket(&m, &packet, &length);
        if (op == kOpVIStateInfo) {
            // An error and a length of 0 both count as nothing sent, so the test accepts either.
            EXPECT_TRUE(err != mgNoErr || length == 0) << "no VI, no state";
            continue;
        }
        ASSERT_EQ(err, mgNoErr);
        ASSERT_EQ(length, 100u);
        wire::HTPHeader const h = wire::DecodeHTPHeader(packet);
        EXPECT_EQ(h.opCode, uint32_t{kOpAttachAck});
        EXPECT_EQ(h.error, 1004);
        EXPECT_EQ(h.answeredSeq, 4u);
        EXPECT_EQ(h.hostChannelID, 3u);
        EXPECT_EQ(h.tailSz, 0);
    }
}

TEST_F(RTMessageBuildTest, AnAttachAcknowledgementCarriesTheHighlightRecords) {
    VI()->SetVIInstrState(0x40);
    // Nine words make three records of 12 bytes each.
    uint32_t records[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    H()->highlightTable = records;
    H()->cloneCount = 0;
    Built const attach = Build(Msg(kOpAttachAck));
    // With no flags the fixed block and its count end at 300. The record count takes 4 bytes more,
    // and the records themselves begin at 304.
    ASSERT_EQ(attach.tail.size(), 300u + 4 + 3 * 12);
    EXPECT_EQ(TailWord(attach, 300), 3u);
    for (size_t i = 0; i < 9; ++i)
        EXPECT_EQ(TailWord(attach, 304 + 4 * i), records[i]);
    EXPECT_EQ(Build(Msg(kOpVIStateInfo)).tail.size(), 304u) << "the state message has none";
    H()->highlightTable = nullptr;
}

TEST_F(RTMessageBuildTest, DisplayUpdatesNeedAChannel) {
    // The four bytes are all different, so the tail shows that the value goes out in the target's
    // order. The header carries the index at 36 and the size 4 at 40.
    Value(1) = 0x0A0B0C0D;
    Built const b = Build(Msg(kOpScheduleUpdateDCODisplay, {{1, 1}}));
    ASSERT_EQ(b.err, mgNoErr);
    EXPECT_EQ(b.header.Param(36), 1u);
    EXPECT_EQ(b.header.Param(40), 4u);
    EXPECT_EQ(b.header.Param(44), 0u);
    EXPECT_EQ(b.tail, (Bytes{0x0A, 0x0B, 0x0C, 0x0D}));
    // A channel of 0 means that no host is attached to the panel, and the same message now builds
    // nothing.
    s_channel = 0;
    EXPECT_TRUE(Build(Msg(kOpScheduleUpdateDCODisplay, {{1, 1}})).bytes.empty());
}

TEST_F(RTMessageBuildTest, ClearingAChartHistoryEmptiesItsRecord) {
    // The record needs some history first, otherwise the zeros checked below would prove nothing.
    AddPoints({1, 2, 3});
    // Building this message has a side effect: the target's own chart record is emptied along the
    // way, so it is not a pure conversion.
    Built const b = Build(Msg(kOpClearChartHistory, {{1, kChart}, {2, 0}}));
    ASSERT_EQ(b.err, mgNoErr);
    EXPECT_EQ(b.header.Param(36), uint32_t{kChart});
    EXPECT_EQ(b.header.Param(40), 0u);
    EXPECT_EQ(Rec()->history.total, 0);
    EXPECT_EQ(Rec()->history.filled, 0);
    EXPECT_EQ(Rec()->history.next, 0);
    EXPECT_TRUE(Build(Msg(kOpClearChartHistory, {{1, kChart}, {2, 1}})).bytes.empty()) << "chart index too large";
    EXPECT_TRUE(Build(Msg(kOpClearChartHistory, {{1, 1}, {2, 0}})).bytes.empty()) << "no chart entry";
}

TEST_F(RTMessageBuildTest, ReservedCountChangesAreAHalfWord) {
    // The parameter only chooses the direction. 0 gives 0xFFFF, which is -1 in 16 bits, and any
    // other value, here 5, gives 1 and not its amount.
    EXPECT_EQ(Build(Msg(kOpIncDecReservedCount, {{1, 0}})).header.Half(52), 0xFFFFu);
    EXPECT_EQ(Build(Msg(kOpIncDecReservedCount, {{1, 5}})).header.Half(52), 1u);
}

TEST_F(RTMessageBuildTest, SyncAcknowledgementsCarryTwelveBytes) {
    Built const zero = Build(Msg(kOpSyncAck));
    // Twelve zeros out of a buffer full of 0xA5 mean that the builder writes the whole tail even
    // when there is nothing to report.
    EXPECT_EQ(zero.tail, Bytes(12, 0));
    MsgInfo m = Msg(kOpDownLoadAck);
    // For this acknowledgement just the size of the tail is checked, not its contents.
    m.result = 1;
    m.error = 7;
    Built const stats = Build(m);
    EXPECT_EQ(stats.tail.size(), 12u);
    EXPECT_EQ(stats.header.error, 7) << "the acknowledgement's error is kept";
}

TEST_F(RTMessageBuildTest, CarriedPointersAreSentAndFreed) {
    // One row: the op-code, the parameter that holds the pointer, the parameters of the message,
    // and the expected header words and tail.
    struct Case {
        uint32_t opCode;
        int32_t pointerParam;
        std::map<int32_t, uintptr_t> params;
        std::map<size_t, uint32_t> header;
        Bytes tail;
    };
    // Allocates a block the way the senders do. The message owns it and the builder frees it, so
    // each row can be built only once.
    auto const block = [](Bytes const& b) {
        UPtr const p = DSNewPtr(static_cast<uint32_t>(b.size()));
        std::memcpy(p, b.data(), b.size());
        return reinterpret_cast<uintptr_t>(p);
    };
    // In the first row parameter 1 is the size of the block, 3 bytes. Parameters 5 to 9 follow as
    // words directly behind it without padding, which makes a tail of 23 bytes, and parameters 3
    // and 4 change places in the header: 40 stands at offset 40 and 30 at offset 44.
    std::vector<Case> const cases = {
        {kOpDoDDOAttrCall, 2, {{1, 3}, {2, block({7, 8, 9})}, {3, 30}, {4, 40}, {5, 5}, {6, 6}, {7, 7}, {8, 8}, {9, 9}},
         {{36, 3}, {40, 40}, {44, 30}},
         {7, 8, 9, 0, 0, 0, 5, 0, 0, 0, 6, 0, 0, 0, 7, 0, 0, 0, 8, 0, 0, 0, 9}},
        {kOpFPDSStatusUpdate, 4, {{1, 1}, {2, 2}, {3, 3}, {4, block({4, 5})}, {5, 2}},
         {{36, 1}, {40, 2}, {44, 3}, {52, 2}}, {4, 5}},
        {1220, 3, {{1, 1}, {2, 2}, {3, block({6})}, {4, 1}}, {{36, 1}, {40, 2}, {48, 1}}, {6}},
    };
    for (Case const& c : cases) {
        // BuildPacket is called directly, because Build works on a copy and would hide that the
        // pointer has been cleared.
        MsgInfo m = Msg(c.opCode, c.params);
        unsigned char* packet = nullptr;
        uint32_t length = 0;
        ASSERT_EQ(m_conn->BuildPacket(&m, &packet, &length), mgNoErr) << c.opCode;
        EXPECT_EQ(m.params[c.pointerParam], 0u) << "freed and cleared, " << c.opCode;
        Bytes const bytes(packet, packet + length);
        wire::HTPHeader const h = wire::DecodeHTPHeader(bytes.data());
        for (auto const& [off, v] : c.header)
            EXPECT_EQ(h.Param(off), v) << c.opCode << " word " << off;
        EXPECT_EQ(Bytes(bytes.begin() + 100, bytes.end()), c.tail) << c.opCode;
    }
    // Freed also when nothing can be built: a negative length.
    MsgInfo bad = Msg(kOpDoDDOAttrCall, {{1, static_cast<uintptr_t>(-1)}, {2, block({1})}});
    unsigned char* packet = nullptr;
    uint32_t length = 0;
    EXPECT_NE(m_conn->BuildPacket(&bad, &packet, &length), mgNoErr);
    // A cleared pointer keeps the block from being freed a second time by whoever handles the
    // message next.
    EXPECT_EQ(bad.params[2], 0u);
    EXPECT_EQ(length, 0u);
}

TEST_F(RTMessageBuildTest, AlertsPlaceTheirButtonsAndMessage) {
    for (uint32_t op : {uint32_t{kOpOneButtonAlert}, uint32_t{kOpTwoButtonAlert}}) {
        // Both messages are filled alike, with two titles and three words. The one-button alert
        // has to drop the second title and the word 11, which a message without them could not
        // show.
        MsgInfo m = Msg(op, {{1, 48}});
        std::memcpy(MsgInfoText(&m, 2, 0), "\x02OK", 3);
        std::memcpy(MsgInfoText(&m, 2, 1), "\x06" "Cancel", 7);
        uintptr_t* const words = MsgInfoWordsAfterTexts(&m, 2);
        words[0] = 11;
        words[1] = 12;
        words[2] = 13;
        // A counted string: four bytes of length and the two characters of "hi".
        UHandle const text = DSNewHandle(4 + 2);
        *reinterpret_cast<int32_t*>(*text) = 2;
        std::memcpy(*text + 4, "hi", 2);
        MsgInfoSetTail(&m, text, 1);
        Built const b = Build(m);
        // The fixed part of 528 bytes is followed by the length word and the text. The same layout
        // is checked from the sender's side in the tests of the host requests.
        ASSERT_EQ(b.tail.size(), 528u + 6) << op;
        EXPECT_EQ(TailWord(b, 0), 48u);
        EXPECT_EQ(Bytes(b.tail.begin() + 4, b.tail.begin() + 7), (Bytes{2, 'O', 'K'}));
        bool const two = op == kOpTwoButtonAlert;
        EXPECT_EQ(b.tail[260], two ? 6 : 0) << op;
        // For one button the field at 516 must be written as 0 and not skipped, as the buffer held
        // other bytes before.
        EXPECT_EQ(TailWord(b, 516), two ? 11u : 0u) << op;
        EXPECT_EQ(TailWord(b, 520), 12u);
        EXPECT_EQ(TailWord(b, 524), 13u);
        EXPECT_EQ(Bytes(b.tail.begin() + 528, b.tail.end()), (Bytes{0, 0, 0, 2, 'h', 'i'}));
    }
}

TEST_F(RTMessageBuildTest, DllRequestsCarryTwoTexts) {
    MsgInfo m = Msg(kOpDllRequest);
    // The 10 bytes include the terminating zero.
    std::memcpy(MsgInfoText(&m, 1, 0), "/c/lib.so", 10);
    // Fills the whole second text without a terminator, so the builder has to supply one itself.
    std::memset(MsgInfoText(&m, 1, 1), 'x', kMsgInfoTextSize);
    Built const b = Build(m);
    // Two text fields of 256 bytes and two words, so the second text begins at 256 and its last
    // byte is at 511.
    ASSERT_EQ(b.tail.size(), 520u);
    EXPECT_STREQ(reinterpret_cast<char const*>(b.tail.data()), "/c/lib.so");
    EXPECT_EQ(b.tail[256 + 254], 'x');
    EXPECT_EQ(b.tail[256 + 255], 0) << "an unterminated text is cut";
    EXPECT_EQ(TailWord(b, 512), 0u);
    EXPECT_EQ(TailWord(b, 516), 0u);
}

TEST_F(RTMessageBuildTest, ErrorListRequestsTurnPascalStringsIntoLongStrings) {
    MsgInfo m = Msg(kOpRequestErrorList);
    // The list is a count followed by Pascal strings: "ab" with its length byte takes 3 bytes and
    // the empty string takes 1.
    UHandle const list = DSNewHandle(4 + 3 + 1);
    *reinterpret_cast<int32_t*>(*list) = 2;
    std::memcpy(*list + 4, "\x02" "ab\x00", 4);
    MsgInfoSetTail(&m, list, 1);
    Built const b = Build(m);
    // Each length byte has become a word of four bytes, and the empty string keeps its place as a
    // length of 0, which gives 14 bytes in all.
    EXPECT_EQ(b.tail, (Bytes{0, 0, 0, 2, 0, 0, 0, 2, 'a', 'b', 0, 0, 0, 0}));
    MsgInfo lying = Msg(kOpRequestErrorList);
    // This list claims five strings, and its first one claims nine characters where a single byte
    // follows. Reading stops there, and the count sent is that of the strings really taken over,
    // 0.
    UHandle const short_ = DSNewHandle(4 + 2);
    *reinterpret_cast<int32_t*>(*short_) = 5;
    std::memcpy(*short_ + 4, "\x09" "a", 2);
    MsgInfoSetTail(&lying, short_, 1);
    CapturedReports reports;
    EXPECT_EQ(Build(lying).tail, (Bytes{0, 0, 0, 0})) << "a string past the end is not read";
}

TEST_F(RTMessageBuildTest, HighlightFlagsAndReferences) {
    uint32_t flags[2] = {0x01020304, 5};
    // In this message the flags go out as whole words, unlike in the state block, which sends one
    // byte for each.
    H()->tableA = flags;
    H()->tableACount = 2;
    EXPECT_EQ(Build(Msg(kOpRZBRetHiliteFlags)).tail, (Bytes{1, 2, 3, 4, 0, 0, 0, 5}));
    H()->tableA = nullptr;
    H()->tableACount = 0;
    // Nothing refers to the test VI, so the answer travels as a result of 0 in the header.
    EXPECT_EQ(Build(Msg(kOpVIHasReferencesAck)).header.result, 0u);
}

TEST_F(RTMessageBuildTest, ConfigurationAcknowledgementEndsWithItsFirstWord) {
    Built const b = Build(Msg(kOpGetCfgInfoAck));
    ASSERT_EQ(b.err, mgNoErr);
    EXPECT_EQ(TailWord(b, 0), 1u);
    EXPECT_EQ(b.tail.size(), 4u + 8 + 12) << "no preferences and no context name";
}

TEST_F(RTMessageBuildTest, ClosingNoticesCarryTheirChannel) {
    Built const b = Build(Msg(kOpInstrumentClosed));
    EXPECT_EQ(b.header.channelID, kChannel);
    EXPECT_EQ(b.bytes.size(), 100u);
    EXPECT_EQ(Build(Msg(kOpZBLibClosed)).header.channelID, kChannel);
}

TEST_F(RTMessageBuildTest, RowsOfServicesNotInstalledSendTheirHeaderOrNothing) {
    EXPECT_EQ(Build(Msg(kOpZBHierInfo)).bytes.size(), 100u);
    EXPECT_EQ(Build(Msg(kOpGetEmbeddedPathAck)).bytes.size(), 100u);
    // These three rows send nothing at all, whereas the two above still send their header.
    EXPECT_TRUE(Build(Msg(kOpAutoProbeVal, {{1, 1}})).bytes.empty());
    EXPECT_TRUE(Build(Msg(kOpTestDLLLoadableAck)).bytes.empty()) << "no protocol";
    EXPECT_TRUE(Build(Msg(kOpDownLoadRequest)).bytes.empty()) << "no path";
}

TEST_F(RTMessageBuildTest, SubPanelInsertionsNameTheTableEntryAndTheVI) {
    int32_t const table = RecordOffset(0) + 1500;
    auto* const entries = reinterpret_cast<uint32_t*>(At(table));
    // The table consists of pairs, and the second word of a pair is what the message's parameter 2
    // is compared with. The value 12 is in the second pair, hence the index 1 below.
    uint32_t const words[] = {0, 11, 0, 12};
    std::memcpy(entries, words, sizeof words);
    // The number of pairs and the table's offset in the data space, through which the builder
    // finds the entries.
    H()->infoWord168 = 2;
    H()->infoDataOffset = static_cast<uint32_t>(table);
    Built const b = Build(Msg(kOpInsertSubPanelVI, {{1, reinterpret_cast<uintptr_t>(VI())}, {2, 12}}));
    ASSERT_EQ(b.err, mgNoErr);
    EXPECT_EQ(TailWord(b, 0), 1u);
    EXPECT_EQ(TailWord(b, 4), 8u);
    EXPECT_EQ(std::string(b.tail.begin() + 8, b.tail.end()), "panel.vi");
    CapturedReports reports;
    // For 13 there is no pair. The message is still built, with -1 as its index, and the failed
    // search is reported.
    EXPECT_EQ(TailWord(Build(Msg(kOpInsertSubPanelVI, {{1, reinterpret_cast<uintptr_t>(VI())}, {2, 13}})), 0),
              0xFFFFFFFFu);
    EXPECT_TRUE(reports.contains("This subpanel isn't in the special-DDO table"));
}

TEST_F(RTMessageBuildTest, DownloadRequestsCarryTheirPathFlattened) {
    OwnedPath const path = Owned(0, {"c", "ni-rt", "x.vi"});
    Built const b = Build(Msg(kOpDownLoadRequest, {{1, reinterpret_cast<uintptr_t>(path.get())}}));
    // The first call has no buffer and gives only the size, the second writes the bytes. The tail
    // must equal them exactly, so nothing may be put before or after the path.
    Bytes flat(static_cast<size_t>(FFlattenPath(path.get(), nullptr)));
    FFlattenPath(path.get(), flat.data());
    EXPECT_EQ(b.tail, flat);
}

TEST_F(RTMessageBuildTest, CallerMessagesNameTheHostChannelsOfBothDataSpaces) {
    // Parameters 1 and 2 stand for the two data spaces, the second of them missing here, and both
    // give channel 0. Parameter 3 is passed on unchanged at offset 44.
    MsgInfo m = Msg(kOpVIDebugInvalidateService, {{1, reinterpret_cast<uintptr_t>(H())}, {2, 0}, {3, 6}});
    Built const b = Build(m);
    EXPECT_EQ(b.header.Param(36), 0u) << "no channel record without a protocol";
    EXPECT_EQ(b.header.Param(40), 0u);
    EXPECT_EQ(b.header.Param(44), 6u);
}

}  // namespace
}  // namespace rtpanel
