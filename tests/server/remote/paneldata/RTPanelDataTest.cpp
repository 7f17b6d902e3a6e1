// The display update of a front-panel object after either protocol's
// header, with the history of its chart, and a user's update of a control.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "manager/numeric/ByteOrder.h"
#include "manager/report/ThMutex.h"
#include "server/remote/RTPanelFixture.h"
#include "server/remote/paneldata/RTChartHistory.h"
#include "server/remote/paneldata/RTPanelData.h"
#include "support/CapturedReports.h"
#include "wire/WireBytes.h"

namespace rtpanel {
namespace {

using Words = std::vector<uint32_t>;

// The big-endian words of a byte range.
Words WordsAt(UHandle h, int32_t from, int32_t count) {
    Words w;
    for (int32_t i = 0; i < count; ++i)
        w.push_back(static_cast<uint32_t>(GetALong(*h + from + 4 * i)));
    return w;
}

// Builds display updates into one packet handle owned by the fixture, and applies user updates to
// the data space that RTPanelFixture provides.
class RTPanelDataTest : public RTPanelFixture {
protected:
    void TearDown() override {
        DSDisposeHandle(m_packet);
        RTPanelFixture::TearDown();
    }

    // Looks up the object's data offset and type, then builds its update after a header of the
    // given size. With n previous X values the history is sent in part and kept, and prevX is
    // updated; without them the whole history is sent and cleared.
    DCODisplayUpdate Build(int32_t dco, bool charts, int32_t header, uint32_t* prevX = nullptr, int32_t n = 0) {
        int32_t dataOffset = 0;
        TDR type;
        int32_t flag = 0;
        EXPECT_EQ(FindFPDCOInfo(H(), dco, &dataOffset, &type, &flag), 0);
        DCODisplayUpdate out;
        EXPECT_EQ(BuildUpdateDCODisplayCore(H(), dco, m_packet, dataOffset, type, charts, header, prevX, n, &out),
                  mgNoErr);
        return out;
    }

