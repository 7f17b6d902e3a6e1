// The handles of the scalar kinds: interning, narrowing, flat descriptors,
// the passage between read-only and writable, and the kinds' accessors.
#include <gtest/gtest.h>

#include "typedesc/scalar/TDOther.h"
#include "typedesc/support/FlatTestSupport.h"
#include "typedesc/support/NumericTestSupport.h"

namespace ZB_FILE_LOCAL {

using namespace flat;

// Covers the handle classes that wrap the scalar descriptors. Read-only handles hold interned
// descriptors, so equal content means one shared object, while writable handles hold private ones
// that join the interned set through CheckIn. The tests follow a descriptor into a handle from a
// name, from another descriptor pointer and from flat bytes, then back and forth between the two
// sorts of handle. A constructor that cannot accept its input leaves the handle empty, which is
// how the tests detect a refusal.
TEST(TDScalarHandlesTest, NamesAndInterning) {
    // Same name, one object; null and empty names, the same unnamed one.
    EXPECT_EQ(TDRBoolean(U("flag")).GetTDImpPtr(), TDRBoolean(U("flag")).GetTDImpPtr());
    EXPECT_EQ(TDRBoolean(static_cast<unsigned char const*>(nullptr)).GetTDImpPtr(), TDRBoolean(U("")).GetTDImpPtr());
    EXPECT_FALSE(TDRBoolean(U("")).HasName());
    EXPECT_NE(TDRBoolean(U("flag")), TDRBoolean(U("other")));
    EXPECT_EQ(TDRVoid(static_cast<unsigned char const*>(nullptr)).GetTDImpPtr(), TDRVoid(U("")).GetTDImpPtr());
    // An unnamed void handle and a descriptor read from a bare flat header are equal, so both
    // routes lead to the same type.
    EXPECT_EQ(TDRVoid(static_cast<unsigned char const*>(nullptr)), FromFlat(Desc(0x00)));
    // Two writable handles, two private descriptors.
    TDWBoolean const a(U("flag"));
    TDWBoolean const b(U("flag"));
    EXPECT_NE(a.GetTDImpPtr(), b.GetTDImpPtr());
    EXPECT_FALSE(a.GetTDImpPtr()->IsCheckedIn());
    // Pascal strings of different names intern apart yet compare the same.
    TDRPStr const p1(U("a"));
    TDRPStr const p2(U("b"));
    EXPECT_NE(p1.GetTDImpPtr(), p2.GetTDImpPtr());
    // The name takes part in interning but not in CmpTD, so distinct objects can still compare as
    // 0.
    EXPECT_EQ(p1.GetTDImpPtr()->CmpTD(p2.GetTDImpPtr().get(), 0), 0);
    EXPECT_EQ(TDRPStr(U("")).GetTDImpPtr(), TDRPStr(static_cast<unsigned char const*>(nullptr)).GetTDImpPtr());
}

// Which handles keep a descriptor through the narrowing constructors.
enum : uint32_t {
    // Each value is the bit for one position in the held array of Keepers: kRBool is bit 0 and
    // kRPolyVI bit 9, or 512. The two lists must keep the same order.
    kRBool = 1,
    kWBool = 2,
    kRBoolU16 = 4,
    kWBoolU16 = 8,
    kRVoid = 16,
    kRAny = 32,
    kWAny = 64,
    kRPtr = 128,
    kRPStr = 256,
    kRPolyVI = 512,
};

// Tries the descriptor on each narrowing constructor and returns one bit for every handle that did
// not end up empty. An interned Boolean passes TDRBoolean at position 0 and TDRAny at position 5,
// giving 1 + 32 = 33.
uint32_t Keepers(TDImpPtr const& td, int32_t check) {
    bool const held[] = {
        !TDRBoolean(td, check).IsEmpty(), !TDWBoolean(td, check).IsEmpty(), !TDRBooleanU16(td, check).IsEmpty(),
        !TDWBooleanU16(td, check).IsEmpty(), !TDRVoid(td, check).IsEmpty(), !TDRAny(td, check).IsEmpty(),
        !TDWAny(td, check).IsEmpty(), !TDRPtr(td, check).IsEmpty(), !TDRPStr(td, check).IsEmpty(),
        !TDRPolyVI(td, check).IsEmpty(),
    };
    uint32_t k = 0;
    // sizeof gives the number of elements only because a bool takes one byte here; a wider element
    // type would run the loop past the array.
    for (uint32_t i = 0; i < sizeof held; ++i)
        k |= held[i] ? 1u << i : 0u;
    return k;
}

// A read-only handle keeps an interned descriptor and a writable one a private descriptor, never
// the other way round in these rows. The private 16-bit style fits both TDWBoolean and
// TDWBooleanU16, but the interned old Boolean fits only TDRBooleanU16 and TDRAny. With check 0, or
// with a null pointer, no handle keeps anything.
TEST(TDScalarHandlesTest, NarrowingMatrix) {
    TDWBoolean u16Style;
    u16Style.SetU16Style(1);
    struct Row {
        char const* what;
        TDImpPtr td;
        int32_t check;
        uint32_t keepers;
    } const rows[] = {
        {"interned Boolean", TDRBoolean().GetTDImpPtr(), 1, kRBool | kRAny},
        {"private Boolean", TDWBoolean().GetTDImpPtr(), 1, kWBool | kWAny},
        {"private 16-bit style", u16Style.GetTDImpPtr(), 1, kWBool | kWBoolU16 | kWAny},
        {"interned old Boolean", TDRBooleanU16().GetTDImpPtr(), 1, kRBoolU16 | kRAny},
        {"interned void", TDRVoid().GetTDImpPtr(), 1, kRVoid | kRAny},
        {"interned pointer", TDRPtr().GetTDImpPtr(), 1, kRPtr | kRAny},
        {"interned Pascal string", TDRPStr().GetTDImpPtr(), 1, kRPStr | kRAny},
        {"interned C string", TDRCStr().GetTDImpPtr(), 1, kRAny},
        {"interned polymorphic VI", TDRPolyVI(3u).GetTDImpPtr(), 1, kRPolyVI | kRAny},
        {"interned Int32", TDRInt32().GetTDImpPtr(), 1, kRAny},
        {"check 0", TDRBoolean().GetTDImpPtr(), 0, 0},
        {"check 0, private", TDWBoolean().GetTDImpPtr(), 0, 0},
        {"null", TDImpPtr(), 1, 0},
    };
    for (Row const& r : rows)
        EXPECT_EQ(Keepers(r.td, r.check), r.keepers) << r.what;
}

TEST(TDScalarHandlesTest, FlatDescriptors) {
    Bytes wrapped = Typedef(Typedef(Named(Bool(), "b"), 7, "inner.ctl"), 9, "outer.ctl");
    // The constructor passes through both typedef wrappers to the Boolean inside and keeps the
    // typedef. The read-only handle ends up with a checked-in descriptor, while the writable one
    // below gets a private descriptor from the same bytes.
    TDRBoolean const r(It(wrapped), 0);
    ASSERT_FALSE(r.IsEmpty());
    EXPECT_TRUE(r.HasTypedef());
    EXPECT_TRUE(r.GetTDImpPtr()->IsCheckedIn());
    Bytes copy = wrapped;
    TDWBoolean const w(It(copy), 0);
    ASSERT_FALSE(w.IsEmpty());
    EXPECT_FALSE(w.GetTDImpPtr()->IsCheckedIn());
    // Checking in the private descriptor leads to the type that the read-only handle already
    // holds.
    EXPECT_EQ(w.CheckIn(), r);
    // Typedef wrappers are not treated alike. The Boolean, old Boolean and polymorphic VI handles
    // accept a wrapped descriptor, whereas the pointer, C string and Pascal string handles accept
    // only the bare one. The row cut short carries two of the four time stamp bytes and is
    // refused.
    struct Case {
        char const* what;
        Bytes bytes;
        bool boolean, boolU16, ptr, cstr, pstr, polyVI;
    } const cases[] = {
        {"Boolean", Bool(), true, false, false, false, false, false},
        {"old Boolean", Desc(0x20), false, true, false, false, false, false},
        {"wrapped old Boolean", Typedef(Desc(0x20), 1, "t"), false, true, false, false, false, false},
        {"Int32", I32(), false, false, false, false, false, false},
        {"pointer", Desc(0x80), false, false, true, false, false, false},
        {"wrapped pointer", Typedef(Desc(0x80), 1, "t"), false, false, false, false, false, false},
        {"C string", Desc(0x34), false, false, false, true, false, false},
        {"wrapped C string", Typedef(Desc(0x34), 1, "t"), false, false, false, false, false, false},
        {"Pascal string", Named(Desc(0x35), "p"), false, false, false, false, true, false},
        {"wrapped Pascal string", Typedef(Desc(0x35), 1, "t"), false, false, false, false, false, false},
        {"wrapped polymorphic VI", Typedef(Desc(0xF2, U32(5)), 1, "t"), false, false, false, false, false, true},
        {"polymorphic VI cut short", Desc(0xF2, U16(5)), false, false, false, false, false, false},
    };
    for (Case const& c : cases) {
        Bytes b = c.bytes;
        EXPECT_EQ(!TDRBoolean(It(b), 0).IsEmpty(), c.boolean) << c.what;
        EXPECT_EQ(!TDRBooleanU16(It(b), 0).IsEmpty(), c.boolU16) << c.what;
        EXPECT_EQ(!TDRPtr(It(b), 0).IsEmpty(), c.ptr) << c.what;
        // The writable pointer handle must agree with the read-only one in every row, so both are
        // held to the same column.
        EXPECT_EQ(!TDWPtr(It(b), 0).IsEmpty(), c.ptr) << c.what;
        EXPECT_EQ(!TDRCStr(It(b), 0).IsEmpty(), c.cstr) << c.what;
        EXPECT_EQ(!TDRPStr(It(b), 0).IsEmpty(), c.pstr) << c.what;
        EXPECT_EQ(!TDRPolyVI(It(b), 0).IsEmpty(), c.polyVI) << c.what;
    }
    // Two read-only handles of one flat pointer hold one object.
    Bytes ptr = Desc(0x80);
    EXPECT_EQ(TDRPtr(It(ptr), 0).GetTDImpPtr(), TDRPtr(It(ptr), 0).GetTDImpPtr());
}

TEST(TDScalarHandlesTest, CheckInCloneAndCopies) {
    TDWBoolean w(U("b"));
    // Copying a writable handle does not copy the descriptor: both handles refer to one object, so
    // the marker set through the copy is visible through w. Clone is the way to get a separate
    // one.
    TDWBoolean copy(w);
    ASSERT_EQ(copy.SetMarked(1), mgNoErr);
    EXPECT_EQ(w.IsMarked(), 2);
    TDRBoolean const r = w.CheckIn();
    ASSERT_FALSE(r.IsEmpty());
    EXPECT_EQ(r.IsMarked(), 2);
    // Changes after the check-in stay private.
    w.SetMarked(0);
    w.SetU16Style(1);
    EXPECT_EQ(r.IsMarked(), 2);
    EXPECT_EQ(r.IsU16Style(), 0);
    EXPECT_EQ(r.GetTypeCode(), 0x21);
    EXPECT_EQ(w.GetTypeCode(), 0x20);
    // A clone keeps both bits.
    TDWBoolean const clone = r.Clone();
    EXPECT_NE(clone.GetTDImpPtr(), r.GetTDImpPtr());
    EXPECT_EQ(clone.IsMarked(), 2);
    // An unchanged clone checks in to a type equal to the one it was cloned from.
    EXPECT_EQ(clone.CheckIn(), r);
    // Null handles.
    TDWBoolean none(TDImpPtr(), 1);
    EXPECT_TRUE(TDRBoolean(TDImpPtr(), 1).Clone().IsEmpty());
    EXPECT_TRUE(none.CheckIn().IsEmpty());
    EXPECT_EQ(none.SetMarked(1), bogusError);
    none.SetU16Style(1);
    EXPECT_EQ(none.IsMarked(), 0);
    EXPECT_EQ(TDRBoolean(TDImpPtr(), 1).IsU16Style(), 0);
}

TEST(TDScalarHandlesTest, PolymorphicVIHandles) {
    TDRPolyVI const r(5u);
    EXPECT_EQ(r.GetTimeStamp(), 5u);
    EXPECT_EQ(r, TDRPolyVI(5u));
    EXPECT_NE(r, TDRPolyVI(7u));
    TDRPolyVI const named(U("poly"), 5u);
    EXPECT_EQ(Text(named.GetName()), "poly");
    // An empty name counts as no name, so this equals the handle built from the time stamp alone.
    EXPECT_EQ(TDRPolyVI(U(""), 5u), r);
    TDWPolyVI w(U("poly"), 1u);
    w.SetTimeStamp(5);
    // The starting time stamp 1 leaves no trace: after the change to 5, name and time stamp match
    // and the checked-in type is equal to the one built directly.
    EXPECT_EQ(w.CheckIn(), named);
    Bytes flatPoly = Desc(0xF2, U32(0x01020304));
    TDWPolyVI const fromFlat(It(flatPoly), 0);
    EXPECT_EQ(fromFlat.GetTimeStamp(), 0x01020304u);
    EXPECT_FALSE(fromFlat.GetTDImpPtr()->IsCheckedIn());
    Bytes other = I32();
    // Flat bytes of another kind leave the handle empty.
    EXPECT_TRUE(TDWPolyVI(It(other), 0).IsEmpty());
    TDWPolyVI none(TDImpPtr(), 1);
    none.SetTimeStamp(3);
    // Setting the time stamp on an empty handle is ignored, so 0 is read and not 3.
    EXPECT_EQ(none.GetTimeStamp(), 0u);
    EXPECT_EQ(TDRPolyVI(TDImpPtr(), 1).GetTimeStamp(), 0u);
}

}  // namespace ZB_FILE_LOCAL
