// Hexadecimal dumps through the debug reports.

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "manager/diag/HexDump.h"
#include "support/CapturedReports.h"

namespace ZB_FILE_LOCAL {

std::string Address(void const* p) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%0*lx", static_cast<int>(2 * sizeof(void*)),
                  static_cast<unsigned long>(reinterpret_cast<uintptr_t>(p)));
    return buf;
}

std::vector<std::string> Dump(void const* data, int32_t count, int32_t style) {
    CapturedReports reports;
    AppMsgHexDump(data, count, style, nullptr);
    std::vector<std::string> lines;
    for (CapturedReport const& r : reports.all()) {
        EXPECT_EQ(r.level, style >= 0 && style <= 2 ? kDPrintf : r.level);
        lines.push_back(r.text);
    }
    return lines;
}

struct Block {
    unsigned char bytes[40];
    Block() {
        for (int i = 0; i < 40; ++i)
            bytes[i] = static_cast<unsigned char>(0x41 + i);
        bytes[1] = 0x7F;
        bytes[2] = 0x0A;
        bytes[3] = 0x1B;
    }
};

TEST(AppMsgTest, TwentyBytesGiveAFullAndAPaddedLine) {
    Block b;
    std::vector<std::string> lines = Dump(b.bytes, 20, kHexStyleBytes);
    ASSERT_EQ(lines.size(), 2u);
    // Addresses take every digit of a pointer: 16 on a 64-bit host.
    EXPECT_EQ(Address(b.bytes).size(), 2 * sizeof(void*));
    EXPECT_EQ(lines[0], "0x" + Address(b.bytes) +
                            ": 41 7f 0a 1b   45 46 47 48   49 4a 4b 4c   4d 4e 4f 50   A..\x1b" "EFGHIJKLMNOP");
    std::string const prefix = Address(b.bytes + 16) + ": ";
    std::string numbers = "51 52 53 54   ";
    numbers.resize(56, ' ');
    EXPECT_EQ(lines[1], prefix + numbers + "QRST");
    EXPECT_EQ(lines[1].size(), prefix.size() + 56 + 4);
}

TEST(AppMsgTest, WordStyles) {
    Block b;
    uint16_t w[8];
    uint32_t l[4];
    std::memcpy(w, b.bytes, 16);
    std::memcpy(l, b.bytes, 16);
    char expected[256];
    std::snprintf(expected, sizeof expected, "%04x %04x %04x %04x  %04x %04x %04x %04x   ", w[0], w[1], w[2], w[3],
                  w[4], w[5], w[6], w[7]);
    std::vector<std::string> words = Dump(b.bytes, 16, kHexStyleWords);
    ASSERT_EQ(words.size(), 1u);
    EXPECT_EQ(words[0], "0x" + Address(b.bytes) + ": " + expected + "A..\x1b" "EFGHIJKLMNOP");
    std::snprintf(expected, sizeof expected, "%08x %08x %08x %08x   ", l[0], l[1], l[2], l[3]);
    std::vector<std::string> longs = Dump(b.bytes, 16, kHexStyleLongs);
    ASSERT_EQ(longs.size(), 1u);
    EXPECT_EQ(longs[0], "0x" + Address(b.bytes) + ": " + expected + "A..\x1b" "EFGHIJKLMNOP");
}

TEST(AppMsgTest, APartialUnitShowsOnlyTheBlocksBytes) {
    Block b;
    unsigned char last[4] = {b.bytes[16], b.bytes[17], b.bytes[18], 0};
    uint32_t partial;
    std::memcpy(&partial, last, 4);
    char number[16];
    std::snprintf(number, sizeof number, "%08x ", partial);
    std::vector<std::string> lines = Dump(b.bytes, 19, kHexStyleLongs);
    ASSERT_EQ(lines.size(), 2u);
    std::string const prefix = Address(b.bytes + 16) + ": ";
    std::string numbers = number;
    numbers.resize(38, ' ');
    EXPECT_EQ(lines[1], prefix + numbers + "QRS");

    uint16_t w0;
    std::memcpy(&w0, b.bytes + 16, 2);
    unsigned char oddLast[2] = {b.bytes[18], 0};
    uint16_t w1;
    std::memcpy(&w1, oddLast, 2);
    std::snprintf(number, sizeof number, "%04x %04x ", w0, w1);
    numbers = number;
    numbers.resize(43, ' ');
    EXPECT_EQ(Dump(b.bytes, 19, kHexStyleWords)[1], prefix + numbers + "QRS");
}

TEST(AppMsgTest, TitleUnknownStyleAndNothingToDump) {
    Block b;
    CapturedReports reports;
    AppMsgHexDump(b.bytes, 20, 3, "block %d of %s", 1, "two");
    std::vector<CapturedReport> all = reports.all();
    ASSERT_EQ(all.size(), 5u);
    EXPECT_EQ(all[0].text, "block 1 of two");
    EXPECT_EQ(all[1].text, "Unknown hex style");
    EXPECT_EQ(all[1].level, kDWarnInternal);
    EXPECT_EQ(all[2].text, Dump(b.bytes, 20, kHexStyleBytes)[0]);
    EXPECT_EQ(all[3].text, "Unknown hex style");
    EXPECT_EQ(all[4].text, Dump(b.bytes, 20, kHexStyleBytes)[1]);
    EXPECT_TRUE(Dump(b.bytes, 0, kHexStyleBytes).empty());
    EXPECT_TRUE(Dump(b.bytes, -5, kHexStyleBytes).empty());
    EXPECT_TRUE(Dump(nullptr, 16, kHexStyleBytes).empty());
}

}  // namespace ZB_FILE_LOCAL
