// CRC-32 of IEEE 802.3 against its published check value.
#include <gtest/gtest.h>

#include <cstring>

#include "manager/text/Crc32.h"

namespace {

TEST(Crc32, MatchesTheCheckValues) {
    auto const* digits = reinterpret_cast<uint8_t const*>("123456789");
    EXPECT_EQ(Crc32(digits, 9), 0xCBF43926u);
    EXPECT_EQ(Crc32(digits, 0), 0u);
    EXPECT_EQ(Crc32(nullptr, 4), 0u);
    uint8_t const zeros[4] = {};
    EXPECT_EQ(Crc32(zeros, sizeof zeros), 0x2144DF1Cu);
}

}  // namespace
