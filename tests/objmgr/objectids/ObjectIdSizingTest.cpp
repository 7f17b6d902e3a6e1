// The sizing table against what the type layer writes: every identity kind
// it reads is written back and sized by the table at its written size.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "manager/memory/MemoryManager.h"
#include "objmgr/objectids/ObjectIds.h"
#include "support/ProcessZone.h"
#include "typedesc/TypeDescFamilies.h"
#include "typedesc/refnum/TDOMIdHandles.h"

namespace ZB_FILE_LOCAL {

using Bytes = std::vector<uint8_t>;

// The kind goes in front as two bytes, high byte first, so kind 20 becomes 0, 20.
Bytes Block(int32_t kind, Bytes const& body) {
    Bytes b(2 + body.size());
    b[0] = static_cast<uint8_t>(kind >> 8);
    b[1] = static_cast<uint8_t>(kind);
    std::copy(body.begin(), body.end(), b.begin() + 2);
    return b;
}

TEST(ObjectIdSizingTest, EveryIdentityTheTypeLayerWritesSizesAsWritten) {
    ASSERT_EQ(EnsureProcessZone(), mgNoErr);
    RegisterTypeDescFamilies();
    Bytes const int32TD = {0, 4, 0, 3};
    Bytes const function = {0, 10, 0, 0xF0, 0, 1, 0, 0, 0, 0};
    std::vector<Bytes> const bodies = {
        {},
        {2, 'a', 'b', 0},
        {1, 'k', 2, 'c', 'l', 0},
        int32TD,
        {0, 0},
        {0, 2, 0, 0},
        {0, 2, 0, 1, 0, 10, 0, 0xF0, 0, 0, 0, 0, 0, 0},
        {0, 2, 0, 2, 0, 0, 0, 2, 4, 0, 0, 0, 1, 1, 'x', 0},
        {4, 2, 'a', 'b', 0, 0},
        {0, 8, 0, 1, 0, 2, 0, 4, 0, 3},
        {0x01, 0x10, 1, 'a', 1, 'b'},
        {0x01, 0x00},
    };
    // Counts the blocks that were really compared; without it the test would pass even if no block
    // could be read.
    int sized = 0;
    // Twelve bodies against 35 kinds give 420 blocks. Most needn't make sense: a pair that doesn't
    // read as an identity gives a null id and is skipped.
    for (int32_t kind = 0; kind <= 34; ++kind) {
        for (Bytes const& body : bodies) {
            Bytes const in = Block(kind, body);
            TDROMIdConst const id(in.data(), in.data() + in.size(), nullptr, 0);
            if (id.IsNull())
                continue;
            int32_t const size = id.GetFlatTDSize(0);
            uint8_t* const flat = id.NewFlatTD(0);
            ASSERT_NE(flat, nullptr) << "kind " << kind;
            // The end passed in is the written size, so a table entry that reads too far fails as
            // surely as one that stops short.
            EXPECT_EQ(RIDoFlatSize(flat, 0, flat + size), size) << "kind " << kind << " body of " << body.size();
            // NewFlatTD hands over a block that the caller must free.
            DSDisposePtr(flat);
            ++sized;
        }
    }
    EXPECT_GT(sized, 0);
}

TEST(ObjectIdSizingTest, QueriesOnIdentities) {
    ASSERT_EQ(EnsureProcessZone(), mgNoErr);
    RegisterTypeDescFamilies();
    auto const id = [](Bytes const& flat) { return TDROMIdConst(flat.data(), flat.data() + flat.size(), nullptr, 0); };
    // A length byte and five letters, then an empty second string and its padding byte, make a
    // body of eight bytes.
    Bytes const daq = Block(20, {5, 'D', 'I', 'D', 'O', 'Z', 0, 0});
    Bytes const lower = Block(20, {5, 'd', 'i', 'd', 'o', 'z', 0, 0});
    // The same name under kind 11, so the name alone must not be enough.
    Bytes const io = Block(11, {5, 'D', 'I', 'D', 'O', 'Z'});
    EXPECT_TRUE(IsQLDAQOMId(id(daq)));
    EXPECT_FALSE(IsQLDAQOMId(id(lower))) << "compared byte for byte";
    EXPECT_FALSE(IsQLDAQOMId(id(io))) << "not user-defined";
    EXPECT_TRUE(IsUDOMId(id(daq)));
    // After the kind come the class word 2 and the flags word 0.
    Bytes const ref = Block(8, {0, 2, 0, 0});
    Bytes const external = Block(8, {0, 2, 0, 2, 0, 0, 0, 2, 4, 0, 0, 0, 1, 1, 'x', 0});
    EXPECT_TRUE(IsZBObjRIDo(id(ref)));
    EXPECT_EQ(RIDoGetZBObjClass(id(ref)), 2);
    // Another kind has no class number and gives -1.
    EXPECT_EQ(RIDoGetZBObjClass(id(daq)), -1);
    EXPECT_FALSE(RIDoEventsNotByClass(TDROMId(), -1));
    EXPECT_FALSE(RIDoEventsNotByClass(id(ref), -1));
    // Checked first because a null id also answers false, as the TDROMId() line shows, and would
    // hide a block that failed to read.
    ASSERT_FALSE(id(external).IsNull());
    // The same identity answers true for -1 and false for 5, so the second argument matters as
    // well as the block.
    EXPECT_TRUE(RIDoEventsNotByClass(id(external), -1));
    EXPECT_FALSE(RIDoEventsNotByClass(id(external), 5));
    EXPECT_FALSE(RIDoEventsNotByClass(id(daq), -1));
}

}  // namespace ZB_FILE_LOCAL
