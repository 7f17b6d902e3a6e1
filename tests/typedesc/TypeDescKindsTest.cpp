// Every kind the factory builds: their codes, datum sizes and flat and
// saved forms.
#include <gtest/gtest.h>

#include <algorithm>

#include "support/CapturedReports.h"
#include "typedesc/support/FlatKindCatalog.h"
#include "typedesc/support/FlatTestSupport.h"

namespace ZB_FILE_LOCAL {

using namespace flat;

TEST(TypeDescKindsTest, FlatFormsRoundTrip) {
    for (Bytes const& flat : EveryFlatKind()) {
        // A new capture for each form ties the count below to that form alone.
        CapturedReports reports;
        TDR const td = FromFlat(flat);
        ASSERT_FALSE(td.IsEmpty()) << testing::PrintToString(flat);
        EXPECT_EQ(FlatOf(td), flat) << testing::PrintToString(flat);
        EXPECT_EQ(td.GetFlatTDSize(0), flat.size()) << testing::PrintToString(flat);
        EXPECT_EQ(reports.count(), 0u) << testing::PrintToString(flat);
    }
}

TEST(TypeDescKindsTest, SavedFormsRoundTrip) {
    std::vector<TDR> all;
    for (Bytes const& flat : EveryFlatKind()) {
        TDR const td = FromFlat(flat);
        // The object identity's bytes have no saved form here, measurement
        // data rebuild their cluster from the flavor, and a container of one
        // element is saved only with its element.
        TDImp const* imp = td.GetTDImpPtr().get();
        // The raw pointer stays valid because td holds the descriptor. A single container that
        // does have its element passes the filter and is saved with the others.
        if (!td.IsZBObjRef() && !td.IsMDT() && !(imp->IsSingleContainer() && !imp->GetEltTDImp()))
            all.push_back(td);
    }
    CapturedReports reports;
    // The descriptors are saved together as one list, so the reader must return them in the same
    // number and order for the comparison by index below.
    Bytes const saved = SavedOf(all);
    ASSERT_FALSE(saved.empty());
    std::vector<TDR> back;
    ASSERT_EQ(TypesOf(saved, &back), mgNoErr);
    ASSERT_EQ(back.size(), all.size());
    for (size_t i = 0; i < all.size(); ++i)
        EXPECT_EQ(back[i], all[i]) << testing::PrintToString(FlatOf(all[i]));
    EXPECT_EQ(reports.count(), 0u);
}

TEST(TypeDescKindsTest, NumericCodesAndSizes) {
    struct Case {
        Bytes flat;
        int32_t code;
        int32_t size;
    } const cases[] = {
        {Num(0x01), 0x01, 1},  {Num(0x02), 0x02, 2},  {Num(0x03), 0x03, 4},  {Num(0x04), 0x04, 8},
        {Num(0x05), 0x05, 1},  {Num(0x06), 0x06, 2},  {Num(0x07), 0x07, 4},  {Num(0x08), 0x08, 8},
        {Num(0x09), 0x09, 4},  {Num(0x0A), 0x0A, 8},  {Num(0x0B), 0x0B, 8},  {Num(0x0C), 0x0C, 8},
        {Num(0x0D), 0x0D, 16}, {Num(0x0E), 0x0E, 16},
        {Desc(0x16, Cat({U16(1), {1, 'a'}})), 0x16, 2}, {Desc(0x1A, U16(0)), 0x1A, 8},
    };
    // The enum row carries one item, written as a count of 1 and then a length byte and the
    // letter. Its size is still 2, as for the plain code 0x06: items add nothing to the datum.
    for (Case const& c : cases) {
        TDR const td = FromFlat(c.flat);
        EXPECT_EQ(td.GetTypeCode(), c.code);
        EXPECT_EQ(td.DataSizeCore(0), c.size) << c.code;
        EXPECT_TRUE(td.IsBasicNumeric());
    }
    // An enum without items still counts as an enum, and units without pairs still count as units.
    // It is the type code that decides, as the plain 0x06 shows.
    EXPECT_TRUE(FromFlat(Desc(0x16, U16(0))).HasEnum());
    EXPECT_FALSE(FromFlat(Num(0x06)).HasEnum());
    EXPECT_TRUE(FromFlat(Desc(0x1A, U16(0))).HasUnits());
}

// The two shape queries answer independently: refnum kind 14 gives 2 and then 0, while a string
// gives 2 for both. Refnum kind 18 gives 0 for the first, so refnums do not share one shape.
TEST(TypeDescKindsTest, DataShapes) {
    TDR const visa = FromFlat(Refnum(14, {0, 0}));
    EXPECT_EQ(visa.DataShape0(), 2);
    EXPECT_EQ(visa.DataShape1(), 0);
    TDR const string = FromFlat(String());
    EXPECT_EQ(string.DataShape0(), 2);
    EXPECT_EQ(string.DataShape1(), 2);
    EXPECT_EQ(FromFlat(Refnum(18)).DataShape0(), 0);
    EXPECT_EQ(FromFlat(I32()).DataShape1(), 0);
}

TEST(TypeDescKindsTest, DatumSizes) {
    CapturedReports reports;
    // Strings and arrays are held through a pointer, so their expected size follows the platform
    // the test is built for.
    int32_t const pointer = static_cast<int32_t>(sizeof(void*));
    struct Case {
        char const* what;
        Bytes flat;
        int32_t size;
        int32_t alignment;
    } const cases[] = {
        {"refnum", Refnum(18, I32()), 4, 4},
        {"string", String(), pointer, pointer},
        {"array", Array({-1}, I32()), pointer, pointer},
        {"Boolean", Bool(), 1, 1},
        {"old Boolean", Desc(0x20), 2, 2},
        {"cluster laid out", Cluster({Bool(), I32(), Num(0x02)}), 12, 4},
        {"cluster of doubles", Cluster({Bool(), Num(0x0A)}), 16, 8},
        {"empty cluster", Cluster({}), 0, 1},
        {"block", Desc(0x60, U32(376)), 376, 1},
        {"aligned block", Desc(0x63, Cat({U32(376), U16(4)})), 376, 4},
        {"repeated block", Desc(0x64, Cat({U16(3), Num(0x02)})), 6, 2},
        // A type block read from a flat form has no alignment of its own.
        {"type block", Desc(0x61, Num(0x0A)), 8, 1},
        {"function", Function({I32()}), 0, 1},
        {"measurement data", MeasureData(3, Cluster({Num(0x0A), I32()})), 16, 8},
    };
    // Cluster sizes include padding. A Boolean at 0, a 32-bit integer at 4 and a 16-bit one at 8
    // end at 10, which rounds up to 12 for alignment 4. A Boolean and a double end at 16, because
    // the double starts at 8.
    for (Case const& c : cases) {
        TDR const td = FromFlat(c.flat);
        EXPECT_EQ(td.DataSizeCore(0), c.size) << c.what;
        // Aligning offset 1 gives the alignment itself: 4 for an alignment of 4, and 1 for an
        // alignment of 1. The clamp keeps the expected value between 1 and 8.
        EXPECT_EQ(td.AlignDatumCore(1, 0), std::clamp(c.alignment, 1, 8)) << c.what;
    }
}

TEST(TypeDescKindsTest, FunctionSignatures) {
    // Two elements, flags 0x0013, connector entries 0x0100 and 0x0401.
    Bytes const flat = Cat({{0x00, 0x14, 0x00, 0xF0}, U16(2), U16(0x13), U16(0x0100), U16(0x0401), I32(), Bool()});
    // The leading 0x0014 is the length of the form above: 4 bytes of header, four 16-bit words and
    // 8 bytes for the two element types make 20.
    TDR const fn = FromFlat(flat);
    ASSERT_TRUE(fn.IsFunction());
    EXPECT_EQ(fn.GetTDImpPtr()->GetNumElts(), 2);
    EXPECT_EQ(fn.GetTDImpPtr()->GetSignatureFlags(), 0x13u);
    EXPECT_EQ(FlatOf(fn), flat);
    // Header flag 0x200 rides in the flat flag 0x02, which is not ephemeral here.
    TDR const flagged = FromFlat(Function({}, 0, 0x02));
    EXPECT_FALSE(flagged.IsEphemeral());
    // Byte 2 of a flat form holds its flags, between the 16-bit length and the type code.
    EXPECT_EQ(FlatOf(flagged)[2], 0x02);
    // CmpTD returns a code for the kind of difference, not a plain yes or no. Another function
    // gives 0x1000 here, and a descriptor that is no function gives 0x100.
    EXPECT_EQ(fn.CmpTD(FromFlat(Function({I32()})), 0), 0x1000);
    EXPECT_EQ(fn.CmpTD(FromFlat(Cluster({I32(), Bool()})), 0), 0x100);
}

TEST(TypeDescKindsTest, RefnumComparisons) {
    TDR const notifier = FromFlat(Refnum(17, I32()));
    TDR const queue = FromFlat(Refnum(18, I32()));
    TDR const untyped = FromFlat(Refnum(0));
    // Two different refnum kinds give 0x4000, but a refnum of kind 0 against a queue gives 0x1, a
    // difference of its own.
    EXPECT_EQ(notifier.CmpTD(queue, 0), 0x4000);
    EXPECT_EQ(untyped.CmpTD(queue, 0), 0x1);
    // The container refnum classes compare the element types.
    EXPECT_EQ(queue.CmpTD(FromFlat(Refnum(18, Bool())), 0), 0x4000);
    EXPECT_EQ(queue.CmpTD(FromFlat(I32()), 0), 0x100);
    // Only the sign counts for sorting: kind 17 comes before kind 18 although both carry the same
    // element type.
    EXPECT_LT(notifier.CompareForSorting(queue), 0);
    EXPECT_TRUE(queue.IsQueueRef());
    EXPECT_TRUE(queue.IsContainerRef());
}

}  // namespace ZB_FILE_LOCAL
