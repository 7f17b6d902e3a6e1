/*
 * Checks that AutoRIDoKindCmp gives 0 for two automation identities, even with different contents,
 * and 1 for the other pairs tried.
 */
#include "diagram/AutoRIDoKindCmp.h"

#include <gtest/gtest.h>

#include "typedesc/refnum/TDAutoRIDo.h"
#include "typedesc/refnum/TDDotNetRIDo.h"

namespace ZB_FILE_LOCAL {

TEST(AutoRIDoKindCmpTest, OnlyTwoAutomationIdentitiesAreAlike) {
    _TDGUID g;
    g.data1 = 9;
    TDRAutoRIDo const plain;
    TDRAutoRIDo const other(1, g, g, g, 1, 2);
    TDRDotNetRIDo const dotNet;
    EXPECT_EQ(AutoRIDoKindCmp(plain, other), 0);
    EXPECT_EQ(AutoRIDoKindCmp(plain, dotNet), 1);
    EXPECT_EQ(AutoRIDoKindCmp(dotNet, plain), 1);
    EXPECT_EQ(AutoRIDoKindCmp(plain, TDROMId()), 1);
    // Two sides of the same kind still differ when neither is an automation identity.
    EXPECT_EQ(AutoRIDoKindCmp(TDROMId(), TDROMId()), 1);
}

}  // namespace ZB_FILE_LOCAL
