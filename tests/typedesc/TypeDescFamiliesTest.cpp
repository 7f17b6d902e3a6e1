// The registration of the descriptor families: every code the factory builds
// has its class, the others none, and registering again changes nothing.
#include <gtest/gtest.h>

#include <array>
#include <thread>
#include <vector>

#include "typedesc/TypeDescFamilies.h"
#include "typedesc/core/descriptor/TDKindTable.h"

namespace ZB_FILE_LOCAL {

// Takes a snapshot of the lookup for each one-byte code, with null where no class is registered.
// Comparing two snapshots compares pointers, so a class replaced by an equal one would still count
// as a change.
std::array<TDKindClass const*, 256> Table() {
    std::array<TDKindClass const*, 256> table{};
    for (int32_t code = 0; code < 256; ++code)
        table[static_cast<size_t>(code)] = FindTDKind(code);
    return table;
}

TEST(TypeDescFamiliesTest, EveryValidCodeHasAClass) {
    RegisterTypeDescFamilies();
    for (int32_t code : {0x00, 0x01, 0x0E, 0x15, 0x17, 0x19, 0x1E, 0x20, 0x21, 0x30, 0x31, 0x32, 0x33, 0x34,
                         0x35, 0x37, 0x3F, 0x40, 0x41, 0x4F, 0x50, 0x53, 0x54, 0x60, 0x61, 0x62, 0x63, 0x64,
                         0x70, 0x80, 0x83, 0x84, 0xF0, 0xF2})
        EXPECT_NE(FindTDKind(code), nullptr) << code;
    // The two lists are samples: 0x02 to 0x0D, for example, stand in neither. A failure prints the
    // code in decimal.
    for (int32_t code : {0x0F, 0x10, 0x14, 0x18, 0x1F, 0x51, 0x52, 0xF1, 0xF3, 0xFF})
        EXPECT_EQ(FindTDKind(code), nullptr) << code;
}

TEST(TypeDescFamiliesTest, RegisteringAgainFromManyThreadsChangesNothing) {
    // The first registration happens before the snapshot, so the threads exercise repeated calls,
    // not a race to be first. They are joined before the second snapshot is taken.
    RegisterTypeDescFamilies();
    auto const before = Table();
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i)
        threads.emplace_back([] { RegisterTypeDescFamilies(); });
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(Table(), before);
}

}  // namespace ZB_FILE_LOCAL
