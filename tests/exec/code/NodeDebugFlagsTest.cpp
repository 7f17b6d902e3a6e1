// The debug flag bytes of a data space's nodes: one node or every node but
// the table's own entry, set or cleared, and nothing outside the table.
#include "exec/code/NodeDebugFlags.h"

#include <gtest/gtest.h>

#include <vector>

namespace ZB_FILE_LOCAL {

// Runs SetDSNodeDebugFlags on a table of four words and compares the whole table afterwards, so
// that a stray write to a neighbouring entry shows too.
struct FlagCase {
    char const* name;
    int32_t node;
    uint8_t flags;
    int32_t set;
    std::vector<uint32_t> after;
};

TEST(NodeDebugFlagsTest, OneNodeOrEveryNodeWithinTheTable) {
    // Only the low byte of a word holds the flags. Setting ORs them in, 0x2202 with 0x01 giving
    // 0x2203; clearing removes them, 0x2202 without 0xFF giving 0x2200 with the upper byte kept.
    std::vector<uint32_t> const before = {0x1100, 0x2202, 0x3300, 0x4402};
    FlagCase const cases[] = {
        {"every node", -1, 0x01, 1, {0x1100, 0x2203, 0x3301, 0x4403}},
        {"every node cleared", -1, 0x02, 0, {0x1100, 0x2200, 0x3300, 0x4400}},
        {"one node", 2, 0x81, 1, {0x1100, 0x2202, 0x3381, 0x4402}},
        {"one node cleared", 1, 0xFF, 0, {0x1100, 0x2200, 0x3300, 0x4402}},
        {"the last node", 3, 0x10, 1, {0x1100, 0x2202, 0x3300, 0x4412}},
        {"the table's own entry", 0, 0x01, 1, before},
        {"below -1", -2, 0x01, 1, before},
        {"past the table", 4, 0x01, 1, before},
        {"far past the table", 0x7FFFFFFF, 0x01, 1, before},
    };
    for (FlagCase const& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case works on a fresh copy, since the call changes the table in place.
        std::vector<uint32_t> nodes = before;
        DSHeader h{};
        h.tableA = nodes.data();
        h.tableACount = static_cast<int32_t>(nodes.size());
        SetDSNodeDebugFlags(&h, c.node, c.flags, c.set);
        EXPECT_EQ(nodes, c.after);
    }
}

TEST(NodeDebugFlagsTest, ADataSpaceWithoutANodeTableIsLeftAlone) {
    DSHeader h{};
    // The count claims four entries while the pointer is null: the pointer decides.
    h.tableACount = 4;
    SetDSNodeDebugFlags(&h, -1, 0x01, 1);
    SetDSNodeDebugFlags(nullptr, -1, 0x01, 1);
    EXPECT_EQ(h.tableA, nullptr);
}

}  // namespace ZB_FILE_LOCAL
