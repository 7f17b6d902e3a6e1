// The user-defined refnum test of flat descriptors.
#include "data/core/RefnumFlatTD.h"

#include <gtest/gtest.h>

#include "typedesc/support/FlatTestSupport.h"

namespace ZB_FILE_LOCAL {

using namespace flat;

// Runs IsUserDefinedRefnumFlatTD over refnums of several kinds, other types, and descriptors that
// are wrapped, cut short or null. Kinds 20, 21, 29 and 2000 count as user-defined, also behind
// nested typedefs.
TEST(RefnumFlatTDTest, UserDefinedKindsBehindAnyWrappers) {
    // Two Pascal strings, "K" and "C", that follow the kind word.
    Bytes const named = {0x01, 'K', 0x01, 'C'};
    struct Case {
        char const* what;
        Bytes flat;
        bool result;
    } const cases[] = {
        {"kind 20", Refnum(20, named), true},
        {"kind 21", Refnum(21, named), true},
        {"kind 29", Refnum(29, named), true},
        {"kind 2000", Refnum(2000, named), true},
        {"kind 14", Refnum(14, {0x01, 'C'}), false},
        {"a queue refnum", Refnum(18, I32()), false},
        {"a number", I32(), false},
        {"behind two typedefs", Typedef(Typedef(Refnum(21, named), 1, "a.ctl"), 2, "b.ctl"), true},
        {"a refnum without a kind", Desc(0x70), false},
    };
    for (Case const& c : cases) {
        // The routine takes the address of the pointer, so each case passes a fresh local one.
        unsigned char const* p = c.flat.data();
        EXPECT_EQ(IsUserDefinedRefnumFlatTD(&p, static_cast<uint32_t>(c.flat.size())), c.result) << c.what;
    }
    // Cut short: no whole descriptor.
    Bytes const whole = Refnum(20, named);
    // The length is one byte less than the size word states.
    unsigned char const* p = whole.data();
    EXPECT_FALSE(IsUserDefinedRefnumFlatTD(&p, static_cast<uint32_t>(whole.size() - 1)));
    EXPECT_FALSE(IsUserDefinedRefnumFlatTD(nullptr, 0));
    // A null pointer and a pointer to a null pointer are both answered with false.
    unsigned char const* none = nullptr;
    EXPECT_FALSE(IsUserDefinedRefnumFlatTD(&none, 0));
}

}  // namespace ZB_FILE_LOCAL
