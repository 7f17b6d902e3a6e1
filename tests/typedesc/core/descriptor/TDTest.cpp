#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "support/CapturedReports.h"
#include "typedesc/core/descriptor/TDUtility.h"
#include "typedesc/support/TestKinds.h"

namespace ZB_FILE_LOCAL {

TDIter It(std::vector<uint8_t>& bytes) {
    return TDIter(bytes.data(), static_cast<uint32_t>(bytes.size()));
}

TDImp* Imp(TDR const& td) {
    return td.GetTDImpPtr().get();
}

unsigned char const kAbc[] = {3, 'a', 'b', 'c'};

TEST(TDImpTest, HashIsFlagsNameTypedefAndCodeSquared) {
    TDW plain = NewInt32();
    EXPECT_EQ(Imp(plain)->GetHashValue(), 9u);

    TDW named = NewInt32("abc");
    EXPECT_EQ(Imp(named)->GetHashValue(), HashPString(kAbc) + 9u);

    CPStrList names;
    ASSERT_EQ(names.Insert(kAbc, -1), mgNoErr);
    TDRTypedef typedefAttr(names, 100);
    ASSERT_FALSE(typedefAttr.IsNull());
    ASSERT_EQ(named.SetTypedef(typedefAttr), mgNoErr);
    ASSERT_EQ(named.SetFlag8(1), mgNoErr);
    uint32_t const typedefHash = 1 + HashPString(kAbc) + 100;
    EXPECT_EQ(typedefAttr.GetImp()->GetHashValue(), typedefHash);
    EXPECT_EQ(Imp(named)->GetHashValue(), 8u + HashPString(kAbc) + typedefHash + 9u);
}

TEST(TDImpTest, CheckedInBitIsIgnoredByHashAndEquality) {
    TDW priv = NewInt32("abc");
    TDR interned(priv);
    ASSERT_TRUE(Imp(interned)->IsCheckedIn());
    ASSERT_FALSE(Imp(priv)->IsCheckedIn());
    EXPECT_EQ(Imp(priv)->GetHashValue(), Imp(interned)->GetHashValue());
    EXPECT_TRUE(Imp(priv)->IsSameAs(*Imp(interned)));
    EXPECT_TRUE(Imp(interned)->IsSameAs(*Imp(priv)));
}

TEST(TDImpTest, NamedAndUnnamedAreNeverTheSame) {
    TDW named = NewInt32("x");
    TDW unnamed = NewInt32();
    EXPECT_FALSE(Imp(named)->IsSameAs(*Imp(unnamed)));
    EXPECT_FALSE(Imp(unnamed)->IsSameAs(*Imp(named)));
    TDW otherName = NewInt32("y");
    EXPECT_FALSE(Imp(named)->IsSameAs(*Imp(otherName)));
    TDW otherKind = NewBlock(4);
    EXPECT_FALSE(Imp(unnamed)->IsSameAs(*Imp(otherKind)));
}

TEST(TDImpTest, EveryChangeClearsTheCachedHash) {
    TDW td = NewInt32();
    uint32_t const before = Imp(td)->GetHashValue();
    td.SetName("n");
    uint32_t const named = Imp(td)->GetHashValue();
    EXPECT_NE(named, before);
    td.SetFlag8(1);
    EXPECT_EQ(Imp(td)->GetHashValue(), named + 8u);
    td.SetFlag8(0);
    td.EphemeralizeTD();
    EXPECT_EQ(Imp(td)->GetHashValue(), named + 4u);
    td.UnephemeralizeTD();
    td.RemoveName();
    EXPECT_EQ(Imp(td)->GetHashValue(), before);
}

TEST(TDImpTest, EphemeralizeOnAFunctionSignatureChangesNothing) {
    TDW fn = NewFunction({NewInt32()});
    CapturedReports reports;
    uint32_t const flags = Imp(fn)->GetFlags();
    EXPECT_EQ(Imp(fn)->EphemeralizeTD(0), 0);
    EXPECT_EQ(Imp(fn)->GetFlags(), flags);
    ASSERT_EQ(reports.count(), 1u);
    EXPECT_EQ(reports.last().text, "EphemeralizeTD on functionCode?");
    EXPECT_EQ(reports.last().level, kDWarn);
    EXPECT_EQ(reports.last().file, "typedesc/TD");
    EXPECT_FALSE(fn.IsEphemeral());
}

TEST(TDImpTest, EphemeralBitQueriesAndChanges) {
    TDW td = NewInt32();
    EXPECT_EQ(td.EphemeralizeTD(), 0);
    EXPECT_TRUE(td.IsEphemeral());
    EXPECT_EQ(Imp(td)->EphemeralizeTD(1), 4);
    EXPECT_EQ(Imp(td)->UnephemeralizeTD(1), 4);
    EXPECT_TRUE(td.IsEphemeral());
    EXPECT_EQ(td.UnephemeralizeTD(), 4);
    EXPECT_FALSE(td.IsEphemeral());
    EXPECT_EQ(td.UnephemeralizeTD(), 0);
}

TEST(TDImpTest, UnephemeralizeLeavesAFunctionSignatureAlone) {
    // A function signature read from a flat form may carry the bit.
    std::vector<uint8_t> flat = {0x00, 0x08, 0x02, 0xF0, 0x00, 0x00, 0x00, 0x00};
    TestFunctionImp fn(It(flat), 0);
    ASSERT_EQ(fn.GetFlags(), kTDEphemeral);
    EXPECT_EQ(fn.UnephemeralizeTD(1), 4);
    EXPECT_EQ(fn.UnephemeralizeTD(0), 0);
    EXPECT_EQ(fn.GetFlags(), kTDEphemeral);
}

TEST(TDImpTest, AlignDatumCoreCapsTheAlignmentAt8) {
    struct Case {
        int32_t size, offset, expected;
    } const cases[] = {{16, 13, 16}, {0, 13, 13}, {4, 13, 16}, {2, 13, 14}, {1, 13, 13}, {8, 16, 16}, {32, 9, 16}};
    for (Case const& c : cases) {
        TDW block = NewBlock(c.size);
        EXPECT_EQ(block.AlignDatumCore(c.offset, 0), c.expected) << "size " << c.size;
    }
}

TEST(TDImpTest, BaseDataOperations) {
    TDW i32 = NewInt32();
    uint8_t data[4] = {1, 2, 3, 4};
    EXPECT_EQ(i32.InflateDefData(data, 1), mgNoErr);
    EXPECT_EQ(data[0], 1);
    EXPECT_EQ(i32.InflateDefData(data, 0), mgNoErr);
    EXPECT_EQ(std::memcmp(data, "\0\0\0\0", 4), 0);

    uint8_t const src[4] = {9, 8, 7, 6};
    EXPECT_EQ(i32.CopyData(src, data, nullptr, 0), mgNoErr);
    EXPECT_EQ(std::memcmp(data, src, 4), 0);
    EXPECT_EQ(i32.ResetToDefaultData(data), mgNoErr);
    EXPECT_EQ(std::memcmp(data, "\0\0\0\0", 4), 0);
    EXPECT_EQ(i32.DefinedType(0), 1);
    EXPECT_EQ(i32.DataShape0(), 0);
    EXPECT_EQ(i32.DeflateData(data, 0), 0);
}

TEST(TDImpTest, CopyDataOfANonNumericKindReports) {
    TDW block = NewBlock(4);
    uint8_t const src[4] = {1, 2, 3, 4};
    uint8_t dst[4] = {};
    CapturedReports reports;
    EXPECT_EQ(block.CopyData(src, dst, nullptr, 0), mgArgErr);
    ASSERT_EQ(reports.count(), 1u);
    EXPECT_EQ(reports.last().text, "CopyData bad type=0x60");
    EXPECT_EQ(dst[0], 0);
}

TEST(TDImpTest, BaseKindComparisonLooksAtTheCode) {
    TDW a = NewInt32();
    TDW b = NewInt32("other");
    TDW c = NewBlock(4);
    EXPECT_EQ(Imp(a)->CmpTD(Imp(b), 0), 0);
    EXPECT_EQ(Imp(a)->CmpTD(Imp(c), 0), 0x100);
    EXPECT_EQ(Imp(a)->CompareForSorting(Imp(c)), 0);
}

TEST(TDImpTest, SetNameEditsAPrivateNameInPlace) {
    TDW td = NewInt32("abc");
    TDNameImp const* before = Imp(td)->GetNameImpPtr().get();
    EXPECT_EQ(td.SetName("xyz"), mgNoErr);
    EXPECT_EQ(Imp(td)->GetNameImpPtr().get(), before);
    EXPECT_EQ(std::memcmp(td.GetName(), "\3xyz", 4), 0);
    EXPECT_EQ(td.SetName(""), mgNoErr);
    EXPECT_FALSE(td.HasName());
    EXPECT_EQ(td.SetName("q"), mgNoErr);
    EXPECT_TRUE(td.HasName());
    EXPECT_EQ(td.SetName(static_cast<char const*>(nullptr)), mgNoErr);
    EXPECT_FALSE(td.HasName());
}

TEST(TDImpTest, SetNameNeverChangesAnInternedName) {
    TDRName shared("shared");
    TDW td = NewInt32();
    ASSERT_EQ(td.SetName(shared), mgNoErr);
    ASSERT_EQ(Imp(td)->GetNameImpPtr(), shared.GetNameImpPtr());
    EXPECT_EQ(td.SetName("mine"), mgNoErr);
    EXPECT_EQ(std::memcmp(shared.GetName(), "\6shared", 7), 0);
    EXPECT_EQ(std::memcmp(td.GetName(), "\4mine", 5), 0);
    EXPECT_EQ(TDRName("shared").GetNameImpPtr(), shared.GetNameImpPtr());
}

TEST(TDImpTest, SetNamePStrStopsAtAZeroByte) {
    TDW td = NewInt32();
    unsigned char const withZero[] = {4, 'a', 'b', 0, 'c'};
    EXPECT_EQ(td.SetNamePStr(withZero), mgNoErr);
    EXPECT_EQ(std::memcmp(td.GetName(), "\2ab", 3), 0);
    EXPECT_EQ(td.SetNamePStr(nullptr), mgNoErr);
    EXPECT_FALSE(td.HasName());
}

TEST(TDImpTest, FlatSizeCountsNameAndTypedef) {
    TDW td = NewInt32();
    EXPECT_EQ(td.GetFlatTDSize(0), 4u);
    td.SetName("abc");
    EXPECT_EQ(td.GetFlatTDSize(0), 8u);
    td.SetName("abcd");
    EXPECT_EQ(td.GetFlatTDSize(0), 10u);
    CPStrList names;
    unsigned char const ctl[] = {3, 'c', 't', 'l'};
    names.Insert(ctl, -1);
    td.SetTypedef(TDRTypedef(names, 0));
    EXPECT_EQ(td.GetFlatTDSize(0), 10u + 12u);
}

TEST(TDImpTest, FlatConstructorReadsFlagsAndName) {
    std::vector<uint8_t> flat = {0x00, 0x08, 0xC2, 0x03, 0x03, 'a', 'b', 'c'};
    TestInt32Imp td(It(flat), 0);
    EXPECT_EQ(td.GetFlags(), kTDFlag8 | kTDEphemeral);
    ASSERT_TRUE(td.HasName());
    EXPECT_EQ(std::memcmp(td.GetName(), kAbc, 4), 0);
    EXPECT_FALSE(td.HasTypedef());
}

TEST(TDImpTest, FlatConstructorReadsATypedefWrapper) {
    // Wrapper with the name outside: value 7, last name "ctl", inner int32
    // (ephemeral), then the name "abc".
    std::vector<uint8_t> flat = {0x00, 0x14, 0xC0, 0xF1, 0x00, 0x00, 0x00, 0x07, 0x03, 'c', 't', 'l',
                                 0x00, 0x04, 0x02, 0x03, 0x03, 'a',  'b',  'c'};
    TestInt32Imp td(It(flat), 0);
    ASSERT_TRUE(td.HasTypedef());
    EXPECT_EQ(td.GetTypedefImpPtr()->GetValue(), 7u);
    ASSERT_EQ(td.GetTypedefImpPtr()->GetQualifiedName().Count(), 1);
    EXPECT_EQ(std::memcmp(td.GetTypedefImpPtr()->GetQualifiedName()[0], "\3ctl", 4), 0);
    ASSERT_TRUE(td.HasName());
    EXPECT_EQ(std::memcmp(td.GetName(), kAbc, 4), 0);
    EXPECT_EQ(td.GetFlags(), kTDFlag8 | kTDEphemeral);
}

TEST(TDImpTest, FlatConstructorTakesTheInnerNameWhenTheOutsideHasNone) {
    std::vector<uint8_t> flat = {0x00, 0x12, 0x00, 0xF1, 0x00, 0x00, 0x00, 0x00, 0x01, 'c',
                                 0x00, 0x08, 0x40, 0x03, 0x03, 'a',  'b',  'c'};
    TestInt32Imp td(It(flat), 0);
    ASSERT_TRUE(td.HasTypedef());
    ASSERT_TRUE(td.HasName());
    EXPECT_EQ(std::memcmp(td.GetName(), kAbc, 4), 0);
}

TEST(TDImpTest, FlatConstructorReadsNothingFromATruncatedDescriptor) {
    std::vector<uint8_t> flat = {0x00, 0x20, 0xC2, 0x03, 0x03, 'a', 'b', 'c'};
    TestInt32Imp td(It(flat), 0);
    EXPECT_EQ(td.GetFlags(), 0u);
    EXPECT_FALSE(td.HasName());
    TestInt32Imp none(TDIter(), 0);
    EXPECT_FALSE(none.HasName());
}

}  // namespace ZB_FILE_LOCAL
