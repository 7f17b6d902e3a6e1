// Plain and aligned blocks: handles, conversion, comparison and order, the
// flat and saved forms with their size checks, alignment, and the header
// block of data-space maps.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "manager/resfile/ResourceManager.h"
#include "support/CapturedReports.h"
#include "typedesc/core/dstm/DSTM.h"
#include "typedesc/core/dstm/DSTMSaved.h"
#include "typedesc/core/descriptor/TDCompare.h"
#include "typedesc/support/ContainerTestSupport.h"

namespace ZB_FILE_LOCAL {

using namespace flat;

// The pair is passed on unchecked, so tests can also build alignments such as 0 and 16.
TDR Aligned(uint32_t size, uint16_t alignment) {
    return TDRAlignedBlock(TDBlockShape{size, alignment});
}

// The name is set on a writable handle made from td, and the result is returned as a plain handle.
TDR WithName(TDR const& td, char const* name) {
    TDW w(td);
    w.GetTDImpPtr()->SetName(name);
    return TDR(w);
}

TEST(TDBlockTest, HandlesHoldTheirKinds) {
    TDRBlock const a;
    TDRBlock const b;
    // Two blocks built by default share one descriptor, so comparing the pointers is enough.
    EXPECT_EQ(a.GetTDImpPtr(), b.GetTDImpPtr());
    EXPECT_EQ(a.GetSize(), 0u);
    // A default aligned block has alignment 1, unlike the 0 that a handle without a descriptor
    // reports below.
    EXPECT_EQ(TDRAlignedBlock().GetAlignment(), 1);

    TDR const aligned = Aligned(8, 4);
    EXPECT_EQ(TDRSizedBlock(aligned.GetTDImpPtr(), 1).GetSize(), 8u);
    // The sized handle accepts both kinds of block, but the plain one does not take an aligned
    // descriptor and stays empty.
    EXPECT_TRUE(TDRBlock(aligned.GetTDImpPtr(), 1).IsEmpty());
    EXPECT_EQ(TDRAlignedBlock(aligned.GetTDImpPtr(), 1).GetAlignment(), 4);

    // Without a descriptor the size reads 0xFFFFFFFF, which keeps it apart from the size 0 of a
    // default block.
    EXPECT_EQ(TDRSizedBlock().GetSize(), 0xFFFFFFFFu);
    EXPECT_EQ(TDWSizedBlock().SetSize(4), bogusError);
    EXPECT_EQ(TDWAlignedBlock(TDImpPtr(), 1).SetAlignment(4), bogusError);
    EXPECT_EQ(TDRAlignedBlock(TDImpPtr(), 1).GetAlignment(), 0);

    // Edited privately, checked in, cloned back.
    TDWBlock w;
    ASSERT_EQ(w.SetSize(4), mgNoErr);
    TDRBlock const four = w.CheckIn();
    EXPECT_EQ(four.GetSize(), 4u);
    TDWBlock const again = four.Clone();
    // The clone is a private copy that may be edited. Checking it in unchanged leads back to the
    // interned descriptor it came from.
    EXPECT_FALSE(again.GetTDImpPtr()->IsCheckedIn());
    EXPECT_EQ(TDR(again.CheckIn()), TDR(four));
}

TEST(TDBlockTest, Conversion) {
    // Twelve bytes cover the largest positive size in the table, so a wrong copy of 12 bytes
    // instead of 8 stays inside the buffer and shows up in the tail check.
    uint8_t src[12];
    for (int i = 0; i < 12; ++i)
        src[i] = static_cast<uint8_t>(i + 1);
    struct Case {
        char const* what;
        TDR from;
        TDR to;
        MgErr err;
        char const* report;
    } const cases[] = {
        {"same size", BlockOfSize(8), BlockOfSize(8), mgNoErr, nullptr},
        {"aligned, same size", Aligned(8, 4), Aligned(8, 4), mgNoErr, nullptr},
        {"empty blocks", TDRBlock(), TDRBlock(), mgNoErr, nullptr},
        {"other size", BlockOfSize(8), BlockOfSize(12), mgArgErr, "CopyDataConvert sz=12, szSrc=8"},
        {"other code", BlockOfSize(8), Aligned(8, 1), mgArgErr, "CopyDataConvert tcDst=0x63, tcSrc=0x60"},
        // The size is tested as a signed number.
        {"top bit set", BlockOfSize(0x80000004), BlockOfSize(0x80000004), mgNoErr, nullptr},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        uint8_t dst[12] = {};
        CapturedReports reports;
        EXPECT_EQ(c.from.CopyDataConvert(c.to, src, dst, 0), c.err);
        // The size is kept signed on purpose. For 0x80000004 it is not positive, so the case
        // expects success with no byte copied.
        int32_t const size = c.from.DataSizeCore(0);
        size_t const copied = c.err == mgNoErr && size > 0 ? static_cast<size_t>(size) : 0;
        EXPECT_EQ(std::memcmp(dst, src, copied), 0);
        // Whatever lies past the copied part must still be zero. A refused conversion counts as
        // zero bytes copied, so there the whole buffer is checked.
        EXPECT_TRUE(std::all_of(dst + copied, dst + 12, [](uint8_t b) { return b == 0; }));
        // A refusal leaves exactly the text in the table at warning level, while a success must
        // stay silent.
        if (c.report) {
            EXPECT_EQ(reports.last().text, c.report);
            EXPECT_EQ(reports.last().level, kDWarn);
        } else {
            EXPECT_EQ(reports.count(), 0u);
        }
    }
}

TEST(TDBlockTest, ComparisonAndOrder) {
    // The sizes are equal and the alignment is 1, so the kind of block alone makes the difference.
    EXPECT_EQ(CmpTDs(BlockOfSize(8).GetTDImpPtr().get(), Aligned(8, 1).GetTDImpPtr().get(), 0), 0x100);
    EXPECT_EQ(CmpTDs(Aligned(8, 4).GetTDImpPtr().get(), Aligned(8, 2).GetTDImpPtr().get(), 0), 0x100);
    EXPECT_EQ(CmpTDs(BlockOfSize(8).GetTDImpPtr().get(), BlockOfSize(9).GetTDImpPtr().get(), 0), 0x100);
    EXPECT_EQ(CmpTDs(Aligned(8, 4).GetTDImpPtr().get(), Aligned(8, 4).GetTDImpPtr().get(), 0), 0);
    TDImp const* const a = WithName(Aligned(8, 4), "a").GetTDImpPtr().get();
    TDImp const* const b = WithName(Aligned(8, 4), "b").GetTDImpPtr().get();
    EXPECT_EQ(a->CompareForSorting(b), 0);
    // With equal sizes the alignment decides the order, 2 before 4; the next line orders plain
    // blocks by size.
    EXPECT_LT(Aligned(8, 2).GetTDImpPtr()->CompareForSorting(Aligned(8, 4).GetTDImpPtr().get()), 0);
    EXPECT_GT(BlockOfSize(9).GetTDImpPtr()->CompareForSorting(BlockOfSize(8).GetTDImpPtr().get()), 0);
    // Equal blocks are one interned descriptor; the alignment tells them apart.
    EXPECT_EQ(Aligned(8, 4), Aligned(8, 4));
    EXPECT_NE(Aligned(8, 4), Aligned(8, 2));
}

TEST(TDBlockTest, FlatForms) {
    TDR const named = WithName(BlockOfSize(0x1234), "b");
    Bytes const flat = FlatOf(named);
    // 4 bytes of header, 4 of size, 1 for the name's length and 1 for its single character: 10.
    ASSERT_EQ(flat.size(), 10u);
    EXPECT_EQ(Bytes(flat.begin() + 4, flat.begin() + 8), (Bytes{0x00, 0x00, 0x12, 0x34}));
    EXPECT_EQ(flat[8], 1);
    EXPECT_EQ(flat[9], 'b');
    EXPECT_EQ(FromFlat(flat), named);
    // The size computed without writing must agree with the number of bytes actually written.
    EXPECT_EQ(named.GetFlatTDSize(0), 10u);

    Bytes const aligned = FlatOf(Aligned(16, 4));
    EXPECT_EQ(aligned, Desc(0x63, Cat({U32(16), U16(4)})));
    EXPECT_EQ(FromFlat(aligned), Aligned(16, 4));

    // Behind a typedef wrapper the size is read from and written to the inner header.
    Bytes const wrapped = Typedef(Desc(0x60, U32(0x20)), 7, "t.ctl");
    TDR const back = FromFlat(wrapped);
    // The typedef does not hide what it wraps: the descriptor read back answers as a block itself
    // and can be viewed as a sized one.
    ASSERT_TRUE(back.IsBlock());
    EXPECT_EQ(TDRSizedBlock(back.GetTDImpPtr(), 1).GetSize(), 0x20u);
    EXPECT_EQ(FlatOf(back), wrapped);
    TDWBlock resized = TDRBlock(back.GetTDImpPtr(), 1).Clone();
    ASSERT_EQ(resized.SetSize(376), mgNoErr);
    // Only the inner size changes, from 0x20 to 376. The wrapper's number 7 and its name come
    // through the clone, the edit and the check-in.
    EXPECT_EQ(FlatOf(resized.CheckIn()), Typedef(Desc(0x60, U32(376)), 7, "t.ctl"));
}

TEST(TDBlockTest, FlatSizesAndAlignmentsTheReadersRefuse) {
    struct Case {
        char const* what;
        Bytes flat;
        bool accepted;
        // Cases are tried in the saved form too unless they say otherwise. The form that is cut
        // short opts out, since it has only two of the four size bytes.
        bool savedToo = true;
    } const cases[] = {
        {"largest size", Desc(0x60, U32(0x7FFFFFFF)), true},
        {"size past 31 bits", Desc(0x60, U32(0x80000000)), false},
        {"aligned size past 31 bits", Desc(0x63, Cat({U32(0xFFFFFFFF), U16(4)})), false},
        {"alignment 3", Desc(0x63, Cat({U32(8), U16(3)})), false},
        {"alignment 6", Desc(0x63, Cat({U32(8), U16(6)})), false},
        {"alignment 0", Desc(0x63, Cat({U32(8), U16(0)})), true},
        {"alignment 16", Desc(0x63, Cat({U32(8), U16(16)})), true},
        {"size cut short", Cat({{0x00, 0x06, 0x00, 0x60}, U16(0)}), false, false},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        CapturedReports reports;
        EXPECT_EQ(!FromFlat(c.flat).IsEmpty(), c.accepted);
        if (!c.savedToo)
            continue;
        // The saved form of the same fields.
        Bytes body(c.flat.begin() + 4, c.flat.end());
        // The code is the last byte of the 4-byte flat header; the fields after it are the same in
        // both forms.
        uint8_t const code = c.flat[3];
        // The record's length counts its own 4-byte header: a plain block has 4 + 4 = 8 and an
        // aligned one 4 + 6 = 10.
        Bytes const saved =
            Cat({U32(1), U16(static_cast<uint32_t>(4 + body.size())), {0x00, code}, body, U16(1), U16(0)});
        std::vector<TDR> tds;
        // Both readers must agree on every case, so a size or alignment refused in one form cannot
        // enter through the other.
        EXPECT_EQ(TypesOf(saved, &tds) == mgNoErr, c.accepted);
    }
}

TEST(TDBlockTest, SavedFormReadsBack) {
    // The last entry combines a size of 0, an alignment of 0 and a name, so zeros must survive as
    // stored values.
    for (TDR const& td : {BlockOfSize(0x1234), Aligned(24, 8), WithName(Aligned(0, 0), "n")}) {
        std::vector<TDR> back;
        ASSERT_EQ(TypesOf(SavedOf({td}), &back), mgNoErr);
        EXPECT_EQ(back.at(0), td);
    }
    // The size as an i32, then the alignment as an i16.
    Bytes const saved = SavedOf({Aligned(0x10203, 4)});
    // The fields start at byte 8, after the 4-byte record count and the 4-byte record header, and
    // take 4 + 2 = 6 bytes.
    EXPECT_EQ(Bytes(saved.begin() + 8, saved.begin() + 14), Cat({U32(0x10203), U16(4)}));
}

TEST(TDBlockTest, AlignmentsPlaceData) {
    struct Case {
        TDR block;
        // The place where a datum goes when offset 5 is the first free one.
        int32_t at5;
    } const cases[] = {{BlockOfSize(3), 5}, {Aligned(8, 16), 8}, {Aligned(8, 0), 5}, {Aligned(8, 4), 8},
                       {Aligned(8, 2), 6}};
    // Alignment 16 moves 5 to 8 and not to 16, so data are aligned on 8 at most. Alignment 0 and a
    // plain block leave the offset alone, while 2 gives 6 and 4 gives 8.
    for (Case const& c : cases)
        EXPECT_EQ(c.block.AlignDatumCore(5, 0), c.at5);
    // From 9, the next multiple of 8 is 16.
    EXPECT_EQ(Aligned(8, 16).AlignDatumCore(9, 0), 16);
}

TEST(TDBlockTest, DataIsRawBytes) {
    TDR const block = BlockOfSize(6);
    // The buffer is two bytes longer than the 6-byte block. The 7 and 8 at its end must survive
    // both the clearing and the copy.
    uint8_t data[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_EQ(block.InflateDefData(data, 0), mgNoErr);
    EXPECT_EQ(Bytes(data, data + 8), (Bytes{0, 0, 0, 0, 0, 0, 7, 8}));
    uint8_t const src[6] = {9, 9, 9, 9, 9, 9};
    EXPECT_EQ(block.CopyData(src, data, nullptr, 0), mgNoErr);
    EXPECT_EQ(Bytes(data, data + 8), (Bytes{9, 9, 9, 9, 9, 9, 7, 8}));
    EXPECT_EQ(block.DefinedType(0), 1);
}

// The header rule of data-space maps read from a resource runs on the block class.
class TDBlockHeaderTest : public ::testing::Test {
protected:
    // The resource manager is started before the file is made, and a failure in either step ends
    // the setup.
    void SetUp() override {
        ASSERT_EQ(InitResourceManager(), mgNoErr);
        ASSERT_EQ(RNewMemFile(&m_file, 0, 0), mgNoErr);
    }
    void TearDown() override { RCloseFile(m_file); }

    // Created in memory by SetUp and closed by TearDown, so each test has a file of its own.
    RsrcFile_t* m_file = nullptr;
};

TEST_F(TDBlockHeaderTest, AMapOfAnotherHeaderSizeGetsABlockOfTheHeaderSize) {
    DSTM written;
    // Entry 0 is the header of the map. It is written with 380 bytes, which differs from
    // kDataSpaceHeaderSize, so that reading has something to replace.
    ASSERT_EQ(written.AppendEntry(DSTMEntry(BlockOfSize(380), 0)), mgNoErr);
    ASSERT_EQ(written.AppendEntry(DSTMEntry(TDRInt32(), 0)), mgNoErr);
    ASSERT_EQ(written.WriteToResource(40, m_file, kFlatTDCurrentVersion), mgNoErr);
    DSTM map;
    int32_t changed = 0;
    ASSERT_EQ(map.ReadFromResource(40, m_file, kFlatTDCurrentVersion, nullptr, &changed), mgNoErr);
    // The reader tells its caller that the map no longer matches what was stored.
    EXPECT_EQ(changed, 1);
    TDR const header = map.GetEntry(0).GetTD();
    // The cast tests the class of the new descriptor, which the comparison of types on the next
    // line does not show directly.
    ASSERT_NE(dynamic_cast<TDBlockImp const*>(header.GetTDImpPtr().get()), nullptr);
    EXPECT_EQ(header, BlockOfSize(kDataSpaceHeaderSize));
    // The offsets follow the replaced header: the integer starts at the new header size and not at
    // 380.
    EXPECT_EQ(map.GetEntry(1).GetDataOffset(), static_cast<uint32_t>(kDataSpaceHeaderSize));
}

}  // namespace ZB_FILE_LOCAL
