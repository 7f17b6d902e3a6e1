/*
 * Builds DSTM maps entry by entry and checks the data offsets, sizes, flags, error codes and
 * reports that come back. AppendEntry does the layout: it works out an entry's offset from what is
 * already in the map. SetEntry, SetEntryFlags and ReplaceEntryTD change an entry in place and
 * leave the rest of the layout alone. The tests therefore append first and edit afterwards. The
 * small helpers at the top turn flat descriptors into TDR values for the entries, and
 * CapturedReports collects the warnings raised while it is in scope.
 */
#include <gtest/gtest.h>

#include "support/CapturedReports.h"
#include "typedesc/core/dstm/DSTM.h"
#include "typedesc/core/dstm/DSTMTypes.h"
#include "typedesc/support/FlatTestSupport.h"

namespace ZB_FILE_LOCAL {

using namespace flat;

// Data of a string entry is a handle, so the expected layouts scale with the pointer size: with
// 8-byte pointers a byte and then a string give offsets 0 and 8 and a size of 16.
constexpr uint32_t kPointer = sizeof(void*);

TDR U8() {
    return FromFlat(Num(0x05));
}
TDR U16Num() {
    return FromFlat(Num(0x06));
}
TDR I32Num() {
    return FromFlat(I32());
}
TDR F64() {
    return FromFlat(Num(0x0A));
}
TDR Str() {
    return FromFlat(String());
}
TDR Void() {
    return FromFlat(Num(0x00));
}

// The offsets of the entries appended in order.
std::vector<uint32_t> OffsetsOf(std::vector<DSTMEntry> const& entries, DSTM* map) {
    // The map must be empty on entry, because each returned index is compared with the number of
    // offsets gathered so far.
    std::vector<uint32_t> out;
    for (DSTMEntry const& e : entries) {
        // 99 matches no index used here, so an append that left the index unset would show.
        uint32_t index = 99;
        EXPECT_EQ(map->AppendEntry(e, &index), mgNoErr);
        EXPECT_EQ(index, out.size());
        out.push_back(map->GetEntry(index).GetDataOffset());
    }
    return out;
}

TEST(DSTMTest, ANewMapIsEmptyWithRoomFor100) {
    DSTM map;
    EXPECT_TRUE(map.IsValid());
    EXPECT_EQ(map.GetNumEntries(), 0u);
    EXPECT_EQ(map.GetCapacity(), 100u);
    EXPECT_EQ(map.GetFlags(), 0u);
    EXPECT_EQ(map.GetDataSize(), 0u);
    EXPECT_EQ(map.GetFlatSize(), 6u);
}

struct LayoutCase {
    char const* what;
    std::vector<DSTMEntry> entries;
    // One offset for each entry, void ones included.
    std::vector<uint32_t> offsets;
    // The end of the last counted datum, with no padding after it.
    uint32_t dataSize;
};

TEST(DSTMTest, OffsetsFollowSizesAndAlignment) {
    // Traced for the void case: the double fills 0 to 8 and the 16-bit number 8 to 10. The void
    // int32 is given 10 without being aligned to 12, and the next 16-bit number also starts at 10,
    // so the size is 12.
    std::vector<LayoutCase> const cases = {
        {"a byte then a 4-aligned datum", {{U8(), 0}, {I32Num(), 0}}, {0, 4}, 8},
        {"the first entry is not aligned", {{F64(), 0}, {U8(), 0}}, {0, 8}, 9},
        {"a handle after a byte sits at its own size", {{U8(), 0}, {Str(), 0}}, {0, kPointer}, 2 * kPointer},
        {"doubles align at 8", {{U8(), 0}, {F64(), 0}}, {0, 8}, 16},
        {"no trailing alignment", {{I32Num(), 0}, {U8(), 0}}, {0, 4}, 5},
        {"void data is neither aligned nor counted",
         {{F64(), 0}, {U16Num(), 0}, {I32Num(), kDSTMVoidData}, {U16Num(), 0}},
         {0, 8, 10, 10},
         12},
        {"a last void entry adds no size", {{I32Num(), 0}, {F64(), kDSTMVoidData}}, {0, 4}, 4},
        {"an empty descriptor leaves the offset as it is", {{U8(), 0}, {TDR(), 0}, {U8(), 0}}, {0, 1, 1}, 2},
    };
    for (LayoutCase const& c : cases) {
        SCOPED_TRACE(c.what);
        // Offsets build on earlier appends, so each case needs its own map.
        DSTM map;
        EXPECT_EQ(OffsetsOf(c.entries, &map), c.offsets);
        EXPECT_EQ(map.GetDataSize(), c.dataSize);
    }
}

TEST(DSTMTest, ADataSpacePastInt32IsRefused) {
    DSTM map;
    TDR const huge = MakeDSTMBlockTD(0x7FFFFF00, 1);
    ASSERT_FALSE(huge.IsEmpty());
    EXPECT_EQ(map.AppendEntry({huge, 0}), mgNoErr);
    // 0x7FFFFF00 + 0x100 is 0x80000000, one more than the largest int32. The refusal must leave
    // both the entry count and the size as they were.
    EXPECT_EQ(map.AppendEntry({MakeDSTMBlockTD(0x100, 1), 0}), bogusError);
    EXPECT_EQ(map.GetNumEntries(), 1u);
    EXPECT_EQ(map.GetDataSize(), 0x7FFFFF00u);
    // The same descriptor is accepted as void data, since it adds nothing to the size.
    EXPECT_EQ(map.AppendEntry({MakeDSTMBlockTD(0x100, 1), kDSTMVoidData}), mgNoErr);
}

TEST(DSTMTest, TheOffsetCarriedInIsIgnoredAndFlagsAreKept) {
    DSTM map;
    DSTMEntry e(I32Num(), 0x10);
    // A stale offset, as an entry copied from another map would carry. The map overwrites it with
    // its own 0 and 4.
    e.SetDataOffset(1000);
    ASSERT_EQ(map.AppendEntry(e), mgNoErr);
    ASSERT_EQ(map.AppendEntry(e), mgNoErr);
    EXPECT_EQ(map.GetEntry(0).GetDataOffset(), 0u);
    EXPECT_EQ(map.GetEntry(1).GetDataOffset(), 4u);
    EXPECT_EQ(map.GetEntry(1).GetFlags(), 0x10u);
    EXPECT_EQ(map.GetEntry(1).GetTD(), I32Num());
}

TEST(DSTMTest, The101stAppendGrowsTo200AndKeepsTheEntries) {
    DSTM map;
    TDR const byte = U8();
    TDR const word = I32Num();
    // The flags differ for each entry so that a mix-up while growing shows. Shifting by 16 keeps
    // the void bit 0x8 clear, so all the entries count towards the layout.
    for (uint32_t i = 0; i < 100; ++i)
        ASSERT_EQ(map.AppendEntry(DSTMEntry(i % 2 ? word : byte, i << 16)), mgNoErr);
    EXPECT_EQ(map.GetCapacity(), 100u);
    // Taken before the growth, to be compared with the entries after it.
    std::vector<uint32_t> before;
    for (uint32_t i = 0; i < 100; ++i)
        before.push_back(map.GetEntry(i).GetDataOffset());
    uint32_t index = 0;
    // Flags 7 also leave the void bit clear, so this word adds its 4 bytes: 400 + 4 = 404.
    ASSERT_EQ(map.AppendEntry(DSTMEntry(word, 7), &index), mgNoErr);
    EXPECT_EQ(index, 100u);
    EXPECT_EQ(map.GetCapacity(), 200u);
    EXPECT_EQ(map.GetNumEntries(), 101u);
    for (uint32_t i = 0; i < 100; ++i) {
        EXPECT_EQ(map.GetEntry(i).GetDataOffset(), before[i]) << i;
        EXPECT_EQ(map.GetEntry(i).GetFlags(), i << 16) << i;
        EXPECT_EQ(map.GetEntry(i).GetTD(), i % 2 ? word : byte) << i;
    }
    // Each pair is a byte at 8k and a word at 8k + 4.
    EXPECT_EQ(map.GetEntry(100).GetDataOffset(), 400u);
    EXPECT_EQ(map.GetDataSize(), 404u);
}

TEST(DSTMTest, ABadIndexGivesTheInvalidEntryAndAReport) {
    DSTM map;
    ASSERT_EQ(map.AppendEntry(DSTMEntry(I32Num(), 0x10)), mgNoErr);
    // Index 1 is the first one past the end, and 0xFFFFFFFF would be -1 if the check were made on
    // a signed value.
    for (uint32_t bad : {1u, 2u, 0xFFFFFFFFu}) {
        CapturedReports reports;
        DSTMEntry const& e = map.GetEntry(bad);
        // Compared by address: bad indexes give a reference to one shared static entry, not a
        // fresh copy.
        EXPECT_EQ(&e, &DSTM::mInvalTME);
        EXPECT_TRUE(e.GetTD().IsEmpty());
        EXPECT_EQ(e.GetDataOffset(), 0u);
        EXPECT_EQ(e.GetFlags(), 0u);
        ASSERT_EQ(reports.count(), 1u);
        EXPECT_EQ(reports.last().text, "Invalid index accessing DSTM!");
        EXPECT_EQ(reports.last().level, kDWarn);
        EXPECT_EQ(reports.last().file, "typedesc/DSTM");
    }
    CapturedReports quiet;
    EXPECT_FALSE(map.GetEntry(0).GetTD().IsEmpty());
    EXPECT_EQ(quiet.count(), 0u);
}

TEST(DSTMTest, SetEntryReplacesEverythingWithoutRecomputing) {
    DSTM map;
    ASSERT_EQ(map.AppendEntry(DSTMEntry(U8(), 0)), mgNoErr);
    DSTMEntry e(F64(), 0x20);
    // 3 is no valid alignment for a double, so finding it again shows that the offset is stored as
    // given.
    e.SetDataOffset(3);
    EXPECT_EQ(map.SetEntry(e, 0), mgNoErr);
    EXPECT_EQ(map.GetEntry(0).GetTD(), F64());
    EXPECT_EQ(map.GetEntry(0).GetDataOffset(), 3u);
    EXPECT_EQ(map.GetEntry(0).GetFlags(), 0x20u);
    CapturedReports reports;
    // Index 1 equals the entry count. SetEntry does not append, so this is an error.
    EXPECT_EQ(map.SetEntry(e, 1), mgArgErr);
    EXPECT_TRUE(reports.contains("Invalid index accessing DSTM!"));
}

TEST(DSTMTest, EntryFlagsChangeExceptTheVoidBit) {
    DSTM map;
    ASSERT_EQ(map.AppendEntry(DSTMEntry(I32Num(), 0x1)), mgNoErr);
    EXPECT_EQ(map.SetEntryFlags(0x10, 0), mgNoErr);
    EXPECT_EQ(map.GetEntry(0).GetFlags(), 0x11u);
    EXPECT_EQ(map.ClearEntryFlags(0x1, 0), mgNoErr);
    EXPECT_EQ(map.GetEntry(0).GetFlags(), 0x10u);
    // 0x18 mixes the void bit with an ordinary one. The whole request is refused, so 0x10 is not
    // cleared either. Changing the void bit would make the offsets already computed wrong.
    for (uint32_t flags : {0x8u, 0x18u}) {
        CapturedReports reports;
        EXPECT_EQ(map.SetEntryFlags(flags, 0), 53);
        EXPECT_EQ(map.ClearEntryFlags(flags, 0), 53);
        EXPECT_EQ(map.GetEntry(0).GetFlags(), 0x10u);
        EXPECT_EQ(reports.count(), 2u);
        EXPECT_EQ(reports.last().text, "Can't change VoidData flag");
    }
}

TEST(DSTMTest, EntryFlagsOfABadIndexAreReportedOnReadAndOnStore) {
    DSTM map;
    CapturedReports reports;
    EXPECT_EQ(map.SetEntryFlags(0x10, 0), mgArgErr);
    EXPECT_EQ(map.ClearEntryFlags(0x10, 0), mgArgErr);
    // Two reports for each call: one when the old entry is read and one when the changed entry is
    // stored.
    EXPECT_EQ(reports.count(), 4u);
}

TEST(DSTMTest, ReplaceEntryTDKeepsTheDataSize) {
    DSTM map;
    ASSERT_EQ(map.AppendEntry(DSTMEntry(U8(), 0)), mgNoErr);
    ASSERT_EQ(map.AppendEntry(DSTMEntry(I32Num(), 0x10)), mgNoErr);
    // Another 4-byte number, so the swap keeps the layout valid and is allowed.
    TDR const u32 = FromFlat(Num(0x07));
    EXPECT_EQ(map.ReplaceEntryTD(u32, 1), mgNoErr);
    EXPECT_EQ(map.GetEntry(1).GetTD(), u32);
    EXPECT_EQ(map.GetEntry(1).GetDataOffset(), 4u);
    EXPECT_EQ(map.GetEntry(1).GetFlags(), 0x10u);
    {
        CapturedReports reports;
        // 8 bytes in place of 4 would make the data size wrong, so the entry keeps its descriptor.
        EXPECT_EQ(map.ReplaceEntryTD(F64(), 1), 53);
        EXPECT_EQ(reports.last().text, "Changing entry to different size");
        EXPECT_EQ(map.GetEntry(1).GetTD(), u32);
    }
    {
        // The invalid entry has size 0, so a bad index is normally a size change.
        CapturedReports reports;
        EXPECT_EQ(map.ReplaceEntryTD(U8(), 5), 53);
        EXPECT_TRUE(reports.contains("Invalid index accessing DSTM!"));
        EXPECT_TRUE(reports.contains("Changing entry to different size"));
    }
}

TEST(DSTMTest, ReplaceEntryTDRefusesAnEmptyDescriptor) {
    DSTM map;
    ASSERT_EQ(map.AppendEntry(DSTMEntry(Void(), 0)), mgNoErr);
    // The result is mFullErr and not 53, so this is refused for being empty and not as a change of
    // size.
    EXPECT_EQ(map.ReplaceEntryTD(TDR(), 0), mFullErr);
    EXPECT_EQ(map.GetEntry(0).GetTD(), Void());
}

TEST(DSTMTest, EntrySetTD) {
    DSTMEntry e;
    EXPECT_EQ(e.SetTD(I32Num()), mgNoErr);
    EXPECT_EQ(e.GetTD(), I32Num());
    // Unlike ReplaceEntryTD on a map, the entry reports the error but still takes the empty
    // descriptor.
    EXPECT_EQ(e.SetTD(TDR()), mFullErr);
    EXPECT_TRUE(e.GetTD().IsEmpty());
    e.SetFlags(0x5);
    // A lone entry lets the void bit change; only the map guards it. 0x5 | 0x8 is 0xD, and
    // clearing 0x1 leaves 0xC.
    e.SetFlagBits(0x8);
    e.ClearFlagBits(0x1);
    EXPECT_EQ(e.GetFlags(), 0xCu);
    EXPECT_TRUE(e.IsVoidData());
}

TEST(DSTMTest, MapFlags) {
    DSTM map;
    map.SetFlagBits(0x5);
    map.ClearFlagBits(0x4);
    EXPECT_EQ(map.GetFlags(), 0x1u);
}

TEST(DSTMTest, FlatSizeCountsDescriptorsAndVoidEntries) {
    DSTM map;
    TDR const named = FromFlat(Named(I32(), "abc"));
    ASSERT_EQ(map.AppendEntry(DSTMEntry(I32Num(), 0)), mgNoErr);
    ASSERT_EQ(map.AppendEntry(DSTMEntry(named, kDSTMVoidData)), mgNoErr);
    // The empty map takes 6 bytes and the int32 descriptor 4. The void entry takes its 8-byte
    // descriptor and 4 bytes more, 22 in all.
    EXPECT_EQ(map.GetFlatSize(), 6u + 4u + (named.GetFlatTDSize(kFlatTDCurrentVersion) + 4u));
    EXPECT_EQ(named.GetFlatTDSize(kFlatTDCurrentVersion), 8u);
}

TEST(DSTMTest, MakeTDRFromDSTM) {
    DSTM map;
    ASSERT_EQ(map.AppendEntry(DSTMEntry(I32Num(), 0)), mgNoErr);
    TDR out;
    MakeTDRFromDSTM(&map, 0, &out);
    EXPECT_EQ(out, I32Num());
    CapturedReports reports;
    // The output still holds the int32 from the call above, so this shows that a bad index clears
    // it.
    MakeTDRFromDSTM(&map, 1, &out);
    EXPECT_TRUE(out.IsEmpty());
    EXPECT_EQ(reports.count(), 1u);
    out = I32Num();
    MakeTDRFromDSTM(nullptr, 0, &out);
    EXPECT_TRUE(out.IsEmpty());
    // A null output must simply be tolerated; there is no result to check.
    MakeTDRFromDSTM(&map, 0, nullptr);
}

TEST(DSTMTest, EntriesHoldTheirDescriptors) {
    TDR td = FromFlat(Named(Num(0x09), "held"));
    // A baseline, since td need not be the only holder.
    uint32_t const before = td.GetTDImpPtr()->GetRefCount();
    {
        DSTM map;
        // 150 entries go past the first capacity of 100, so the count also shows that growing
        // neither loses nor doubles a holder.
        for (int i = 0; i < 150; ++i)
            ASSERT_EQ(map.AppendEntry(DSTMEntry(td, 0)), mgNoErr);
        EXPECT_EQ(td.GetTDImpPtr()->GetRefCount(), before + 150);
    }
    EXPECT_EQ(td.GetTDImpPtr()->GetRefCount(), before);
}

}  // namespace ZB_FILE_LOCAL