    // Smaller than either header, so the first build has to grow it. The test of a failing
    // allocation relies on that.
    UHandle m_packet = DSNewHClr(16);
};

TEST_F(RTPanelDataTest, AValueFollowsEitherProtocolsHeader) {
    Value(1) = 0x01020304;
    for (int32_t header : {52, 100}) {
        DCODisplayUpdate const u = Build(1, false, header);
        EXPECT_EQ(u.nDDOs, 0);
        EXPECT_EQ(u.valueSize, 4);
        EXPECT_EQ(u.payloadSize, 4);
        EXPECT_EQ(u.packetSize, header + 4);
        EXPECT_EQ(WordsAt(m_packet, header, 1), Words{0x01020304});
    }
}

TEST_F(RTPanelDataTest, AWrappedChartSendsItsOlderPointsFirstAndIsThenCleared) {
    Value(kChart) = 9;
    // The ring holds four points, so 5 and 6 overwrite 1 and 2, and the oldest point left is 3.
    AddPoints({1, 2, 3, 4, 5, 6});
    DCODisplayUpdate const u = Build(kChart, true, 100);
    EXPECT_EQ(u.nDDOs, 1);
    EXPECT_EQ(u.valueSize, 4);
    // Entry {block length, points, columns}, the value, then the block:
    // points written, the dimension, the four points held, oldest first.
    EXPECT_EQ(u.payloadSize, 12 + 4 + 24);
    EXPECT_EQ(WordsAt(m_packet, 100, 10), (Words{24, 6, 1, 9, 6, 4, 3, 4, 5, 6}));
    EXPECT_EQ(Rec()->history.total, 0);
    EXPECT_EQ(Rec()->history.filled, 0);
    EXPECT_EQ(Rec()->history.next, 0);
}

TEST_F(RTPanelDataTest, PreviousXValuesSendOnlyWhatIsNew) {
    struct Case {
        uint32_t prevX;
        Words block;  // after the value
        uint32_t after;
    };
    // The previous X is a count of points already sent: with 6 written and 4 sent, the last two
    // remain. A count of 9 cannot belong to this history, so all four held points go out.
    std::vector<Case> const cases = {
        {4, {6, 2, 5, 6}, 6},           // the two points since
        {6, {6, 0}, 6},                 // nothing new
        {9, {6, 4, 3, 4, 5, 6}, 6},     // above the count: from 0 again
    };
    for (Case const& c : cases) {
        // The history is kept after each build here, so the counters are reset by hand, with the
        // buffer retained.
        Rec()->history = ZBChartRing{0, 0, 0, Rec()->history.buffer};
        AddPoints({1, 2, 3, 4, 5, 6});
        uint32_t prevX = c.prevX;
        DCODisplayUpdate const u = Build(kChart, true, 52, &prevX, 1);
        auto const blockWords = static_cast<int32_t>(c.block.size());
        // For the first case the block has 4 words, so the entry reads 16 bytes, 2 points, 1
        // column.
        EXPECT_EQ(WordsAt(m_packet, 52, 3), (Words{static_cast<uint32_t>(4 * blockWords), c.block[1], 1}))
            << c.prevX;
        // The block follows the 12-byte entry and the 4-byte value.
        EXPECT_EQ(WordsAt(m_packet, 52 + 16, blockWords), c.block) << c.prevX;
        EXPECT_EQ(u.payloadSize, 16 + 4 * blockWords);
        EXPECT_EQ(prevX, c.after);
        EXPECT_EQ(Rec()->history.total, 6) << "kept for the next client";
    }
}

// Another thread can take the chart's lock once the history was sized and
// then written, or only released.
TEST_F(RTPanelDataTest, EverySizingIsMatchedByARelease) {
    AddPoints({1, 2});
    // Takes the lock on another thread, because the holder itself might be let in again. If the
    // lock were still held, join would hang instead of reporting a failure.
    auto const lockable = [this] {
        std::thread other([m = Rec()->mutex] {
            ThMutexAcquire(m);
            ThMutexRelease(m);
        });
        other.join();
    };
    Build(kChart, true, 100);
    lockable();
    AddPoints({3, 4});
    ChartHistoryRequest req;
    req.record = Rec();
    req.eltType = I32();
    // A sizing call without a destination: 4 bytes for the points written, 4 for the dimension and
    // 2 * 4 for the points make 16. It leaves the chart locked until the matching release below,
    // which returns 0.
    EXPECT_EQ(GetStripChartHistory(req, nullptr, 0, nullptr, nullptr, true), 4 + 4 + 2 * 4);
    EXPECT_EQ(GetStripChartHistory(req, nullptr, 0, nullptr, nullptr, false), 0);
    lockable();
    EXPECT_EQ(Rec()->history.total, 2) << "a release alone hands nothing over";
}

TEST_F(RTPanelDataTest, APacketThatCannotGrowLeavesTheChartUnlocked) {
    AddPoints({1, 2, 3});
    int32_t dataOffset = 0;
    TDR type;
    ASSERT_EQ(FindFPDCOInfo(H(), kChart, &dataOffset, &type, nullptr), 0);
    DCODisplayUpdate out;
    // Makes the growth of the 16-byte packet fail. Injection is switched off again before the
    // results are checked and the second thread starts.
    MemInjectAllocFailures(1000);
    MgErr const err = BuildUpdateDCODisplayCore(H(), kChart, m_packet, dataOffset, type, true, 100, nullptr, 0, &out);
    MemInjectAllocFailures(0);
    EXPECT_EQ(err, mFullErr);
    EXPECT_EQ(out.packetSize, 0);
    std::thread other([m = Rec()->mutex] {
        ThMutexAcquire(m);
        ThMutexRelease(m);
    });
    other.join();
    EXPECT_EQ(Rec()->history.total, 3) << "nothing handed over";
}

TEST_F(RTPanelDataTest, AnObjectWithoutAChartEntryBuildsNothing) {
    CapturedReports reports;
    // Build also expects mgNoErr here, so a caller learns only from the packet size of 0 that
    // there is nothing to send.
    DCODisplayUpdate const u = Build(1, true, 100);
    EXPECT_EQ(u.packetSize, 0);
    EXPECT_TRUE(reports.contains("index exceeds nExtraDCOInfoEntries"));
}

TEST_F(RTPanelDataTest, FindFPDCOInfoRefusesIndicesOutsideTheTable) {
    // Starting at -1 shows that a refused index leaves the offset unwritten.
    int32_t offset = -1;
    int32_t flag = 0;
    TDR type;
    // kObjects is the first index past the table.
    EXPECT_EQ(FindFPDCOInfo(H(), kObjects, &offset, &type, &flag), 1);
    EXPECT_EQ(FindFPDCOInfo(H(), -1, &offset, &type, &flag), 1);
    EXPECT_EQ(offset, -1);
    // A reserved field that is not 0 marks the entry as corrupted, even though its index is in
    // range.
    Entry(2)->reserved0 = 7;
    CapturedReports reports;
    EXPECT_EQ(FindFPDCOInfo(H(), 2, &offset, &type, &flag), 1);
    EXPECT_TRUE(reports.contains("Corrupted FPDCOInfoTable"));
    EXPECT_EQ(FindFPDCOInfo(H(), kChart, &offset, &type, &flag), 0);
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(offset, RecordOffset(kChart));
}

// A user update: n 12-byte entries, then the value; lengths that do not fit
// the body are refused before anything is written.
TEST_F(RTPanelDataTest, AUserUpdateWritesTheValueOnlyWhenItsLengthsFit) {
    struct Case {
        UserUpdateWords words;
        wire::Bytes body;
        MgErr err;
        int32_t value;
    };
    // One 12-byte entry and a 4-byte big-endian value of 0x1234, 16 bytes in all.
    wire::Bytes const good = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x12, 0x34};
    // The words are the object, the value's length and the entry count. The first case fits
    // exactly, 1 * 12 + 4 = 16; the next needs 17 and the third 28. In the last, 0x40000000 * 12
    // has 32 low zero bits, so a 32-bit product would wrap to 0 and seem to fit.
    std::vector<Case> const cases = {
        {{1, 4, 1}, good, mgNoErr, 0x1234},
        {{1, 5, 1}, good, bogusError, 0},           // the value runs past the body
        {{1, 4, 2}, good, bogusError, 0},           // the entries run past it
        {{1, -4, 0}, good, bogusError, 0},          // a negative length
        {{1, 4, 0x40000000}, good, bogusError, 0},  // a count whose entries overflow
    };
    for (Case const& c : cases) {
        // Cleared each time, or a refused update would still show the 0x1234 of the first case.
        Value(1) = 0;
        UHandle const body = DSNewHandle(static_cast<uint32_t>(c.body.size()));
        std::memcpy(*body, c.body.data(), c.body.size());
        EXPECT_EQ(FinishUserUpdateDCODisplayCore(H(), c.words, body, static_cast<int32_t>(c.body.size()), false),
                  c.err);
        EXPECT_EQ(Value(1), c.value);
        // The body stays with the caller, after a refusal too.
        DSDisposeHandle(body);
    }
}

TEST_F(RTPanelDataTest, AUserUpdateOfADataSpaceOfNoVIDoesNothing) {
    m_context->SetFirstVI(nullptr);
    UHandle const body = DSNewHClr(4);
    (*body)[3] = 7;
    // Success is returned although the 7 in the body is never written to the value.
    EXPECT_EQ(FinishUserUpdateDCODisplayCore(H(), {1, 4, 0}, body, 4, false), mgNoErr);
    EXPECT_EQ(Value(1), 0);
    DSDisposeHandle(body);
}

}  // namespace
}  // namespace rtpanel
