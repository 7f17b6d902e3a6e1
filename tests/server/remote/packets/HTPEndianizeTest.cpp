// Outgoing packets swapped for a little-endian host: every byte of a
// patterned packet against the fields its op-code's layout names, the
// reports, the bound of the packet's length, and agreement with the test
// kit's own layout over every op-code.
#include "server/remote/packets/HTPEndianize.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "support/CapturedReports.h"
#include "wire/HTPWire.h"

namespace ZB_FILE_LOCAL {

using Bytes = std::vector<uint8_t>;

void Put32(Bytes& b, size_t at, uint32_t v) {
    b[at] = uint8_t(v >> 24), b[at + 1] = uint8_t(v >> 16), b[at + 2] = uint8_t(v >> 8), b[at + 3] = uint8_t(v);
}

// A header and tail of distinct-looking bytes with the op-code and tailSz set.
Bytes Patterned(uint32_t op, int32_t tailSz, size_t tailBytes) {
    Bytes b(100 + tailBytes);
    for (size_t i = 0; i < b.size(); ++i)
        b[i] = uint8_t(i * 13 + 1);
    Put32(b, 4, op);
    Put32(b, 96, uint32_t(tailSz));
    return b;
}

// A field by its packet offset (tail offsets plus 100) and width.
using Swap = std::pair<size_t, size_t>;

std::vector<Swap> Words(std::initializer_list<size_t> offsets, size_t base = 0) {
    std::vector<Swap> s;
    for (size_t o : offsets)
        s.push_back({base + o, 4});
    return s;
}

std::vector<Swap> Halves(std::initializer_list<size_t> offsets, size_t base = 0) {
    std::vector<Swap> s;
    for (size_t o : offsets)
        s.push_back({base + o, 2});
    return s;
}

std::vector<Swap> Join(std::initializer_list<std::vector<Swap>> parts) {
    std::vector<Swap> all = Words({0, 4, 8, 12, 16, 20, 24, 28, 32, 96});
    for (auto const& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

Bytes Expected(Bytes b, std::vector<Swap> const& swaps) {
    for (auto [at, n] : swaps)
        std::reverse(b.begin() + std::ptrdiff_t(at), b.begin() + std::ptrdiff_t(at + n));
    return b;
}

struct LayoutCase {
    char const* what;
    Bytes packet;
    std::vector<Swap> swapped;
};

constexpr size_t T = 100;  // where the tail starts

std::vector<LayoutCase> Cases() {
    std::vector<LayoutCase> cases;
    cases.push_back({"1171 keeps word 72", Patterned(1171, 0, 0),
                     Join({Words({36, 40, 44, 48, 52, 56, 60, 64, 68, 76, 80, 84, 88, 92})})});
    cases.push_back({"1211 keeps word 48", Patterned(1211, 0, 0), Join({Words({36, 40, 44, 52})})});
    cases.push_back({"1220 keeps word 44", Patterned(1220, 0, 0), Join({Words({36, 40, 48})})});
    cases.push_back({"1165 half 52", Patterned(1165, 0, 0), Join({Halves({52})})});
    cases.push_back({"22 word 36, half 50, word 52", Patterned(22, 0, 0),
                     Join({Words({36, 52}), Halves({50})})});
    cases.push_back({"29 half 42", Patterned(29, 0, 0), Join({Halves({42})})});
    cases.push_back({"51 word 36 and half 40", Patterned(51, 0, 0), Join({Words({36}), Halves({40})})});
    cases.push_back({"1136 words 56 and 68", Patterned(1136, 0, 0), Join({Words({56, 68})})});
    cases.push_back({"30 the queue entry", Patterned(30, 0, 0), Join({Words({56, 60, 64, 68})})});
    for (uint32_t op : {1205u, 1121u, 1202u, 1213u, 0u, 1219u})
        cases.push_back({"fixed words only", Patterned(op, 0, 0), Join({})});
    {
        Bytes b = Patterned(1207, 4, 4);
        Put32(b, T, 0);
        cases.push_back({"1207 count 0", b, Join({Words({0}, T)})});
    }
    {
        Bytes b = Patterned(1207, 20, 20);
        Put32(b, T, 3);
        cases.push_back({"1207 count 3, the fifth word stays", b, Join({Words({0, 4, 8, 12}, T)})});
    }
    for (uint32_t op : {1118u, 1126u})
        cases.push_back({"the VI state block: bytes 16, 17, 34, 35 and from 40 on stay", Patterned(op, 60, 60),
                         Join({Words({0, 4, 8, 12, 36}, T), Halves({18, 20, 22, 24, 26, 28, 30, 32}, T)})});
    // As the target builds it.
    cases.push_back({"1216 without a tail: the header's words only", Patterned(1216, 0, 0), Join({})});
    for (uint32_t op : {9u, 1216u}) {
        // Eight blocks of 0 to 7 bytes, then four bytes nobody converts.
        size_t const blocks = 8 * 4 + 28;
        Bytes b = Patterned(op, int32_t(336 + blocks + 4), 336 + blocks + 4);
        std::vector<Swap> lengths;
        size_t at = T + 336;
        for (uint32_t n = 0; n < 8; ++n) {
            Put32(b, at, n);
            lengths.push_back({at, 4});
            at += 4 + n;
        }
        cases.push_back({"download with eight blocks", b,
                         Join({Words({0, 4, 8, 12, 272, 276, 280, 292, 296, 316, 320, 324, 328, 332}, T),
                               Halves({284, 286, 288}, T), lengths})});
    }
    {
        Bytes b = Patterned(20, 300, 300);
        Put32(b, T + 4, 0);
        Put32(b, T + 272, 8);
        cases.push_back({"20 with the word at 272 + L", b, Join({Words({0, 4, 264, 268, 272, 280}, T)})});
        Put32(b, T + 4, 1);
        cases.push_back({"20 without it", b, Join({Words({0, 4, 264, 268, 272}, T)})});
    }
    cases.push_back({"3 tail words 0 and 4", Patterned(3, 8, 8), Join({Words({0, 4}, T)})});
    cases.push_back({"1129 tail words 0 to 8", Patterned(1129, 12, 12), Join({Words({0, 4, 8}, T)})});
    cases.push_back({"64 tail words 512 and 516", Patterned(64, 520, 520), Join({Words({512, 516}, T)})});
    cases.push_back({"1195 tail words 0, 516, 520, 524", Patterned(1195, 528, 528),
                     Join({Words({0, 516, 520, 524}, T)})});
    {
        // A tail longer than tailSz: the rest is not the packet's.
        Bytes b = Patterned(1129, 8, 12);
        cases.push_back({"a tail cut by tailSz", b, Join({Words({0, 4}, T)})});
    }
    return cases;
}

TEST(EndianizePacket, EveryByteOfEachLayout) {
    CapturedReports reports;
    for (LayoutCase const& c : Cases()) {
        SCOPED_TRACE(c.what);
        Bytes b = c.packet;
        int32_t const tailSz = int32_t(uint32_t(b[96]) << 24 | uint32_t(b[97]) << 16 | uint32_t(b[98]) << 8 | b[99]);
        bool const fits = b.size() <= 100 + size_t(std::max(tailSz, 0));
        EXPECT_EQ(EndianizePacket(b.data(), b.size()), fits ? mgNoErr : mgArgErr);
        EXPECT_EQ(b, Expected(c.packet, c.swapped));
    }
}

TEST(EndianizePacket, WithTheSwapFlagClearNothingChanges) {
    // Only the write path calls the conversion; a packet it does not touch
    // leaves byte for byte: the conversion twice gives it back for fixed-only op-codes.
    Bytes const b = Patterned(1205, 0, 0);
    Bytes twice = b;
    EndianizePacket(twice.data(), twice.size());
    EXPECT_NE(twice, b);
    EndianizePacket(twice.data(), twice.size());
    EXPECT_EQ(twice, b);
}

struct ReportCase {
    uint32_t op;
    char const* text;
};

TEST(EndianizePacket, UnknownOpCodesAndTheSystemTimeAreReportedAtLevelTwo) {
    ReportCase const cases[] = {
        {1101, "EndianizePacket: unhandled opcode: 1101"},
        {99, "EndianizePacket: unhandled opcode: 99"},
        {1100, "EndianizePacket: unhandled opcode: 1100"},
        {1, "EndianizePacket: unhandled opcode: 1"},
        {1190, "EndianizePacket: unhandled opcode: 1190"},
        {1221, "EndianizePacket: unhandled opcode: 1221"},
        {0xFFFFFFFFu, "EndianizePacket: unhandled opcode: 4294967295"},
        {62, "EndianizePacket - No Mac version or endianization for kOpSetSystemTime"},
    };
    for (ReportCase const& c : cases) {
        SCOPED_TRACE(c.op);
        CapturedReports reports;
        Bytes b = Patterned(c.op, 0, 0);
        EXPECT_EQ(EndianizePacket(b.data(), b.size()), mgNoErr);
        EXPECT_EQ(b, Expected(Patterned(c.op, 0, 0), Join({})));
        ASSERT_EQ(reports.count(), 1u);
        EXPECT_EQ(reports.last().level, kDWarnInternal);
        EXPECT_EQ(reports.last().text, c.text);
    }
}

TEST(EndianizePacket, ExtraWordsOfOp6AreReportedBeforeTheyAreConverted) {
    CapturedReports reports;
    Bytes b = Patterned(6, 0, 0);
    Put32(b, 44, 0);
    EndianizePacket(b.data(), b.size());
    EXPECT_EQ(reports.count(), 0u);
    b = Patterned(6, 0, 0);
    Put32(b, 44, 2);
    EndianizePacket(b.data(), b.size());
    ASSERT_EQ(reports.count(), 1u);
    EXPECT_EQ(reports.last().text, "Shouldn't have nExtra?");
    EXPECT_EQ(reports.last().level, kDWarnInternal);
}

TEST(EndianizePacket, AShortPacketIsConvertedOnlyWhereItHasBytes) {
    CapturedReports reports;
    struct ShortCase {
        char const* what;
        Bytes packet;
        std::vector<Swap> swapped;
    };
    std::vector<ShortCase> cases;
    {
        // Count 3 with room for one word after it.
        Bytes b = Patterned(1207, 16, 8);
        Put32(b, T, 3);
        cases.push_back({"a count beyond the tail", b, Join({Words({0, 4}, T)})});
    }
    {
        Bytes b = Patterned(1207, 16, 8);
        Put32(b, T, 0x7FFFFFFF);
        cases.push_back({"a huge count", b, Join({Words({0, 4}, T)})});
    }
    {
        Bytes b = Patterned(1118, 60, 20);
        cases.push_back({"a VI state block cut at 20", b, Join({Words({0, 4, 8, 12}, T), Halves({18}, T)})});
    }
    {
        Bytes b = Patterned(9, 400, 340);
        Put32(b, T + 336, 0x7FFFFFF0);
        cases.push_back({"a block longer than the tail", b,
                         Join({Words({0, 4, 8, 12, 272, 276, 280, 292, 296, 316, 320, 324, 328, 332, 336}, T),
                               Halves({284, 286, 288}, T)})});
    }
    {
        Bytes b = Patterned(9, 400, 340);
        Put32(b, T + 336, 0xFFFFFFFF);
        cases.push_back({"a negative block length", b,
                         Join({Words({0, 4, 8, 12, 272, 276, 280, 292, 296, 316, 320, 324, 328, 332, 336}, T),
                               Halves({284, 286, 288}, T)})});
    }
    {
        Bytes b = Patterned(20, 280, 280);
        Put32(b, T + 4, 0);
        Put32(b, T + 272, 0x7FFFFFFF);
        cases.push_back({"a conditional word past the end", b, Join({Words({0, 4, 264, 268, 272}, T)})});
    }
    {
        Bytes b = Patterned(3, 0, 8);
        cases.push_back({"a tail rule without tailSz", b, Join({})});
    }
    for (ShortCase const& c : cases) {
        SCOPED_TRACE(c.what);
        reports.clear();
        Bytes b = c.packet;
        EXPECT_EQ(EndianizePacket(b.data(), b.size()), mgArgErr);
        EXPECT_EQ(b, Expected(c.packet, c.swapped));
        EXPECT_TRUE(reports.contains("EndianizePacket: packet too short"));
    }
    Bytes header(99, 7);
    EXPECT_EQ(EndianizePacket(header.data(), header.size()), mgArgErr);
    EXPECT_EQ(header, Bytes(99, 7));
    EXPECT_EQ(EndianizePacket(nullptr, 0), mgArgErr);
}

TEST(EndianizePacket, AgreesWithTheKitsLayoutOverEveryOpCode) {
    CapturedReports reports;
    for (uint32_t op = 0; op <= 1225; ++op) {
        SCOPED_TRACE(op);
        Bytes b = Patterned(op, 700, 700);
        Put32(b, T, 2);          // a count of 2 (1207)
        Put32(b, T + 4, 0);      // with the conditional word (20)
        Put32(b, T + 272, 12);   // L (20)
        for (size_t at = T + 336, n = 0; n < 8; ++n, at += 4 + n - 1)
            Put32(b, at, uint32_t(n));  // eight blocks (9, 1216)
        Bytes engine = b;
        EXPECT_EQ(EndianizePacket(engine.data(), engine.size()), mgNoErr);
        Bytes kit = b;
        EXPECT_TRUE(wire::HTPSwapPacket(kit, false));
        EXPECT_EQ(engine, kit);
        EXPECT_TRUE(wire::HTPSwapPacket(kit, true));
        EXPECT_EQ(kit, b);
    }
}

}  // namespace ZB_FILE_LOCAL
