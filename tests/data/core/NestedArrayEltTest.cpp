// The element type of the array nested two clusters deep in a datum.
#include "data/core/NestedArrayElt.h"

#include <gtest/gtest.h>

#include <cstring>

#include "data/support/DataServicesScope.h"
#include "data/support/DataTestSupport.h"
#include "support/CapturedReports.h"

namespace ZB_FILE_LOCAL {

using namespace flat;

// Builds the shape that NestedArrayEltTD looks into: element 0 of the entry is a cluster, and
// element 3 of that cluster should be an array, whose element type is the result. The fixture puts
// one matching entry and three that fail at different steps into a type map. The tests reach them
// by an index passed in or by one read from a data space block.
Bytes Nested(Bytes const& fourth) {
    return Cluster({Cluster({I32(), I32(), String(), fourth}), I32()});
}

class NestedArrayEltTest : public testing::Test {
protected:
    NestedArrayEltTest() {
        // The order matters, because the cases name these entries by their index, 0 to 3.
        for (Bytes const& td : {I32(), Nested(Array({-1}, Num(0x0A))), Nested(I32()),
                                Cluster({I32(), I32(), I32(), Array({-1}, I32())})})
            EXPECT_EQ(m_map.AppendEntry({TD(td), 0}), mgNoErr);
    }
    // The installed routine returns a pointer to m_map, which dies with the fixture, so it is
    // removed here.
    ~NestedArrayEltTest() override { SetDataSpaceTypeMap(nullptr); }

    DataServicesScope m_services;
    DSTM m_map;
    // Static so that the lambda without captures can return it.
    static DSTM const* s_map;
};

DSTM const* NestedArrayEltTest::s_map = nullptr;

TEST_F(NestedArrayEltTest, ElementOfTheEntryGiven) {
    struct Case {
        char const* what;
        int32_t index;
        Bytes elt;  // empty: no element
    } const cases[] = {
        {"nested array of Float64", 1, Num(0x0A)},
        {"element 3 is no array", 2, {}},
        {"element 0 is no cluster", 3, {}},
        {"not a cluster", 0, {}},
        {"past the map", 4, {}},
        {"negative", -1, {}},
    };
    for (Case const& c : cases) {
        // Both outputs start with other values, so the -1 and the empty descriptor must have been
        // written by the call.
        int32_t tmIndex = 7;
        TDR elt = TD(String());
        NestedArrayEltTD(nullptr, 0, &tmIndex, &m_map, c.index, &elt);
        EXPECT_EQ(tmIndex, -1) << c.what;
        if (c.elt.empty())
            EXPECT_TRUE(elt.IsEmpty()) << c.what;
        else
            EXPECT_EQ(FlatOf(elt), c.elt) << c.what;
    }
}

TEST_F(NestedArrayEltTest, IndexAndMapFromTheDataSpace) {
    s_map = &m_map;
    SetDataSpaceTypeMap([](UHandle) { return s_map; });
    int32_t const offset = 8;
    // The block has 68 bytes and the index word fills the last four, 64 to 67.
    UHandle block = DSNewHClr(offset + 60);
    int32_t const index = 1;
    std::memcpy(*block + offset + 56, &index, sizeof index);
    int32_t tmIndex = 0;
    TDR elt;
    // The index argument 0 names the plain Int32 entry, so getting Float64 shows that the index 1
    // came from the block.
    NestedArrayEltTD(block, offset, &tmIndex, nullptr, 0, &elt);
    EXPECT_EQ(FlatOf(elt), Num(0x0A));
    // The map and index passed here would give an element by themselves, but the word at 65 to 68
    // does not fit and nothing is found.
    NestedArrayEltTD(block, offset + 1, &tmIndex, &m_map, 1, &elt);
    EXPECT_TRUE(elt.IsEmpty()) << "the index word would pass the block's end";
    DSDisposeHandle(block);
}

TEST_F(NestedArrayEltTest, MissingIndexPointerIsReported) {
    CapturedReports reports;
    TDR elt = TD(I32());
    NestedArrayEltTD(nullptr, 0, nullptr, &m_map, 1, &elt);
    EXPECT_EQ(reports.last().text, "Missing tm index.");
    EXPECT_EQ(reports.last().level, kDWarn);
    EXPECT_EQ(FlatOf(elt), I32()) << "nothing written";
}

}  // namespace ZB_FILE_LOCAL
