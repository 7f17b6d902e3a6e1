// How numeric types compare: the difference bits under the options, and
// their place in the total order.
#include <gtest/gtest.h>

#include "typedesc/core/descriptor/TDCompare.h"
#include "typedesc/support/FlatTestSupport.h"
#include "typedesc/support/NumericTestSupport.h"

namespace ZB_FILE_LOCAL {

// Compares descriptors in two ways: CmpTD answers difference bits shaped by its options, and
// CompareTDAttributes answers a sign for sorting. Tables supply both operands, and 0 means that no
// difference was found. Bits add up when a pair differs in several ways, so units on one side
// (0x800) and another representation (0x10) give 0x810. The helper here builds the units the rows
// attach, adding the pairs in the order given.
TDRUnits Units(std::initializer_list<TDUnitPair> entries) {
    TDWUnits w;
    for (TDUnitPair const& e : entries)
        w << e;
    return TDRUnits(w);
}

struct CmpCase {
    char const* what;
    // The side matters: a is the descriptor asked and b its argument, and under 0x80000 the same
    // two units give 0 one way round and 0x800 the other.
    TDR a, b;
    // Bits that excuse a difference. In the rows, 0x100 excuses an enumeration on one side, or a
    // refnum against a plain UInt32; 0x4000 excuses units on one side only; 0x80000 skips a
    // negative unit code on side a.
    int32_t options;
    int32_t result;
};

TEST(TDNumericCompareTest, Matrix) {
    TDRUInt16 const ab(Items({"a", "b"}), nullptr);
    TDR const refnum = FromFlat(flat::Refnum(20, {0, 0, 0, 0}));
    TDRFloat64 const metre(Units({{1, 1}}), nullptr);
    TDRFloat64 const second(Units({{2, 1}}), nullptr);
    TDRFloat64 const perVolt(Units({{-3, 1}}), nullptr);
    // Equal widths with another sign give 0x01, another representation 0x10, another kind 0x100.
    // For enumerations a differing text hides a differing count: two items against {x, b, c} give
    // 0x80 alone, while two against {a, b, c} give 0x10. The width still counts beside a text,
    // hence 0x90.
    CmpCase const cases[] = {
        {"Int8 against UInt8", TDRInt8(), TDRUInt8(), 0, 0x01},
        {"Int64 against UInt64", TDRInt64(), TDRUInt64(), 0, 0x01},
        {"UInt8 against UInt16", TDRUInt8(), TDRUInt16(), 0, 0x10},
        {"Int32 against Float32", TDRInt32(), TDRFloat32(), 0, 0x10},
        {"Float64 against FloatExt", TDRFloat64(), TDRFloatExt(), 0, 0x10},
        {"Float64 against Complex64", TDRFloat64(), TDRComplex64(), 0, 0x10},
        {"Complex64 against Complex128", TDRComplex64(), TDRComplex128(), 0, 0x10},
        {"two Complex128", TDRComplex128(), TDRComplex128(U("z")), 0, 0},
        {"against a Boolean", TDRInt32(), FromFlat(flat::Bool()), 0, 0x100},
        // Enumerations.
        {"enum against plain", ab, TDRUInt16(), 0, 0x10},
        {"enum against plain, ignored", ab, TDRUInt16(), 0x100, 0},
        {"plain against enum", TDRUInt16(), ab, 0, 0x10},
        {"more items", ab, TDRUInt16(Items({"a", "b", "c"}), nullptr), 0, 0x10},
        {"an item differs", ab, TDRUInt16(Items({"a", "x"}), nullptr), 0, 0x80},
        {"item 0 differs", ab, TDRUInt16(Items({"x", "b", "c"}), nullptr), 0, 0x80},
        {"same items, other widths", ab, TDRUInt8(Items({"a", "b"}), nullptr), 0, 0x10},
        {"an item and the width differ", ab, TDRUInt8(Items({"a", "x"}), nullptr), 0, 0x90},
        // Refnums.
        {"UInt32 against a refnum", TDRUInt32(), refnum, 0, 0x100},
        {"UInt32 against a refnum, matched", TDRUInt32(), refnum, 0x100, 0},
        {"enumerated UInt32 against a refnum", TDRUInt32(Items({"a"}), nullptr), refnum, 0x100, 0x100},
        // Units.
        {"units against none", metre, TDRFloat64(), 0, 0x800},
        {"none against units", TDRFloat64(), metre, 0, 0x800},
        {"units against none, ignored", metre, TDRFloat64(), 0x4000, 0},
        {"empty units against none", TDRFloat64(TDRUnits(), nullptr), TDRFloat64(), 0, 0},
        {"other units", metre, second, 0, 0x800},
        {"other units, one side ignored", metre, second, 0x4000, 0x800},
        {"the same units", metre, TDRFloat64(Units({{1, 1}}), U("x")), 0, 0},
        {"units and representation", TDRFloat32(Units({{1, 1}}), nullptr), TDRFloat64(), 0, 0x810},
        {"negative code skipped", perVolt, metre, 0x80000, 0},
        {"negative code, not skipped", perVolt, metre, 0, 0x800},
        {"only on this side", metre, perVolt, 0x80000, 0x800},
    };
    for (CmpCase const& c : cases)
        EXPECT_EQ(c.a.GetTDImpPtr()->CmpTD(c.b.GetTDImpPtr().get(), c.options), c.result) << c.what;
    // Through the handles, names left out.
    EXPECT_EQ(TDRInt8(U("a")).CmpTD(TDRUInt8(U("b")), 0), 0x01);
}

TEST(TDNumericCompareTest, SortingOrder) {
    // The last row orders a plain Float64 before one with empty units, though CmpTD finds no
    // difference between the two in the matrix above. A 0 from CmpTD therefore does not mean the
    // same place in the order.
    struct Case {
        char const* what;
        TDR a, b;
        int sign;
    } const cases[] = {
        {"fewer items first", TDRUInt16(Items({"a", "b"}), nullptr), TDRUInt16(Items({"a", "b", "c"}), nullptr), -1},
        {"by items", TDRUInt16(Items({"a", "c"}), nullptr), TDRUInt16(Items({"a", "b"}), nullptr), 1},
        {"the same items", TDRUInt16(Items({"a", "b"}), nullptr), TDRUInt16(Items({"a", "b"}), nullptr), 0},
        {"by exponents", TDRFloat64(Units({{3, 1}}), nullptr), TDRFloat64(Units({{3, 2}}), nullptr), -1},
        {"fewer units first", TDRComplex64(Units({{3, 1}}), nullptr), TDRComplex64(Units({{3, 1}, {4, 1}}), nullptr),
         -1},
        {"by code first", TDRFloat64(), TDRFloat64(TDRUnits(), nullptr), -1},
    };
    // Folds a result of whatever size to -1, 0 or 1, since only the sign is promised: 5 gives 1 -
    // 0 = 1.
    auto const sign = [](int32_t v) { return (v > 0) - (v < 0); };
    for (Case const& c : cases) {
        EXPECT_EQ(sign(CompareTDAttributes(c.a.GetTDImpPtr().get(), c.b.GetTDImpPtr().get())), c.sign) << c.what;
        // Swapping the operands must turn the sign round, or sorting would depend on which one is
        // asked first; equal pairs stay at 0.
        EXPECT_EQ(sign(CompareTDAttributes(c.b.GetTDImpPtr().get(), c.a.GetTDImpPtr().get())), -c.sign) << c.what;
    }
}

}  // namespace ZB_FILE_LOCAL
