// Single numerics copied and converted by their descriptors.
#include "data/core/BasicNumericCopy.h"

#include <gtest/gtest.h>

#include "data/support/DataServicesScope.h"
#include "data/support/DataTestSupport.h"

namespace ZB_FILE_LOCAL {

using namespace flat;

// Copies an Int16 by its descriptor, converts between Int16 and double both ways, and expects
// mgArgErr for a string descriptor or a null pointer. The services scope is opened before the
// descriptors are made and outlives them.
TEST(BasicNumericCopyTest, CopiesAndConversions) {
    DataServicesScope const services;
    TDR const i16 = TD(Num(0x02));
    TDR const dbl = TD(Num(0x0A));
    int16_t const src = -3;
    int16_t copy = 0;
    EXPECT_EQ(CopyBasicNumeric(i16, &src, &copy), mgNoErr);
    EXPECT_EQ(copy, -3);
    double converted = 0;
    EXPECT_EQ(ConvertBasicNumeric(i16, &src, dbl, &converted), mgNoErr);
    EXPECT_EQ(converted, -3.0);
    // 2.5 lies halfway between 2 and 3, so it tells ties to even from rounding half up, which
    // would give 3.
    double const half = 2.5;
    int16_t rounded = 0;
    EXPECT_EQ(ConvertBasicNumeric(dbl, &half, i16, &rounded), mgNoErr);
    EXPECT_EQ(rounded, 2) << "ties to even";
    TDR const str = TD(String());
    EXPECT_EQ(CopyBasicNumeric(str, &src, &copy), mgArgErr);
    EXPECT_EQ(ConvertBasicNumeric(str, &src, dbl, &converted), mgArgErr);
    EXPECT_EQ(ConvertBasicNumeric(i16, nullptr, dbl, &converted), mgArgErr);
    EXPECT_EQ(CopyBasicNumeric(i16, &src, nullptr), mgArgErr);
}

}  // namespace ZB_FILE_LOCAL
