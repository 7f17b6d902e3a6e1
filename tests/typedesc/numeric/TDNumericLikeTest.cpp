// Numeric descriptors of a requested code made like a model.
#include <gtest/gtest.h>

#include "typedesc/numeric/TDNumericLike.h"
#include "typedesc/support/NumericTestSupport.h"

namespace ZB_FILE_LOCAL {

TDRUnits Metre() {
    TDWUnits w;
    w << TDUnitPair{1, 1};
    return TDRUnits(w);
}

TEST(TDNumericLikeTest, MakeNumericLike) {
    TDRUInt16 const plain(U("n"));
    TDRUInt8 const enumerated(Items({"a", "b"}), U("e"));
    struct Case {
        char const* what;
        TDR model;
        int32_t code;
        TDTypeCode result;  // 0 for none
    } const cases[] = {
        {"enum asked, none there", plain, 0x16, 0x06},
        {"enum kept", enumerated, 0x16, 0x16},
        {"enum not asked", enumerated, 0x06, 0x06},
        {"0x11 is the plain Int8", enumerated, 0x11, 0x01},
        {"0x18 is the plain UInt64", enumerated, 0x18, 0x08},
        {"units asked, none there", plain, 0x1D, 0x0D},
        {"Complex from units", TDRFloat64(Metre(), nullptr), 0x1E, 0x1E},
        {"no model", TDR(), 0x0A, 0x0A},
        {"0x1F", plain, 0x1F, 0},
        {"0x0F", plain, 0x0F, 0},
        {"0x10", plain, 0x10, 0},
        {"0x30", plain, 0x30, 0},
    };
    for (Case const& c : cases) {
        TDImpPtr const made = MakeNumericLike(c.model.GetTDImpPtr(), c.code);
        if (!c.result) {
            EXPECT_FALSE(made) << c.what;
            continue;
        }
        ASSERT_TRUE(made) << c.what;
        EXPECT_EQ(made->GetTypeCode(), c.result) << c.what;
        EXPECT_FALSE(made->IsCheckedIn()) << c.what;
        EXPECT_EQ(made->HasName(), c.model.HasName()) << c.what;
    }
}

TEST(TDNumericLikeTest, HandleConstructors) {
    TDRUnits const m = Metre();
    TDRFloat64 const model(m, U("speed"));
    TDRBasicNumeric const f32(model, 0x19);
    ASSERT_FALSE(f32.IsEmpty());
    EXPECT_TRUE(f32.GetTDImpPtr()->IsCheckedIn());
    EXPECT_EQ(f32, TDRFloat32(m, U("speed")));
    EXPECT_FALSE(TDRFloat32(f32.GetTDImpPtr(), 1).IsEmpty());
    TDRBasicNumeric const fromInt(TDRInt32(U("count")), 0x19);
    EXPECT_EQ(fromInt, TDRFloat32(U("count")));
    EXPECT_EQ(fromInt.GetTypeCode(), 0x09);
    EXPECT_TRUE(TDRBasicNumeric(model, 0x30).IsEmpty());
    EXPECT_TRUE(TDRBasicNumeric(model, 0x1F).IsEmpty());
    // The typedef comes along; the writable handle keeps it private.
    TDRTypedef const t(QualifiedNames({"lib.zblib", "v.ctl"}), 2);
    TDWBasicNumeric const w(TDRInt16(t, U("v")), 0x0B);
    ASSERT_FALSE(w.IsEmpty());
    EXPECT_FALSE(w.GetTDImpPtr()->IsCheckedIn());
    EXPECT_EQ(TDRTypedef(w.GetTypedefAttribute()), t);
    TDRFloatExt const checkedIn = TDWFloatExt(w.GetTDImpPtr(), 1).CheckIn();
    EXPECT_EQ(checkedIn.GetTypeCode(), 0x0B);
    EXPECT_EQ(Text(checkedIn.GetName()), "v");
    EXPECT_TRUE(TDWBasicNumeric(model, 0x00).IsEmpty());
}

}  // namespace ZB_FILE_LOCAL
