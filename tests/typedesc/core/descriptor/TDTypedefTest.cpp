#include <gtest/gtest.h>

#include <cstring>

#include "manager/memory/MemoryManager.h"
#include "typedesc/core/descriptor/TDTypedef.h"
#include "typedesc/core/descriptor/TDUtility.h"
#include "typedesc/support/AttributeTestSupport.h"

namespace ZB_FILE_LOCAL {


// A path handle: int16 type, int16 count, then the components.
class TestPath {
public:
    TestPath(int16_t type, std::initializer_list<char const*> parts) {
        Bytes data(4);
        int16_t const count = static_cast<int16_t>(parts.size());
        std::memcpy(data.data(), &type, 2);
        std::memcpy(data.data() + 2, &count, 2);
        for (char const* part : parts) {
            data.push_back(static_cast<uint8_t>(std::strlen(part)));
            data.insert(data.end(), part, part + std::strlen(part));
        }
        m_handle = DSNewHandle(static_cast<uint32_t>(data.size()));
        std::memcpy(*m_handle, data.data(), data.size());
    }
    ~TestPath() { DSDisposeHandle(m_handle); }
    Path_t** Get() const { return reinterpret_cast<Path_t**>(m_handle); }

private:
    UHandle m_handle;
};

TEST(TDTypedefImpTest, HashCountsNamesValueAndPath) {
    TDTypedefImp t(5);
    EXPECT_EQ(t.GetHashValue(), 5u);
    ASSERT_EQ(t.SetQualifiedName(QualifiedNames({"lib.lvlib", "ctl.ctl"})), mgNoErr);
    uint32_t const names = HashCString("lib.lvlib") + HashCString("ctl.ctl");
    EXPECT_EQ(t.GetHashValue(), 2u + names + 5u);
    TestPath path(0, {"c", "ctl.ctl"});
    ASSERT_EQ(t.SetPath(path.Get()), mgNoErr);
    EXPECT_NE(t.GetPath(), nullptr);
    EXPECT_NE(t.GetPath(), path.Get());
    EXPECT_EQ(t.GetHashValue(), 2u + names + 5u + 1u);
    t.SetValue(6);
    EXPECT_EQ(t.GetHashValue(), 2u + names + 6u + 1u);
    ASSERT_EQ(t.SetPath(nullptr), mgNoErr);
    EXPECT_EQ(t.GetPath(), nullptr);
    EXPECT_EQ(t.GetHashValue(), 2u + names + 6u);
}

TEST(TDTypedefImpTest, OnlyTheLastNameIsFlattened) {
    TDTypedefImp t(0x01020304);
    t.SetQualifiedName(QualifiedNames({"lib.lvlib", "ctl.ctl"}));
    Bytes flat = FlatHeader(t.GetFlatTDSize(0) + 4, kTypedefWrapperCode);
    TDIter inner = t.MakeFlatTD(It(flat), 0);
    Bytes const expected = {0x00, 0x14, 0x00, 0xF1, 0x01, 0x02, 0x03, 0x04, 0x07, 'c',
                            't',  'l',  '.',  'c',  't',  'l',  0x00, 0x04, 0x00, 0x00};
    EXPECT_EQ(flat, expected);
    EXPECT_EQ(inner.Ptr(), flat.data() + 16);

    TDTypedefImp back(It(flat));
    EXPECT_EQ(back.GetValue(), 0x01020304u);
    ASSERT_EQ(back.GetQualifiedName().Count(), 1);
    EXPECT_EQ(Text(back.GetQualifiedName()[0]), "ctl.ctl");
    EXPECT_FALSE(back.IsSameAs(t));
}

TEST(TDTypedefImpTest, InnerDescriptorOffsetFollowsTheLastName) {
    struct Case {
        char const* last;
        uint32_t innerOffset;
    } const cases[] = {{"abc", 12}, {"abcd", 14}, {"", 10}};
    for (Case const& c : cases) {
        TDTypedefImp t(0);
        t.SetQualifiedName(QualifiedNames({c.last}));
        EXPECT_EQ(t.GetFlatTDSize(0), c.innerOffset) << c.last;
        Bytes flat = FlatHeader(c.innerOffset + 4, kTypedefWrapperCode);
        TDIter inner = t.MakeFlatTD(It(flat), 0);
        ASSERT_FALSE(inner.IsNull());
        EXPECT_EQ(inner.Ptr() - flat.data(), c.innerOffset) << c.last;
        EXPECT_EQ(FlatTDSize(inner), 4u);
    }
}

TEST(TDTypedefImpTest, AnEmptyListGivesATenByteWrapper) {
    TDTypedefImp t(0);
    EXPECT_EQ(t.GetFlatTDSize(0), 10u);
    Bytes flat = FlatHeader(14, kTypedefWrapperCode);
    flat[8] = 0xAA;
    flat[9] = 0xAA;
    t.MakeFlatTD(It(flat), 0);
    EXPECT_EQ(flat[8], 0);
    EXPECT_EQ(flat[9], 0);
    TDTypedefImp back(It(flat));
    ASSERT_EQ(back.GetQualifiedName().Count(), 1);
    EXPECT_EQ(back.GetQualifiedName()[0][0], 0);
}

TEST(TDTypedefImpTest, MakeFlatTDRefusesTooLittleRoom) {
    TDTypedefImp t(0);
    t.SetQualifiedName(QualifiedNames({"abc"}));
    Bytes flat = FlatHeader(12, kTypedefWrapperCode);
    EXPECT_TRUE(t.MakeFlatTD(It(flat), 0).IsNull());
}

TEST(TDTypedefImpTest, CompareIgnoresCaseAndOptionallyTheValue) {
    TDTypedefImp a(1), b(2), c(1);
    a.SetQualifiedName(QualifiedNames({"Lib", "Ctl"}));
    b.SetQualifiedName(QualifiedNames({"lib", "ctl"}));
    c.SetQualifiedName(QualifiedNames({"lib", "ctl"}));
    EXPECT_EQ(a.Compare(&c, 0), 0);
    EXPECT_EQ(a.Compare(&b, 0), 256);
    EXPECT_EQ(a.Compare(&b, 0x8000), 0);
    EXPECT_FALSE(a.IsSameAs(c));
    EXPECT_NE(a.CompareForSorting(&c), 0);
    EXPECT_LT(c.CompareForSorting(&b), 0);
    EXPECT_EQ(c.CompareForSorting(&c), 0);
    TDTypedefImp other(1);
    other.SetQualifiedName(QualifiedNames({"lib", "other"}));
    EXPECT_EQ(c.Compare(&other, 0x8000), 256);
}

TEST(TDTypedefImpTest, APathMakesADifferentAttribute) {
    TDTypedefImp with(0), without(0), samePath(0), otherCase(0), otherPath(0);
    TestPath path(0, {"c", "x.ctl"});
    TestPath upper(0, {"C", "X.CTL"});
    TestPath other(0, {"c", "y.ctl"});
    with.SetPath(path.Get());
    samePath.SetPath(path.Get());
    otherCase.SetPath(upper.Get());
    otherPath.SetPath(other.Get());
    EXPECT_EQ(with.GetHashValue(), without.GetHashValue() + 1);
    EXPECT_FALSE(with.IsSameAs(without));
    EXPECT_TRUE(with.IsSameAs(samePath));
    EXPECT_TRUE(with.IsSameAs(otherCase));
    EXPECT_FALSE(with.IsSameAs(otherPath));
    EXPECT_EQ(with.Compare(&without, 0), 0);
}

TEST(TDTypedefImpTest, SavedFormRoundTrip) {
    TDTypedefImp t(0x11223344);
    t.SetQualifiedName(QualifiedNames({"ab", "c"}));
    int32_t claimed = 0;
    Bytes saved = SavedParts(t, &claimed);
    Bytes const expected = {0x11, 0x22, 0x33, 0x44, 0x00, 0x00, 0x00, 0x02, 0x02, 'a', 'b', 0x01, 'c'};
    EXPECT_EQ(saved, expected);
    // The count and value plus the wrapper code and inner size around them.
    EXPECT_EQ(claimed, 12 + 3 + 2);

    TDTypedefImp back(0);
    auto const read = ReadSavedParts(back, saved);
    EXPECT_EQ(read.err, mgNoErr);
    EXPECT_TRUE(back.IsSameAs(t));
    EXPECT_EQ(read.in.GetBytesRead(), saved.size());
}

TEST(TDTypedefImpTest, OldSavedFormHoldsOnePaddedName) {
    Bytes const old = {0x00, 0x00, 0x00, 0x09, 0x02, 'a', 'b', 0x00};
    TDTypedefImp fromOld(0);
    auto const oldRead = ReadSavedParts(fromOld, old, kTypedefOneNameVersion);
    EXPECT_EQ(oldRead.err, mgNoErr);
    EXPECT_EQ(oldRead.in.GetBytesRead(), old.size());

    Bytes const current = {0x00, 0x00, 0x00, 0x09, 0x00, 0x00, 0x00, 0x01, 0x02, 'a', 'b'};
    TDTypedefImp fromCurrent(0);
    EXPECT_EQ(ReadSavedParts(fromCurrent, current, kTypedefOneNameVersion + 1).err, mgNoErr);
    EXPECT_TRUE(fromOld.IsSameAs(fromCurrent));
    EXPECT_EQ(fromOld.GetValue(), 9u);
}

TEST(TDTypedefImpTest, TruncatedSavedFormFailsAndLeavesTheListEmpty) {
    Bytes const bad = {0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x03, 0x02, 'a', 'b', 0x05, 'x'};
    TDTypedefImp t(0);
    EXPECT_NE(ReadSavedParts(t, bad).err, mgNoErr);
    EXPECT_EQ(t.GetQualifiedName().Count(), 0);

    // A negative count holds no names; the bytes after it are the next field.
    Bytes const negative = {0x00, 0x00, 0x00, 0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0xAB};
    TDTypedefImp t2(0);
    auto read = ReadSavedParts(t2, negative);
    EXPECT_EQ(read.err, mgNoErr);
    EXPECT_EQ(t2.GetQualifiedName().Count(), 0);
    EXPECT_EQ(read.reader.ReadU8(), 0xAB);
}

TEST(TDTypedefHandlesTest, ConstructionAndAccessors) {
    TDRTypedef a, b;
    ASSERT_FALSE(a.IsNull());
    EXPECT_EQ(a.GetTypedefImpPtr(), b.GetTypedefImpPtr());
    EXPECT_EQ(a.GetValue(), 0u);

    QualifiedNames const names({"lib", "ctl"});
    TDRTypedef r(names, 3);
    TDWTypedef w(names, 3);
    EXPECT_NE(w.GetImp(), r.GetImp());
    EXPECT_EQ(TDRTypedef(w), r);
    EXPECT_EQ(r.GetQualifiedName().Compare(names), 0);
    EXPECT_EQ(w.SetValue(4), mgNoErr);
    EXPECT_EQ(w.GetValue(), 4u);
    EXPECT_FALSE(TDRTypedef(w) == r);
    TestPath path(1, {"x"});
    EXPECT_EQ(w.SetPath(path.Get()), mgNoErr);
    EXPECT_NE(w.GetPath(), nullptr);
    EXPECT_EQ(w.SetQualifiedName(QualifiedNames({"z"})), mgNoErr);
    EXPECT_EQ(w.GetQualifiedName().Count(), 1);

    TDRTypedef nullR{TDTypedefImpPtr()};
    TDWTypedef nullW{TDTypedefImpPtr()};
    EXPECT_EQ(&nullR.GetQualifiedName(), &gEmptyCPStrList);
    EXPECT_EQ(nullR.GetValue(), 0u);
    EXPECT_EQ(nullR.GetPath(), nullptr);
    EXPECT_FALSE(nullR.GetTypedefImpPtr());
    EXPECT_EQ(nullW.SetValue(1), 42);
    EXPECT_EQ(nullW.SetPath(nullptr), 42);
    EXPECT_EQ(nullW.SetQualifiedName(names), 42);
    EXPECT_EQ(&nullW.GetQualifiedName(), &gEmptyCPStrList);
}

TEST(TDTypedefHandlesTest, InterningCopiesNamesAndPath) {
    TDWTypedef w(QualifiedNames({"lib", "ctl"}), 1);
    TestPath path(0, {"p"});
    w.SetPath(path.Get());
    TDRTypedef r(w);
    EXPECT_TRUE(r.GetImp()->IsCheckedIn());
    EXPECT_NE(r.GetPath(), w.GetPath());
    EXPECT_TRUE(r.GetImp()->IsSameAs(*w.GetImp()));
    EXPECT_EQ(CheckInTypedef(w.GetImp()), r.GetTypedefImpPtr());
}

}  // namespace ZB_FILE_LOCAL
