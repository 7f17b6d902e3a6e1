// The integer leaves: their codes, sizes, alignments and classes, the code
// and hash that follow the enumeration, and the attributes they refuse.
#include <gtest/gtest.h>

#include "manager/numeric/NumTypes.h"
#include "typedesc/support/FlatTestSupport.h"
#include "typedesc/support/NumericTestSupport.h"

namespace ZB_FILE_LOCAL {

// Checks the integer descriptors through their reading and their writable handles. The table fixes
// what a leaf answers about itself; the later tests edit writable handles, or build handles by
// hand, and watch the type code, the hash, the attributes and the order follow. An enumeration
// shows as 0x10 added to the type code, so 0x06 becomes 0x16, and several checks read that sum
// instead of the attribute. Each test builds its own handles and depends on no other.
TEST(TDIntegerImpTest, LeafTable) {
    struct Row {
        TDR td;
        TDTypeCode code;
        int32_t size;
        int32_t alignment;
        int32_t numClass;
    } const rows[] = {
        {TDRInt8(), 0x01, 1, 1, kNumClassSigned},
        {TDRInt16(), 0x02, 2, 2, kNumClassSigned},
        {TDRInt32(), 0x03, 4, 4, kNumClassSigned},
        {TDRInt64(), 0x04, 8, 8, kNumClassSigned},
        {TDRUInt8(), 0x05, 1, 1, kNumClassUnsigned},
        {TDRUInt16(), 0x06, 2, 2, kNumClassUnsigned},
        {TDRUInt32(), 0x07, 4, 4, kNumClassUnsigned},
        {TDRUInt64(), 0x08, 8, 8, kNumClassUnsigned},
        {TDRUInt8(Items({"a"}), nullptr), 0x15, 1, 1, kNumClassUnsigned},
        {TDRUInt16(Items({"a"}), nullptr), 0x16, 2, 2, kNumClassUnsigned},
        {TDRUInt32(Items({"a"}), nullptr), 0x17, 4, 4, kNumClassUnsigned},
    };
    for (Row const& r : rows) {
        // An empty handle ends the test here, since the alignment check below goes through the
        // implementation pointer.
        ASSERT_FALSE(r.td.IsEmpty()) << r.code;
        EXPECT_EQ(r.td.GetTypeCode(), r.code);
        EXPECT_EQ(r.td.DataSizeCore(0), r.size) << r.code;
        EXPECT_EQ(r.td.GetTDImpPtr()->GetAlignment(0), r.alignment) << r.code;
        EXPECT_EQ(GetNumClass(r.td.GetTypeCode()), r.numClass) << r.code;
        EXPECT_TRUE(r.td.IsNumeric() && r.td.IsBasicNumeric()) << r.code;
        // Enumerated codes lie above 0x10: the table has 0x15 to 0x17 with items and 0x01 to 0x08
        // without.
        EXPECT_EQ(r.td.HasEnum(), r.code > 0x10) << r.code;
        EXPECT_FALSE(r.td.HasUnits()) << r.code;
    }
}

// Runs one writable handle through set, remove and set again, so each step starts from the state
// the last one left.
TEST(TDIntegerImpTest, TheCodeAndHashFollowTheEnumeration) {
    TDWUInt16 w;
    EXPECT_EQ(w.GetTypeCode(), 0x06);
    uint32_t const plain = w.GetTDImpPtr()->GetHashValue();
    ASSERT_EQ(w.SetEnum(Items({"on", "off"})), mgNoErr);
    EXPECT_EQ(w.GetTypeCode(), 0x16);
    // The implementation pointer is asked for again after each edit and not kept, so the test does
    // not depend on an edit leaving the same object in place.
    uint32_t const enumerated = w.GetTDImpPtr()->GetHashValue();
    EXPECT_NE(enumerated, plain);
    ASSERT_EQ(w.RemoveEnum(), mgNoErr);
    EXPECT_EQ(w.GetTypeCode(), 0x06);
    // Only a difference from the enumerated hash is required; that the first plain hash comes back
    // is not claimed.
    EXPECT_NE(w.GetTDImpPtr()->GetHashValue(), enumerated);
    // An enumeration without items still gives the enumeration code.
    ASSERT_EQ(w.SetEnum(Items({})), mgNoErr);
    EXPECT_EQ(w.GetTypeCode(), 0x16);
    // A handle on no enumeration gives none.
    EXPECT_EQ(TDRUInt16(TDREnum(TDEnumImpPtr()), U("n")).GetTypeCode(), 0x06);
}

// Samples three leaves without an enumerated code. A refusal must leave no trace: besides the
// error, the code, the flat size and HasEnum have to be as before.
TEST(TDIntegerImpTest, LeavesWithoutEnumerationsRefuseOne) {
    TDREnum const items = Items({"a"});
    // Each element puts a typed leaf's implementation into the general numeric handle, so the edit
    // is refused by the descriptor and not ruled out by the handle's type.
    for (TDWBasicNumeric w : {TDWBasicNumeric(TDWInt8().GetTDImpPtr(), 1), TDWBasicNumeric(TDWInt32().GetTDImpPtr(), 1),
                              TDWBasicNumeric(TDWUInt64().GetTDImpPtr(), 1)}) {
        TDTypeCode const code = w.GetTypeCode();
        EXPECT_EQ(w.SetEnum(items), mgArgErr) << code;
        EXPECT_FALSE(w.HasEnum());
        EXPECT_EQ(w.GetTypeCode(), code);
        // Four bytes is the flat size with nothing attached; an enumeration stored in spite of the
        // error would make it larger.
        EXPECT_EQ(w.GetFlatTDSize(0), 4u) << code;
        // Units are for floating point and complex numbers only.
        EXPECT_EQ(w.SetUnits(TDRUnits()), mgArgErr) << code;
    }
    // UInt32 does take an enumeration, so its refusal of units is checked apart from the leaves
    // that refuse both.
    TDWUInt32 u32;
    EXPECT_EQ(u32.SetUnits(TDRUnits()), mgArgErr);
    EXPECT_EQ(u32.GetTypeCode(), 0x07);
}

// Keeps three situations apart: a handle without a descriptor, a descriptor without the attribute,
// and a handle holding a descriptor that is not numeric.
TEST(TDIntegerImpTest, NullHandlesAndOtherKinds) {
    TDWBasicNumeric none;
    // Without a descriptor the edits answer bogusError, not the mgArgErr a real leaf gives for an
    // attribute it cannot hold.
    EXPECT_EQ(none.SetEnum(Items({"a"})), bogusError);
    EXPECT_EQ(none.RemoveEnum(), bogusError);
    EXPECT_EQ(none.RemoveUnits(), bogusError);
    EXPECT_FALSE(none.HasEnum());
    // A null handle answers new empty attributes.
    EXPECT_FALSE(none.GetEnum().IsNull());
    EXPECT_FALSE(TDRNumeric().GetEnum().IsNull());
    EXPECT_FALSE(TDRNumeric().GetUnits().IsNull());
    EXPECT_EQ(TDRNumeric().GetEnum().GetNumItems(), 0);
    // A descriptor without the attribute gives a handle on none.
    EXPECT_TRUE(TDRNumeric(TDRInt32().GetTDImpPtr(), 1).GetEnum().IsNull());
    EXPECT_TRUE(TDRNumeric(TDRUInt8().GetTDImpPtr(), 1).GetUnits().IsNull());
    // The untested constructor may hold another kind: its edits are refused.
    TDImpPtr const cluster = FromFlat(flat::Cluster({})).GetTDImpPtr();
    // The constructor accepts the cluster's clone although it is not numeric, so the handle is not
    // empty and the kind has to be checked again by each edit.
    TDWBasicNumeric untested(CloneTD(cluster.get()), 1, 0);
    ASSERT_FALSE(untested.IsEmpty());
    EXPECT_EQ(untested.SetEnum(Items({"a"})), bogusError);
    // There is a descriptor here, so the answer is the null handle of a missing attribute and not
    // the new empty one a null handle gives.
    EXPECT_TRUE(untested.GetEnum().IsNull());
}

TEST(TDIntegerImpTest, TheWritableEnumerationIsTheDescriptorsOwn) {
    TDWEnum const items = PrivateItems({"a"});
    TDWUInt8 w(items, U("sel"));
    ASSERT_EQ(w.GetTypeCode(), 0x15);
    // Compares pointers, not contents: the descriptor uses the very enumeration it was given,
    // because that one is private.
    EXPECT_EQ(w.GetEnum().GetEnumImpPtr(), items.GetEnumImpPtr());
    // An interned one is copied: it must not change.
    TDWUInt8 interned(TDWEnum(), nullptr);
    interned.SetEnum(Items({"b"}));
    TDWEnum const copy = interned.GetEnum();
    EXPECT_EQ(copy.GetNumItems(), 1);
    EXPECT_FALSE(copy.GetEnumImpPtr()->IsCheckedIn());
    // Checking in the descriptor takes its enumeration along, so the one read back afterwards is
    // checked in too.
    EXPECT_EQ(TDRNumeric(interned.CheckIn().GetTDImpPtr(), 1).GetEnum().GetImp()->IsCheckedIn(), true);
}

TEST(TDIntegerImpTest, CopyNumericDataCopiesOneValueAndNoMore) {
    Bytes const src = {1, 2, 3, 4, 5, 6, 7, 8};
    struct Row {
        TDR td;
        size_t bytes;
    } const rows[] = {{TDRInt8(), 1}, {TDRUInt16(), 2}, {TDRInt32(), 4}, {TDRUInt64(), 8}, {TDRInt64(), 8}};
    for (Row const& r : rows) {
        // Nine bytes are one more than the widest value, so even an 8-byte copy that runs over
        // loses a 0xAA.
        Bytes dst(9, 0xAA);
        static_cast<TDBasicNumericImp const&>(*r.td.GetTDImpPtr()).CopyNumericData(src.data(), dst.data());
        Bytes expected(src.begin(), src.begin() + static_cast<long>(r.bytes));
        // Fills up what the copy must leave alone: for UInt16 the expected bytes are 1, 2 and
        // seven times 0xAA.
        expected.resize(9, 0xAA);
        EXPECT_EQ(dst, expected) << r.bytes;
    }
}

TEST(TDIntegerImpTest, EnumerationsMakeDistinctTypesInOrder) {
    TDRUInt16 const ab(Items({"a", "b"}), nullptr);
    TDRUInt16 const abc(Items({"a", "b", "c"}), nullptr);
    TDRUInt16 const ac(Items({"a", "c"}), nullptr);
    TDRUInt16 const plain;
    EXPECT_NE(ab, abc);
    EXPECT_EQ(ab, TDRUInt16(Items({"a", "b"}), U("")));
    EXPECT_LT(ab.CompareForSorting(abc), 0);
    EXPECT_GT(ac.CompareForSorting(ab), 0);
    // Zero has to come from equal contents, as the right side is built from an item list of its
    // own.
    EXPECT_EQ(ab.CompareForSorting(TDRUInt16(Items({"a", "b"}), nullptr)), 0);
    // By code first: without enumeration first.
    EXPECT_LT(plain.CompareForSorting(ab), 0);
    EXPECT_FALSE(ab.GetTDImpPtr()->IsSameAs(*plain.GetTDImpPtr()));
}

}  // namespace ZB_FILE_LOCAL
