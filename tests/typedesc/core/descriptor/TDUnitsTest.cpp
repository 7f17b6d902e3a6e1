/*
 * Checks the list of units, pairs of a code and an exponent, both on the bare object and through
 * the handles around it. Setting and adding fold or refuse codes and drop an entry whose exponent
 * becomes 0; hashing, comparing and writing then work on the entries that result. The flat form
 * has a four-byte header before the count and the pairs, while the saved form starts at the count.
 * The flat reader skips a refused entry, but the saved reader stops there with an error.
 */
#include <gtest/gtest.h>

#include "support/CapturedReports.h"
#include "typedesc/core/descriptor/TDUnits.h"
#include "typedesc/core/descriptor/TDUtility.h"
#include "typedesc/support/AttributeTestSupport.h"

namespace ZB_FILE_LOCAL {

TEST(TDUnitsImpTest, FlatFormOfTwoEntries) {
    TDWUnits u;
    ASSERT_EQ(u.SetUnit(0, 1), mgNoErr);
    ASSERT_EQ(u.SetUnit(2, -2), mgNoErr);
    // The size leaves out the header: 2 bytes for the count and 2 entries of 4 bytes make 10, and
    // 4 more give the 14 in the header below.
    EXPECT_EQ(u.GetImp()->GetFlatTDSize(0), 10u);
    Bytes flat = FlatHeader(14, 0x1A);
    u.GetImp()->MakeFlatTD(It(flat), 0);
    Bytes const expected = {0x00, 0x0E, 0x00, 0x1A, 0x00, 0x02, 0x00, 0x00, 0x00, 0x01, 0x00, 0x02, 0xFF, 0xFE};
    EXPECT_EQ(flat, expected);
    TDUnitsImp back(It(flat));
    EXPECT_TRUE(back.IsSameAs(*u.GetImp()));
    EXPECT_EQ(back.GetUnit(2), -2);
}

TEST(TDUnitsImpTest, FlatReaderSkipsRefusedEntriesAndStaysInside) {
    // Code 12 is refused; a third entry is claimed but not there.
    Bytes flat = {0x00, 0x0E, 0x00, 0x19, 0x00, 0x03, 0x00, 0x0C, 0x00, 0x01, 0x00, 0x03, 0x00, 0x02};
    TDUnitsImp u(It(flat));
    EXPECT_EQ(u.GetNumUnits(), 1);
    EXPECT_EQ(u.GetUnit(3), 2);
    // The count 0x8000 is negative as a signed 16-bit number, so the entry behind it is not read.
    Bytes negative = {0x00, 0x0A, 0x00, 0x19, 0x80, 0x00, 0x00, 0x01, 0x00, 0x01};
    EXPECT_EQ(TDUnitsImp(It(negative)).GetNumUnits(), 0);
}

TEST(TDUnitsImpTest, NegativeCodesAreFolded) {
    TDUnitsImp u;
    // Setting reduces a negative code to its remainder by 10, sign kept: -12 becomes -2, -10
    // becomes 0 and -23 becomes -3. GetUnit does not fold, so asking for -12 finds nothing.
    EXPECT_EQ(u.SetUnit(-12, 3), mgNoErr);
    EXPECT_EQ(u.GetUnit(-2), 3);
    EXPECT_EQ(u.GetUnit(-12), 0);
    EXPECT_EQ(u.SetUnit(-10, 1), mgNoErr);
    EXPECT_EQ(u.GetUnit(0), 1);
    EXPECT_EQ(u.SetUnit(-23, 1), mgNoErr);
    EXPECT_EQ(u.GetUnit(-3), 1);
    EXPECT_EQ(u.HasNegativeCodes(), 1);
}

TEST(TDUnitsImpTest, RefusedCodesAndExponents) {
    TDUnitsImp u;
    u.SetUnit(3, 1);
    EXPECT_EQ(u.SetUnit(10, 1), mgArgErr);
    EXPECT_EQ(u.GetNumUnits(), 1);
    // An exponent that 16 bits cannot hold would be stored as 0.
    EXPECT_EQ(u.SetUnit(1, 65536), mgArgErr);
    EXPECT_EQ(u.SetUnit(1, -32769), mgArgErr);
    EXPECT_EQ(u.GetNumUnits(), 1);
    EXPECT_EQ(u.SetUnit(1, 32767), mgNoErr);
    EXPECT_EQ(u.SetUnit(2, -32768), mgNoErr);
    EXPECT_EQ(u.GetUnit(2), -32768);
    // Setting exponent 0 removes the entry, so of the codes 3, 1 and 2 two are left.
    EXPECT_EQ(u.SetUnit(3, 0), mgNoErr);
    EXPECT_EQ(u.GetUnit(3), 0);
    EXPECT_EQ(u.GetNumUnits(), 2);
    EXPECT_EQ(u.AddUnit(10, 1), mgArgErr);
}

TEST(TDUnitsImpTest, AddUnitAccumulatesAndRemovesAtZero) {
    TDUnitsImp u;
    EXPECT_EQ(u.AddUnit(1, 2), mgNoErr);
    EXPECT_EQ(u.AddUnit(1, 2), mgNoErr);
    EXPECT_EQ(u.GetUnit(1), 4);
    EXPECT_EQ(u.AddUnit(1, -4), mgNoErr);
    EXPECT_EQ(u.GetNumUnits(), 0);
    EXPECT_EQ(u.AddUnit(-11, 0), mgNoErr);
    EXPECT_EQ(u.GetNumUnits(), 0);
    EXPECT_EQ(u.ClearUnits(), mgNoErr);
}

TEST(TDUnitsImpTest, InsertionOrderDoesNotMatter) {
    TDWUnits a, b;
    a << TDUnitPair{2, -2} << TDUnitPair{0, 1} << TDUnitPair{-1, 3};
    // The hash depends on the order of the entries, so equal hashes need a list kept in one order
    // however it was filled.
    b << TDUnitPair{-1, 3} << TDUnitPair{0, 1} << TDUnitPair{2, -2};
    EXPECT_TRUE(a.GetImp()->IsSameAs(*b.GetImp()));
    EXPECT_EQ(a.GetImp()->GetHashValue(), b.GetImp()->GetHashValue());
    EXPECT_EQ(TDRUnits(a), TDRUnits(b));
    EXPECT_EQ(a.GetImp()->CompareForSorting(b.GetImp()), 0);
}

TEST(TDUnitsImpTest, HashRotatesCodePlus256TimesExponent) {
    TDUnitsImp u;
    EXPECT_EQ(u.GetHashValue(), 0u);
    u.SetUnit(0, 1);
    u.SetUnit(2, -2);
    // By hand: 0 + 256 rotated by 1 gives 512; 512 + 2 - 512 = 2 rotated by 2 gives 8. The cast
    // lets the negative product wrap as unsigned.
    uint32_t h = TDUtilityRotateLeft(0 + 256u, 1);
    h = TDUtilityRotateLeft(h + 2u + static_cast<uint32_t>(-512), 2);
    EXPECT_EQ(u.GetHashValue(), h);
    EXPECT_EQ(h, 8u);
}

TEST(TDUnitsImpTest, SortingAndNegativeCodes) {
    TDUnitsImp one, two, pos;
    one.SetUnit(1, 1);
    two.SetUnit(1, 2);
    EXPECT_LT(one.CompareForSorting(&two), 0);
    two.SetUnit(3, 1);
    EXPECT_LT(one.CompareForSorting(&two), 0);
    pos.SetUnit(4, 1);
    EXPECT_EQ(pos.HasNegativeCodes(), 0);
    pos.SetUnit(-1, 1);
    EXPECT_EQ(pos.HasNegativeCodes(), 1);
}

TEST(TDUnitsImpTest, SavedFormRoundTrip) {
    TDUnitsImp u;
    u.SetUnit(0, 1);
    u.SetUnit(2, -2);
    int32_t claimed = 0;
    Bytes saved = SavedParts(u, &claimed);
    EXPECT_EQ(saved, (Bytes{0x00, 0x02, 0x00, 0x00, 0x00, 0x01, 0x00, 0x02, 0xFF, 0xFE}));
    EXPECT_EQ(claimed, 10);
    TDUnitsImp back;
    EXPECT_EQ(ReadSavedParts(back, saved).err, mgNoErr);
    EXPECT_TRUE(back.IsSameAs(u));
}

TEST(TDUnitsImpTest, SavedReaderStopsAtARefusedEntry) {
    Bytes const saved = {0x00, 0x02, 0x00, 0x0C, 0x00, 0x01, 0x00, 0x01, 0x00, 0x01};
    TDUnitsImp u;
    auto const read = ReadSavedParts(u, saved);
    EXPECT_EQ(read.err, mgArgErr);
    // The count and the refused entry are consumed, 2 + 4 bytes; the good entry behind them stays
    // unread.
    EXPECT_EQ(read.in.GetBytesRead(), 6u);
    EXPECT_EQ(u.GetNumUnits(), 0);
}

TEST(TDUnitsImpTest, SavedReaderCutShortFails) {
    Bytes const saved = {0x00, 0x02, 0x00, 0x01, 0x00, 0x01};
    TDUnitsImp u;
    auto const read = ReadSavedParts(u, saved);
    EXPECT_NE(read.err, mgNoErr);
    EXPECT_EQ(read.in.GetBytesRead(), 6u);
}

TEST(TDUnitsHandlesTest, NullHandlesAndReports) {
    TDRUnits empty;
    TDRUnits nullR{TDUnitsImpPtr()};
    // A default handle holds a list without units and a null handle holds no list, so they differ
    // in both directions. Reading through a null handle gives 0, while changing it returns 42.
    EXPECT_FALSE(empty.IsSameAs(nullR));
    EXPECT_FALSE(nullR.IsSameAs(empty));
    EXPECT_TRUE(empty.IsSameAs(TDRUnits()));
    EXPECT_EQ(nullR.GetNumUnits(), 0);
    EXPECT_EQ(nullR.GetUnit(1), 0);
    EXPECT_EQ(nullR.HasNegativeCodes(), 0);

    TDWUnits nullW{TDUnitsImpPtr()};
    EXPECT_EQ(nullW.SetUnit(1, 1), 42);
    EXPECT_EQ(nullW.AddUnit(1, 1), 42);
    EXPECT_EQ(nullW.ClearUnits(), 42);

    TDWUnits w;
    CapturedReports reports;
    // The operator returns the handle and not an error, so a refused pair is reported and the
    // chain goes on: code 12 leaves one report, code 1 is still set.
    TDWUnits& chained = w << TDUnitPair{12, 1} << TDUnitPair{1, 1};
    EXPECT_EQ(&chained, &w);
    EXPECT_EQ(w.GetUnit(1), 1);
    ASSERT_EQ(reports.count(), 1u);
    EXPECT_EQ(reports.last().text, "TDWUnits::operator<<: SetUnit failed (1)");
    EXPECT_EQ(reports.last().file, "typedesc/TDAttributes");
}

}  // namespace ZB_FILE_LOCAL
