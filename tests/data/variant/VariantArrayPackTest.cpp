// Variants packed into an array of the first one's type; another type is
// refused before the array is touched.
#include <gtest/gtest.h>

#include <cstring>

#include "data/support/DataServicesScope.h"
#include "data/variant/VariantArrayPack.h"
#include "manager/memory/MemoryManager.h"
#include "typedesc/numeric/TDFloatingHandles.h"
#include "typedesc/numeric/TDIntegerHandles.h"

namespace ZB_FILE_LOCAL {

// Each test fills the three variants through SetContents, packs them with VariantArrayToGArray and
// looks at the error and at m_array. The array handle starts null and is passed by address, so the
// call can create it. TearDown disposes whatever a test left there while m_services is still in
// place, since members are destroyed only later.
class VariantArrayPackTest : public ::testing::Test {
protected:
    void TearDown() override { DSDisposeHandle(reinterpret_cast<UHandle>(m_array)); }

    DataServicesScope m_services;
    TDRInt32 const i32;
    TDRFloat64 const f64;
    ZbVariant m_variants[3];
    unsigned char** m_array = nullptr;
};

TEST_F(VariantArrayPackTest, Int32VariantsBecomeOneArray) {
    for (int32_t i = 0; i < 3; ++i) {
        int32_t const value = i + 1;
        ASSERT_EQ(m_variants[i].SetContents(&value, i32, 0, 0, 0), mgNoErr);
    }
    ASSERT_EQ(VariantArrayToGArray(m_variants, 3, &m_array), mgNoErr);
    ASSERT_NE(m_array, nullptr);
    // The array is an int32 count followed by the values, so three int32 variants take 16 bytes:
    // 3, 1, 2, 3.
    int32_t words[4];
    std::memcpy(words, *m_array, sizeof words);
    EXPECT_EQ(words[0], 3);
    EXPECT_EQ(words[1], 1);
    EXPECT_EQ(words[2], 2);
    EXPECT_EQ(words[3], 3);
}

TEST_F(VariantArrayPackTest, AnotherTypeIsRefusedWithTheArrayUntouched) {
    int32_t const one = 1;
    double const half = 0.5;
    ASSERT_EQ(m_variants[0].SetContents(&one, i32, 0, 0, 0), mgNoErr);
    ASSERT_EQ(m_variants[1].SetContents(&half, f64, 0, 0, 0), mgNoErr);
    ASSERT_EQ(m_variants[2].SetContents(&one, i32, 0, 0, 0), mgNoErr);
    // The first variant sets the type, and the float64 in second place does not match it.
    EXPECT_EQ(VariantArrayToGArray(m_variants, 3, &m_array), kVariantTypeMismatchErr);
    EXPECT_EQ(m_array, nullptr);

    // The second round starts from an existing array of 4 bytes. Packing three values would need
    // 16, so the unchanged size shows that the refusal came first.
    m_array = reinterpret_cast<unsigned char**>(DSNewHClr(sizeof(int32_t)));
    ASSERT_NE(m_array, nullptr);
    EXPECT_EQ(VariantArrayToGArray(m_variants, 3, &m_array), kVariantTypeMismatchErr);
    EXPECT_EQ(DSGetHandleSize(reinterpret_cast<UHandle>(m_array)), static_cast<int32_t>(sizeof(int32_t)));
}

TEST_F(VariantArrayPackTest, ArgumentsTable) {
    struct Case {
        char const* what;
        ZbVariant* variants;
        int32_t count;
        unsigned char*** array;
        MgErr want;
    };
    // The count is judged before the pointers: 0 or less succeeds, even with both pointers null,
    // while a positive count needs both.
    Case const cases[] = {
        {"no count", m_variants, 0, &m_array, mgNoErr},
        {"negative count", nullptr, -1, nullptr, mgNoErr},
        {"no variants", nullptr, 2, &m_array, mgArgErr},
        {"no array", m_variants, 1, nullptr, mgArgErr},
    };
    for (Case const& c : cases)
        EXPECT_EQ(VariantArrayToGArray(c.variants, c.count, c.array), c.want) << c.what;
    EXPECT_EQ(m_array, nullptr);
}

}  // namespace ZB_FILE_LOCAL
