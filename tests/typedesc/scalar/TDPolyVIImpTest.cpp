// The polymorphic VI descriptor: the time stamp in its forms, identity and
// order; its data operations refused.
#include <gtest/gtest.h>

#include "support/CapturedReports.h"
#include "typedesc/scalar/TDOther.h"
#include "typedesc/support/NumericTestSupport.h"
#include "typedesc/support/ScalarTestSupport.h"

namespace ZB_FILE_LOCAL {

using namespace flat;

// Exercises a descriptor whose whole content is a 32-bit time stamp and, optionally, a name and a
// typedef. The forms test sends such descriptors out and back through the flat and saved layouts,
// and the order test separates identity, comparison and sorting. The last test shows that there is
// no data behind the type: sizes are 0 and data operations do nothing but warn.
TEST(TDPolyVIImpTest, FlatAndSavedForms) {
    TDRPolyVI const r(0xDEADBEEFu);
    Bytes const flatPoly = FlatOf(r);
    // The layout is the size word 0x0008, a flags byte, the type code 0xF2 and then the time stamp
    // with its high byte first.
    EXPECT_EQ(flatPoly, (Bytes{0x00, 0x08, 0x00, 0xF2, 0xDE, 0xAD, 0xBE, 0xEF}));
    EXPECT_EQ(FromFlat(flatPoly), r);
    TDRPolyVI const named(U("p"), 7u);
    Bytes const flatNamed = FlatOf(named);
    EXPECT_EQ(flatNamed, Named(Desc(0xF2, U32(7)), "p"));
    EXPECT_EQ(FromFlat(flatNamed), named);
    TDWPolyVI typed(U("q"), 9u);
    typed.SetTypedef(TDRTypedef(QualifiedNames({"p.vi"}), 1));
    TDRPolyVI const typedR = typed.CheckIn();
    EXPECT_EQ(FromFlat(FlatOf(typedR)), typedR);
    std::vector<TDR> saved;
    ASSERT_EQ(TypesOf(SavedOf({r, named, typedR}), &saved), mgNoErr);
    ASSERT_EQ(saved.size(), 3u);
    EXPECT_EQ(saved[0], r);
    EXPECT_EQ(saved[1], named);
    EXPECT_EQ(saved[2], typedR);
}

TEST(TDPolyVIImpTest, IdentityComparisonAndOrder) {
    TDImp const* five = TDRPolyVI(5u).GetTDImpPtr().get();
    TDImp const* seven = TDRPolyVI(7u).GetTDImpPtr().get();
    EXPECT_FALSE(five->IsSameAs(*seven));
    // Different time stamps compare as 1 and a different kind as 256. A name alone compares as 0,
    // yet still makes IsSameAs false.
    EXPECT_EQ(five->CmpTD(seven, 0), 1);
    EXPECT_EQ(five->CompareForSorting(seven), -1);
    EXPECT_EQ(seven->CompareForSorting(five), 1);
    EXPECT_EQ(five->CompareForSorting(five), 0);
    TDImp const* namedFive = TDRPolyVI(U("n"), 5u).GetTDImpPtr().get();
    EXPECT_EQ(five->CmpTD(namedFive, 0), 0);
    EXPECT_FALSE(five->IsSameAs(*namedFive));
    // Time stamps are ordered as signed numbers: 0x80000000 counts as -2147483648 and so sorts
    // before 1.
    EXPECT_EQ(TDRPolyVI(0x80000000u).GetTDImpPtr()->CompareForSorting(TDRPolyVI(1u).GetTDImpPtr().get()), -1);
    EXPECT_EQ(five->CmpTD(TDRInt32().GetTDImpPtr().get(), 0), 256);
    // A changed time stamp changes the hash.
    TDWPolyVI w(5u);
    uint32_t const before = w.GetTDImpPtr()->GetHashValue();
    w.SetTimeStamp(6);
    EXPECT_NE(w.GetTDImpPtr()->GetHashValue(), before);
}

TEST(TDPolyVIImpTest, DataOperationsAreRefused) {
    TDRPolyVI const r(1u);
    TDImp const* td = r.GetTDImpPtr().get();
    EXPECT_EQ(r.DataSizeCore(0), 0);
    EXPECT_EQ(r.DataSizeCore(3), 0);
    uint8_t data[4] = {};
    // Capturing starts after the size queries, so the total of five at the end covers exactly
    // DeflateData, ShrinkData, InflateDefData, GetAlignment and ReadData.
    CapturedReports reports;
    EXPECT_EQ(td->DeflateData(data, nullptr, 0), 0);
    EXPECT_EQ(reports.last().text, "DeflateData makes no sense on a polyVI TD.");
    EXPECT_EQ(td->ShrinkData(data, nullptr, 0), 0);
    EXPECT_EQ(reports.last().text, "ShrinkData makes no sense on a polyVI TD.");
    EXPECT_EQ(td->InflateDefData(data, 0), mgArgErr);
    EXPECT_EQ(td->GetAlignment(0), 0);
    ReadResult const read = ReadAtVersion(r, {1, 2, 3, 4}, 0, 1, data);
    // Four bytes are on offer, but the refusal comes before any input is taken.
    EXPECT_EQ(read.consumed, 0);
    EXPECT_EQ(read.err, 1);
    EXPECT_EQ(read.bytesRead, 0u);
    EXPECT_EQ(reports.last().text, "ReadData does not handle polyVIs!");
    EXPECT_EQ(reports.count(kDWarn), 5u);
}

}  // namespace ZB_FILE_LOCAL
