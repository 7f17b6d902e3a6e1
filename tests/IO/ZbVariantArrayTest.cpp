// The variant arrays of the name providers: sizing keeps the entries below
// the new size, and a count whose bytes do not fit a handle is refused.
#include <gtest/gtest.h>

#include <cstdint>

#include "IO/NameProvider.h"
#include "data/variant/ZbVariant.h"
#include "data/variant/ZbVariantAttributeAPI.h"
#include "IO/IOTestSupport.h"

namespace ZB_FILE_LOCAL {

using ZbVariantArrayTest = IONameTest;

constexpr unsigned char kKey[] = "\001k";

TEST_F(ZbVariantArrayTest, GrowingAndShrinkingKeepTheEntriesBelowTheSize) {
    ZbVariantArrayHandle a = nullptr;
    ASSERT_EQ(ZbVariantArraySetSize(&a, 3), mgNoErr);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ((*a)->dimSize, 3);
    ASSERT_EQ(ZbVariantPStrSetUI32Attr(&(*a)->elt[0], kKey, 5), mgNoErr);
    ASSERT_EQ(ZbVariantPStrSetUI32Attr(&(*a)->elt[2], kKey, 6), mgNoErr);
    ASSERT_EQ(ZbVariantArraySetSize(&a, 1), mgNoErr);
    ASSERT_EQ(ZbVariantArraySetSize(&a, 4), mgNoErr);
    EXPECT_EQ((*a)->dimSize, 4);
    uint32_t value = 0;
    EXPECT_EQ(ZbVariantPStrGetUI32Attr(&(*a)->elt[0], kKey, &value), mgNoErr);
    EXPECT_EQ(value, 5u);
    for (int32_t i = 1; i < 4; ++i)
        EXPECT_EQ((*a)->elt[i], nullptr) << i;
    EXPECT_EQ(ZbVariantArraySetSize(&a, -1), mgArgErr);
    EXPECT_EQ(ZbVariantArraySetSize(nullptr, 1), mgArgErr);
    ASSERT_EQ(ZbVariantArraySetSize(&a, 0), mgNoErr);
    EXPECT_EQ(a, nullptr);
}

// On either pointer size the bytes of the largest count pass 32 bits: the
// array stays as it was instead of a short handle being written past.
TEST_F(ZbVariantArrayTest, ACountBeyondAHandleIsRefusedAndTheArrayKept) {
    ZbVariantArrayHandle a = nullptr;
    EXPECT_EQ(ZbVariantArraySetSize(&a, INT32_MAX), mFullErr);
    EXPECT_EQ(a, nullptr);
    ASSERT_EQ(ZbVariantArraySetSize(&a, 2), mgNoErr);
    ASSERT_EQ(ZbVariantPStrSetUI32Attr(&(*a)->elt[1], kKey, 9), mgNoErr);
    EXPECT_EQ(ZbVariantArraySetSize(&a, INT32_MAX), mFullErr);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ((*a)->dimSize, 2);
    uint32_t value = 0;
    EXPECT_EQ(ZbVariantPStrGetUI32Attr(&(*a)->elt[1], kKey, &value), mgNoErr);
    EXPECT_EQ(value, 9u);
    ASSERT_EQ(ZbVariantArraySetSize(&a, 0), mgNoErr);
}

}  // namespace ZB_FILE_LOCAL
