// The front-panel header's byte order, the op-code catalogue, sequence
// order modulo 2^32 and the walk of VI-image tails.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <vector>

#include "manager/numeric/ByteOrder.h"
#include "server/remote/frontpanel/packet/FPPacket.h"
#include "support/CapturedReports.h"

namespace ZB_FILE_LOCAL {

// Checks the packet helpers on buffers built in memory, with no connection involved. ImageTail
// lays out a VI-image tail in wire order and Header fills in the op-code and tail length;
// StandardizePacket then converts the tail in place, which is why tests keep or make copies.
// Refusals show in the returned error, while unrecognized op-codes and missing tails return no
// error and show only in the captured reports.
std::vector<uint8_t> ImageTail(int blocks, std::vector<uint32_t> const& lengths) {
    // Filler in the descriptor's place; the first block's length word is at byte 580.
    std::vector<uint8_t> tail(580, 0xEE);
    for (int i = 0; i < blocks; ++i) {
        // The lengths repeat in turn: {3, 0, 17} over six blocks gives 3, 0, 17, 3, 0, 17.
        uint32_t const n = lengths[static_cast<size_t>(i) % lengths.size()];
        size_t const at = tail.size();
        // Fills the length word with the index too, so the length has to be written after the
        // resize.
        tail.resize(at + 4 + n, static_cast<uint8_t>(i));
        SetALong(tail.data() + at, static_cast<int32_t>(n));
    }
    return tail;
}

FPPacketHeader Header(uint32_t op, uint32_t tailLength) {
    FPPacketHeader h{};
    h.w[kFPWordOpCode] = op;
    h.w[kFPWordTailLength] = tailLength;
    return h;
}

TEST(FPPacketTest, HeaderWordsAreBigEndianOnTheWire) {
    FPPacketHeader h{};
    // Word i is 0x01020300 + i, so its first wire byte must be 1 and its last i; a word left in
    // little-endian order would show them the other way round.
    for (uint32_t i = 0; i < kFPHeaderWords; ++i)
        h.w[i] = 0x01020300u + i;
    FPPacketHeader wire = h;
    FPStandardizeHeader(&wire);
    uint8_t bytes[kFPPacketHeaderSize];
    std::memcpy(bytes, &wire, sizeof bytes);
    for (uint32_t i = 0; i < kFPHeaderWords; ++i) {
        EXPECT_EQ(bytes[4 * i], 0x01);
        EXPECT_EQ(bytes[4 * i + 3], i);
    }
    // The same call turns the words back, so applying it twice must give the header it started
    // with.
    FPStandardizeHeader(&wire);
    EXPECT_EQ(std::memcmp(&wire, &h, sizeof h), 0);
    EXPECT_EQ(offsetof(FPPacketHeader, w) + 4 * kFPWordTailLength, 48u);
}

TEST(FPPacketTest, CatalogueMarksWhatAlwaysPassesAndWhatOnlyTheControllerSends) {
    std::set<uint32_t> always, controller;
    // Unused codes have an entry too: 32 is found, with the direction kNone, while 120 lies past
    // the end and gives null.
    for (uint32_t op = 0; op <= kFPLastOpCode; ++op) {
        FPOpInfo const* const info = FPOpCodeInfo(op);
        ASSERT_NE(info, nullptr);
        if (info->alwaysWritable)
            always.insert(op);
        if (info->controllerOnly)
            controller.insert(op);
    }
    // The sets are compared whole, so giving an op-code one of these flags, or taking it away, has
    // to be matched here.
    EXPECT_EQ(always, (std::set<uint32_t>{1, 16, 29, 31, 56}));
    EXPECT_EQ(controller, (std::set<uint32_t>{4, 5, 6, 7, 8, 9, 13, 14, 30, 46, 50, 55, 57}));
    EXPECT_EQ(FPOpCodeInfo(120), nullptr);
    EXPECT_STREQ(FPOpCodeInfo(kFPServerPing)->name, "kFPServerPing");
    EXPECT_STREQ(FPOpCodeInfo(119)->name, "kFPServerObjectDataEx");
    EXPECT_EQ(FPOpCodeInfo(kFPClientOpen)->direction, FPDirection::kClientToServer);
    EXPECT_EQ(FPOpCodeInfo(kFPServerClose)->direction, FPDirection::kServerToClient);
    EXPECT_EQ(FPOpCodeInfo(kFPAckWindow)->direction, FPDirection::kBoth);
    EXPECT_EQ(FPOpCodeInfo(32)->direction, FPDirection::kNone);
}

TEST(FPPacketTest, SequenceNumbersCompareAcrossTheWrap) {
    EXPECT_TRUE(FPSeqAfter(1, 0));
    EXPECT_FALSE(FPSeqAfter(0, 0));
    EXPECT_FALSE(FPSeqAfter(0, 1));
    // Counted modulo 2^32, 3 lies 5 steps after 0xFFFFFFFE, although a plain comparison would call
    // it smaller.
    EXPECT_TRUE(FPSeqAfter(3, 0xFFFFFFFEu));
    EXPECT_FALSE(FPSeqAfter(0xFFFFFFFEu, 3));
    // The window check right below the wrap.
    EXPECT_TRUE(FPSeqAfter(0xFFFFFFF9u + 11, 0xFFFFFFF9u + kFPMsgWindowSize));
}

TEST(FPPacketTest, OpeningLineIsComparedOverItsLength) {
    std::string const line = kFPPOpeningLine;
    EXPECT_TRUE(FPPIsOpeningLine(line.data(), line.size()));
    // Bytes after the opening line do not matter, but a buffer one byte shorter than the line is
    // not accepted as a partial match.
    EXPECT_TRUE(FPPIsOpeningLine((line + "more").data(), line.size() + 4));
    EXPECT_FALSE(FPPIsOpeningLine(line.data(), line.size() - 1));
    EXPECT_FALSE(FPPIsOpeningLine("GET / HTTP/1.0\r\n\r\n", 18));
}

TEST(FPPacketTest, ImageBlockLengthsTurnNativeAndBack) {
    for (bool const debug : {false, true}) {
        int const blocks = debug ? 9 : 6;
        std::vector<uint8_t> tail = ImageTail(blocks, {3, 0, 17});
        // The conversion works in place, so the wire form is kept for comparison after the way
        // back.
        std::vector<uint8_t> const wire = tail;
        FPPacketHeader const h = Header(kFPDownloadVI, static_cast<uint32_t>(tail.size()));
        ASSERT_EQ(StandardizePacket(h, tail.data(), static_cast<uint32_t>(tail.size()), debug, FPOrder::kFromWire),
                  mgNoErr);
        uint32_t first = 0;
        std::memcpy(&first, tail.data() + 580, 4);
        EXPECT_EQ(first, 3u);
        ASSERT_EQ(StandardizePacket(h, tail.data(), static_cast<uint32_t>(tail.size()), debug, FPOrder::kToWire),
                  mgNoErr);
        EXPECT_EQ(tail, wire);
    }
}

TEST(FPPacketTest, ImageBlockPastTheTailIsRefused) {
    CapturedReports reports;
    std::vector<uint8_t> longBlock = ImageTail(6, {5});
    // A block takes 4 + 5 = 9 bytes here, so this is the length word of the third block, at byte
    // 598. The two blocks before it are sound, and the walk has to get past them to find the bad
    // one.
    SetALong(longBlock.data() + 580 + 9 * 2, 1000);
    std::vector<uint8_t> cut = ImageTail(6, {5});
    // Takes two of the last block's five data bytes and leaves its length word whole.
    cut.resize(cut.size() - 2);
    std::vector<uint8_t> const shortDescriptor(100, 0);
    std::vector<uint8_t> huge = ImageTail(1, {4});
    // Read as unsigned, -4 is 0xFFFFFFFC; adding the 4 bytes of the length word gives 0 modulo
    // 2^32, so a wrapped sum would seem to fit.
    SetALong(huge.data() + 580, -4);
    for (std::vector<uint8_t> tail : {longBlock, cut, shortDescriptor, huge}) {
        // The header states the tail's real size, so the refusal comes from the block lengths and
        // not from a header that disagrees with the buffer.
        FPPacketHeader const h = Header(kFPServerOpenSubVI, static_cast<uint32_t>(tail.size()));
        EXPECT_EQ(StandardizePacket(h, tail.data(), static_cast<uint32_t>(tail.size()), false, FPOrder::kFromWire),
                  mgArgErr);
    }
    EXPECT_TRUE(reports.contains("StandardizePacket"));
}

TEST(FPPacketTest, UnrecognizedOpCodesAndMissingTailsAreLogged) {
    for (uint32_t const op : {32u, 36u, 118u, 120u, 0xFFFFFFFFu}) {
        // Made anew for each op-code, so a report from an earlier one cannot satisfy the check.
        CapturedReports reports;
        EXPECT_EQ(StandardizePacket(Header(op, 0), nullptr, 0, false, FPOrder::kFromWire), mgNoErr);
        EXPECT_TRUE(reports.contains("StandardizePacket: unrecognized op-code.")) << op;
    }
    CapturedReports reports;
    // The header announces 8 bytes but the tail pointer is null; this is reported and still
    // returns mgNoErr.
    EXPECT_EQ(StandardizePacket(Header(kFPServerOpenReply, 8), nullptr, 0, false, FPOrder::kToWire), mgNoErr);
    EXPECT_TRUE(reports.contains("StandardizePacket: no err msg"));
    EXPECT_EQ(StandardizePacket(Header(kFPDownloadProbeVI, 0), nullptr, 0, true, FPOrder::kFromWire), mgNoErr);
    EXPECT_TRUE(reports.contains("StandardizePacket: no disk image info"));
    // Drops the reports provoked above, so the final count of 0 speaks for op-code 7 alone, whose
    // plain tail passes without a report.
    reports.clear();
    uint8_t plain[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_EQ(StandardizePacket(Header(7, 8), plain, 8, false, FPOrder::kFromWire), mgNoErr);
    EXPECT_EQ(plain[0], 1);
    EXPECT_EQ(reports.count(), 0u);
}

}  // namespace ZB_FILE_LOCAL
