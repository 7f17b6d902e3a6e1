// What default data allocate beyond the datum: strings and arrays of
// declared size, multiplied through arrays and repeated blocks.
#include "data/flatten/DefaultDataRoom.h"

#include <gtest/gtest.h>

#include <limits>

#include "data/support/DataServicesScope.h"
#include "data/support/DataTestSupport.h"

namespace ZB_FILE_LOCAL {

using namespace flat;

// GoogleTest builds a new fixture for each test, so m_services is constructed before a test body
// runs and destroyed after it.
class DefaultDataRoomTest : public testing::Test {
protected:
    DataServicesScope m_services;
};

// Room counts only what lies outside the datum itself. The cluster row gives 7 + 2 * 4 = 15 and
// leaves out its two handles, while the fixed array of strings adds one handle for each element,
// as its elements are allocated too: 3 * (8 + 10) = 54 with 8-byte pointers.
TEST_F(DefaultDataRoomTest, Table) {
    uint64_t const handle = sizeof(void*);
    uint64_t const huge = std::numeric_limits<uint64_t>::max();
    struct Case {
        char const* what;
        Bytes td;
        // Needs 64 bits: 60000 * 60000 is 3,600,000,000, beyond a signed 32-bit value. The last
        // row declares 2^28 * 2^8 = 2^36 elements, which is reported as the largest value and not
        // as a product.
        uint64_t room;
    } const cases[] = {
        {"Int32", I32(), 0},
        {"variable string", String(), 0},
        {"bounded string", String(10), 10},
        {"variable array of bounded strings", Array({-1}, String(10)), 0},
        {"fixed array of 3 bounded strings", Array({int32_t(0x80000003u)}, String(10)), 3 * (handle + 10)},
        {"cluster of two", Cluster({String(7), Array({int32_t(0x80000002u)}, I32())}), 7 + 2 * 4},
        {"repeated block of 60000 bounded strings",
         Desc(0x64, Cat({U16(60000), Cluster({String(60000)})})), 60000ull * 60000},
        {"fixed array too large to count", Array({int32_t(0x80000000u | 0x10000000u), int32_t(0x80000000u | 0x100)}, I32()),
         huge},
    };
    for (Case const& c : cases)
        EXPECT_EQ(DefaultDataRoom(TD(c.td).GetTDImpPtr().get()), c.room) << c.what;
    EXPECT_EQ(DefaultDataRoom(nullptr), 0u);
}

// Elements get their memory and default data as they are read, each held
// against its least flattened size (a string's 4-byte count, a pointer in
// memory).
TEST_F(DefaultDataRoomTest, ElementRoomPerFlatByte) {
    uint64_t const huge = std::numeric_limits<uint64_t>::max();
    uint64_t const p = sizeof(void*);
    // Division rounded up, so that a partly used flat byte still counts. With 8-byte pointers a
    // 10-character string gives (18 + 3) / 4 = 5.
    auto const over = [](uint64_t room, uint64_t least) { return (room + least - 1) / least; };
    // Flattens to 6 bytes at least, a 4-byte count and a 2-byte integer, which is the divisor in
    // its row below.
    Bytes const pair = Cluster({String(40), Num(0x02)});
    uint64_t const pairSize = static_cast<uint64_t>(TD(pair).DataSizeCore(0));
    struct Case {
        char const* what;
        Bytes td;
        // Ratios of nested or neighbouring arrays add up: with 8-byte pointers the nested row is 2
        // + 4 = 6. An element that takes no flat bytes, or more than the 1000 passed below, gives
        // the largest value.
        uint64_t ratio;
    } const cases[] = {
        {"bounded string outside arrays", Cluster({String(1000), I32()}), 0},
        {"fixed array of bounded strings", Array({int32_t(0x80000003u)}, String(10)), 0},
        {"variable array of Int32", Array({-1}, I32()), 1},
        {"variable array of bounded strings", Array({-1}, String(10)), over(p + 10, 4)},
        {"variable array of clusters with a bounded string", Array({-1}, pair), over(pairSize + 40, 6)},
        {"nested variable arrays", Array({-1}, Array({-1}, String(8))), over(p, 4) + over(p + 8, 4)},
        {"two arrays in a cluster", Cluster({Array({-1}, String(8)), Array({-1}, String(12))}),
         over(p + 8, 4) + over(p + 12, 4)},
        {"variable array of empty clusters", Array({-1}, Cluster({})), huge},
        {"variable array of fixed strings longer than the bytes", Array({-1}, String(int32_t(0x80001000u))), huge},
        {"variable array of blocks longer than the bytes", Array({-1}, Desc(0x60, U32(0x10000000))), huge},
    };
    for (Case const& c : cases)
        EXPECT_EQ(ElementRoomPerFlatByte(TD(c.td).GetTDImpPtr().get(), 1000), c.ratio) << c.what;
    EXPECT_EQ(ElementRoomPerFlatByte(nullptr, 1000), 0u);
}

}  // namespace ZB_FILE_LOCAL
