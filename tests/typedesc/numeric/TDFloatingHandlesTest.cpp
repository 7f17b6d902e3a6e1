// The floating-point and complex leaves: codes, sizes and alignments, the
// units twins, narrowing, flat forms and the passage between the handles.
#include <gtest/gtest.h>

#include "typedesc/support/FlatTestSupport.h"
#include "typedesc/support/NumericTestSupport.h"

namespace ZB_FILE_LOCAL {

// Units with one entry of that code and exponent, interned.
TDRUnits OneUnit(int32_t code, int16_t exponent) {
    TDWUnits w;
    w << TDUnitPair{code, exponent};
    return TDRUnits(w);
}

// One leaf in its two forms. The code is that of the plain form; the form with units has it plus
// 0x10, so 0x0A goes with 0x1A.
struct LeafCase {
    TDR plain;
    TDR withUnits;
    TDTypeCode code;
    int32_t size;
    int32_t alignment;
};

TEST(TDFloatingHandlesTest, LeafTable) {
    // Units without a single entry, to show that passing units at all selects the twin code.
    TDRUnits const none;
    // A complex leaf has twice the size of its part but keeps the part's alignment: Complex64
    // takes 8 bytes on a 4-byte boundary. The extended leaves are held as doubles in memory, hence
    // 8 and 16 bytes, although their flattened form can take 16 and 32.
    LeafCase const cases[] = {
        {TDRFloat32(), TDRFloat32(none, nullptr), 0x09, 4, 4},
        {TDRFloat64(), TDRFloat64(none, nullptr), 0x0A, 8, 8},
        {TDRFloatExt(), TDRFloatExt(none, nullptr), 0x0B, 8, 8},
        {TDRComplex64(), TDRComplex64(none, nullptr), 0x0C, 8, 4},
        {TDRComplex128(), TDRComplex128(none, nullptr), 0x0D, 16, 8},
        {TDRComplexExt(), TDRComplexExt(none, nullptr), 0x0E, 16, 8},
    };
    for (LeafCase const& c : cases) {
        // Names the code in each failure, since all cases run through the same lines.
        SCOPED_TRACE(c.code);
        TDImp const& p = *c.plain.GetTDImpPtr();
        TDImp const& u = *c.withUnits.GetTDImpPtr();
        EXPECT_EQ(p.GetTypeCode(), c.code);
        // Units without entries still give the twin code, interned apart.
        EXPECT_EQ(u.GetTypeCode(), c.code + 0x10);
        EXPECT_NE(c.plain, c.withUnits);
        EXPECT_EQ(p.DataSizeCore(0), c.size);
        // Units belong to the descriptor and not to the value, so they change neither size nor
        // alignment.
        EXPECT_EQ(u.DataSizeCore(0), c.size);
        EXPECT_EQ(p.GetAlignment(0), c.alignment);
        EXPECT_EQ(u.GetAlignment(0), c.alignment);
        EXPECT_FALSE(p.HasEnum());
        // Both codes come back from the flat form as the same descriptor.
        EXPECT_EQ(FromFlat(FlatOf(c.plain)), c.plain);
        EXPECT_EQ(FromFlat(FlatOf(c.withUnits)), c.withUnits);
    }
}

TEST(TDFloatingHandlesTest, AttributeConstructors) {
    TDRUnits const m = OneUnit(1, 2);
    TDRTypedef const t(QualifiedNames({"lib.zblib", "volts.ctl"}), 4);
    TDRFloat64 const full(m, U("v"), t);
    EXPECT_EQ(full.GetTypeCode(), 0x1A);
    EXPECT_EQ(Text(full.GetName()), "v");
    EXPECT_EQ(full.GetTypedefAttribute(), t);
    EXPECT_TRUE(full.GetUnits().IsSameAs(m));
    // Building from the same units, name and typedef a second time must give an equal descriptor.
    EXPECT_EQ(full, TDRFloat64(m, U("v"), t));
    // A null or empty name is no name.
    EXPECT_EQ(TDRComplex64(m, nullptr), TDRComplex64(m, U("")));
    EXPECT_FALSE(TDRComplex64(m, U("")).HasName());
    // The writable Float32 handle takes writable attributes; the others
    // read-only ones.
    TDWFloat32 const w32(TDWUnits(m), U("v"), TDWTypedef(t));
    // CheckIn turns the private descriptor into a read-only one, which makes it comparable with
    // the handle built directly from read-only attributes.
    EXPECT_EQ(w32.CheckIn(), TDRFloat32(m, U("v"), t));
    TDWComplexExt const wx(m, U("v"), t);
    EXPECT_FALSE(wx.GetTDImpPtr()->IsCheckedIn());
    EXPECT_EQ(wx.CheckIn(), TDRComplexExt(m, U("v"), t));
    // Two writable handles hold two private descriptors.
    EXPECT_NE(TDWComplex64().GetTDImpPtr(), TDWComplex64().GetTDImpPtr());
}

TEST(TDFloatingHandlesTest, Narrowing) {
    // A narrowing constructor takes a descriptor of unknown kind and leaves the handle empty if it
    // does not fit. Three things decide: the type code, whether the descriptor is checked in as
    // the kind of handle requires, and a check argument other than 0.
    TDRFloat32 const units(OneUnit(2, 1), nullptr);
    TDWFloat32 const priv;
    struct Case {
        char const* what;
        bool held;
    } const cases[] = {
        {"checked-in 0x19", !TDRFloat32(units.GetTDImpPtr(), 1).IsEmpty()},
        {"check 0", !TDRFloat32(units.GetTDImpPtr(), 0).IsEmpty()},
        {"Float64 into Float32", !TDRFloat32(TDRFloat64().GetTDImpPtr(), 1).IsEmpty()},
        {"private into read-only", !TDRFloat32(priv.GetTDImpPtr(), 1).IsEmpty()},
        {"checked-in into writable", !TDWFloat32(units.GetTDImpPtr(), 1).IsEmpty()},
        {"private into writable", !TDWFloat32(priv.GetTDImpPtr(), 1).IsEmpty()},
        {"Complex128 into Complex64", !TDRComplex64(TDRComplex128().GetTDImpPtr(), 1).IsEmpty()},
        {"Complex64 with units", !TDRComplex64(TDRComplex64(OneUnit(1, 1), nullptr).GetTDImpPtr(), 1).IsEmpty()},
        {"Float32 into basic numeric", !TDRBasicNumeric(units.GetTDImpPtr(), 1).IsEmpty()},
    };
    // Matched to the cases by position, so a new case needs its answer at the same index. Units
    // are no obstacle: a Float32 handle holds 0x19 as well as 0x09.
    bool const expected[] = {true, false, false, false, false, true, false, true, true};
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(cases[i].held, expected[i]) << cases[i].what;
}

TEST(TDFloatingHandlesTest, FlatFormsInsideTypedefWrappers) {
    Bytes const inner = FlatOf(TDRComplex64(OneUnit(3, -1), U("z")));
    Bytes wrapped = flat::Typedef(flat::Typedef(inner, 1, "a.ctl"), 2, "b.ctl");
    TDRComplex64 const c(It(wrapped), kFlatTDCurrentVersion);
    ASSERT_FALSE(c.IsEmpty());
    // The constructor looks through both typedef wrappers to the leaf inside, whose units make it
    // 0x0C + 0x10.
    EXPECT_EQ(c.GetTypeCode(), 0x1C);
    EXPECT_TRUE(c.HasTypedef());
    EXPECT_TRUE(c.GetUnits().IsSameAs(OneUnit(3, -1)));
    EXPECT_EQ(FromFlat(wrapped), c);
    TDWComplex64 const w(It(wrapped), kFlatTDCurrentVersion);
    EXPECT_FALSE(w.GetTDImpPtr()->IsCheckedIn());
    EXPECT_EQ(w.CheckIn(), c);
    // Another code behind the wrappers gives nothing.
    Bytes f32 = flat::Typedef(flat::Num(0x09), 1, "a.ctl");
    EXPECT_TRUE(TDRComplex64(It(f32), kFlatTDCurrentVersion).IsEmpty());
    // The same bytes suit the handle of their own code, so the refusal above comes from the code
    // and not from the wrapper.
    EXPECT_FALSE(TDRFloat32(It(f32), kFlatTDCurrentVersion).IsEmpty());
    Bytes f64 = flat::Num(0x0A);
    EXPECT_TRUE(TDRFloat32(It(f64), kFlatTDCurrentVersion).IsEmpty());
}

TEST(TDFloatingHandlesTest, NewInstanceCloneAndCheckIn) {
    TDRFloat32 const r(OneUnit(1, 1), U("named"));
    TDImpPtr const fresh = r.GetTDImpPtr()->NewInstance();
    // A new instance keeps only the kind. The source is 0x19 with a name; the result is the plain
    // 0x09 without name or units.
    EXPECT_EQ(fresh->GetTypeCode(), 0x09);
    EXPECT_FALSE(fresh->HasName());
    EXPECT_FALSE(fresh->HasUnits());
    TDRComplex128 const c(OneUnit(2, 3), U("c"));
    TDWComplex128 const w = c.Clone();
    ASSERT_FALSE(w.IsEmpty());
    EXPECT_NE(w.GetTDImpPtr(), c.GetTDImpPtr());
    // Unlike a new instance, a clone keeps units and name, so the code stays 0x0D + 0x10.
    EXPECT_EQ(w.GetTypeCode(), 0x1D);
    // Unchanged, the clone checks in as the very descriptor.
    EXPECT_EQ(w.CheckIn().GetTDImpPtr(), c.GetTDImpPtr());
    // Removing the units through the writable handle gives the plain code.
    TDWFloatExt x = TDRFloatExt(OneUnit(1, 1), nullptr).Clone();
    EXPECT_EQ(x.RemoveUnits(), mgNoErr);
    // The code has to fall back from 0x1B to 0x0B together with the units; otherwise the
    // descriptor would not check in as the plain one.
    EXPECT_EQ(x.CheckIn(), TDRFloatExt());
    // Cloning or checking in an empty handle gives an empty handle.
    EXPECT_TRUE(TDRFloat64(TDImpPtr(), 1).Clone().IsEmpty());
    EXPECT_TRUE(TDWFloat64(TDImpPtr(), 1).CheckIn().IsEmpty());
}

TEST(TDFloatingHandlesTest, SavedFormKeepsUnits) {
    // The last entry has units without entries. It must come back as 0x19 and not collapse into
    // the plain 0x09.
    std::vector<TDR> const tds = {TDRFloat64(OneUnit(4, 2), U("m")), TDRComplexExt(), TDRFloat32(TDRUnits(), nullptr)};
    std::vector<TDR> back;
    ASSERT_EQ(TypesOf(SavedOf(tds), &back), mgNoErr);
    EXPECT_EQ(back, tds);
}

}  // namespace ZB_FILE_LOCAL
