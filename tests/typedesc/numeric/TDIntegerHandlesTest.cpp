// The integer handles: interning, names, the narrowing constructors, the
// attribute constructors and the passage between read-only and writable.
#include <gtest/gtest.h>

#include "typedesc/support/FlatTestSupport.h"
#include "typedesc/support/NumericTestSupport.h"

namespace ZB_FILE_LOCAL {

// Two families of handles are set against each other: read-only ones, which share interned
// descriptors, and writable ones, which hold private descriptors that can be edited. Clone leads
// from a descriptor to a private copy and CheckIn back to an interned one, so an unchanged copy
// must end up equal to its source. For the narrowing constructors, Keepers offers one descriptor
// to eight handle types and returns a bit mask of those that kept it, which the matrix test
// compares row by row.
TEST(TDIntegerHandlesTest, ReadOnlyHandlesShareOneInternedDescriptor) {
    TDRInt32 const a;
    TDRInt32 const b;
    ASSERT_FALSE(a.IsEmpty());
    EXPECT_EQ(a.GetTDImpPtr(), b.GetTDImpPtr());
    EXPECT_TRUE(a.GetTDImpPtr()->IsCheckedIn());
    // A null or empty name is no name.
    EXPECT_EQ(TDRInt32(static_cast<unsigned char const*>(nullptr)), a);
    EXPECT_EQ(TDRInt32(U("")), a);
    EXPECT_FALSE(TDRInt32(U("")).HasName());
    TDRInt8 const named(U("count"));
    EXPECT_EQ(named, TDRInt8(U("count")));
    // The name is part of what makes a descriptor the same, so a named Int8 differs from the plain
    // one.
    EXPECT_NE(named, TDRInt8());
    EXPECT_EQ(Text(named.GetName()), "count");
    // The same kind from the factory is the same descriptor.
    EXPECT_EQ(FromFlat(flat::I32()), a);
}

TEST(TDIntegerHandlesTest, WritableHandlesHoldPrivateDescriptors) {
    TDWInt32 const a;
    TDWInt32 const b;
    EXPECT_NE(a.GetTDImpPtr(), b.GetTDImpPtr());
    EXPECT_FALSE(a.GetTDImpPtr()->IsCheckedIn());
    // Copies of a handle edit one descriptor.
    TDWInt64 w(U("first"));
    // Copying a handle shares its descriptor; a separate one needs Clone.
    TDWInt64 copy(w);
    ASSERT_EQ(copy.SetName("second"), mgNoErr);
    EXPECT_EQ(Text(w.GetName()), "second");
    // The new name was set through the copy, yet it is what the first handle checks in.
    EXPECT_EQ(w.CheckIn(), TDRInt64(U("second")));
}

TEST(TDIntegerHandlesTest, CloneAndCheckIn) {
    TDRUInt16 const r(Items({"a", "b"}), U("sel"));
    TDWUInt16 const w = r.Clone();
    ASSERT_FALSE(w.IsEmpty());
    EXPECT_NE(w.GetTDImpPtr(), r.GetTDImpPtr());
    EXPECT_FALSE(w.GetTDImpPtr()->IsCheckedIn());
    // Items give the enumerated twin of the code: 0x06 + 0x10.
    EXPECT_EQ(w.GetTypeCode(), 0x16);
    EXPECT_EQ(ItemsOf(w), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(w.CheckIn(), r);
    TDWUInt16 const again = w.Clone();
    // Cloning a writable handle also makes a separate private descriptor, so the two can be edited
    // independently.
    EXPECT_NE(again.GetTDImpPtr(), w.GetTDImpPtr());
    EXPECT_EQ(again.CheckIn(), r);
    // Null stays null.
    EXPECT_TRUE(TDRUInt16(TDImpPtr(), 1).Clone().IsEmpty());
    EXPECT_TRUE(TDWUInt16(TDImpPtr(), 1).CheckIn().IsEmpty());
}

TEST(TDIntegerHandlesTest, AttributeConstructors) {
    TDRTypedef const t(QualifiedNames({"lib.zblib", "sel.ctl"}), 3);
    TDRInt16 const i16(t, U("n"));
    EXPECT_TRUE(i16.HasTypedef());
    EXPECT_EQ(i16.GetTypedefAttribute(), t);
    TDRUInt32 const u32(t, nullptr);
    // A typedef alone leaves the code as it is; only the items in the next case turn 0x07 into
    // 0x17.
    EXPECT_EQ(u32.GetTypeCode(), 0x07);
    EXPECT_TRUE(u32.HasTypedef());
    TDRUInt32 const full(Items({"x"}), U("e"), t);
    EXPECT_EQ(full.GetTypeCode(), 0x17);
    EXPECT_EQ(full.GetTypedefAttribute(), t);
    EXPECT_EQ(Text(full.GetName()), "e");
    TDWUInt8 const w(PrivateItems({"x"}), U("e"), TDWTypedef(t));
    // The writable handle was built from writable attributes, and checking it in must give the
    // same descriptor as building from read-only ones.
    EXPECT_EQ(w.CheckIn(), TDRUInt8(Items({"x"}), U("e"), t));
}

// Which handles keep a descriptor, by the narrowing constructors.
constexpr uint32_t kRInt32 = 1;
constexpr uint32_t kRUInt8 = 2;
// Each constant is one bit, placed by the order of held in Keepers: TDRUInt64 is entry 2, hence 1
// << 2 = 4. The constants and that array must be kept in the same order.
constexpr uint32_t kRUInt64 = 4;
constexpr uint32_t kRBasic = 8;
constexpr uint32_t kRNumeric = 16;
constexpr uint32_t kWUInt8 = 32;
constexpr uint32_t kWBasic = 64;
constexpr uint32_t kWNumeric = 128;

uint32_t Keepers(TDImpPtr const& td, int32_t check) {
    bool const held[] = {
        !TDRInt32(td, check).IsEmpty(),        !TDRUInt8(td, check).IsEmpty(), !TDRUInt64(td, check).IsEmpty(),
        !TDRBasicNumeric(td, check).IsEmpty(), !TDRNumeric(td, check).IsEmpty(), !TDWUInt8(td, check).IsEmpty(),
        !TDWBasicNumeric(td, check).IsEmpty(), !TDWNumeric(td, check).IsEmpty(),
    };
    uint32_t k = 0;
    // A bool takes one byte, so sizeof gives the number of entries.
    for (uint32_t i = 0; i < sizeof held; ++i)
        k |= held[i] ? 1u << i : 0u;
    // An interned UInt8 is kept by entries 1, 3 and 4, which gives 2 + 8 + 16 = 26.
    return k;
}

TEST(TDIntegerHandlesTest, NarrowingMatrix) {
    // The two general handles of a family accept every integer kind in the table, so these pairs
    // recur. An interned descriptor is kept by read-only handles only and a private one by
    // writable handles only, so no row mixes the two pairs.
    uint32_t const readNumeric = kRBasic | kRNumeric;
    uint32_t const writeNumeric = kWBasic | kWNumeric;
    struct Row {
        char const* what;
        TDImpPtr td;
        // With 0 here no handle keeps the descriptor, even one of the matching type.
        int32_t check;
        uint32_t keepers;
    } const rows[] = {
        {"interned Int32", TDRInt32().GetTDImpPtr(), 1, kRInt32 | readNumeric},
        {"interned UInt32", TDRUInt32().GetTDImpPtr(), 1, readNumeric},
        {"interned UInt8", TDRUInt8().GetTDImpPtr(), 1, kRUInt8 | readNumeric},
        {"interned enumerated UInt8", TDRUInt8(Items({"a"}), nullptr).GetTDImpPtr(), 1, kRUInt8 | readNumeric},
        {"interned UInt16", TDRUInt16().GetTDImpPtr(), 1, readNumeric},
        {"interned Int8", TDRInt8().GetTDImpPtr(), 1, readNumeric},
        {"interned UInt64", TDRUInt64().GetTDImpPtr(), 1, kRUInt64 | readNumeric},
        {"interned Int64", TDRInt64().GetTDImpPtr(), 1, readNumeric},
        {"private UInt8", TDWUInt8().GetTDImpPtr(), 1, kWUInt8 | writeNumeric},
        {"private Int32", TDWInt32().GetTDImpPtr(), 1, writeNumeric},
        {"check 0", TDRUInt8().GetTDImpPtr(), 0, 0},
        {"check 0, private", TDWUInt8().GetTDImpPtr(), 0, 0},
        {"null", TDImpPtr(), 1, 0},
        {"cluster", FromFlat(flat::Cluster({flat::I32()})).GetTDImpPtr(), 1, 0},
        {"Boolean", FromFlat(flat::Bool()).GetTDImpPtr(), 1, 0},
    };
    for (Row const& r : rows)
        EXPECT_EQ(Keepers(r.td, r.check), r.keepers) << r.what;
    // The 64-bit unsigned handle takes code 0x08 only.
    for (uint8_t code : {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x15, 0x16, 0x17})
        EXPECT_TRUE(TDRUInt64(FromFlat(code > 0x10 ? flat::Desc(code, flat::U16(0)) : flat::Num(code)).GetTDImpPtr(), 1)
                        .IsEmpty())
            << int(code);
    // The matching code goes through the same steps and is kept, so the refusals above are due to
    // the codes.
    EXPECT_FALSE(TDRUInt64(FromFlat(flat::Num(0x08)).GetTDImpPtr(), 1).IsEmpty());
}

}  // namespace ZB_FILE_LOCAL
