// The exported variant functions: creation on demand, the empty
// normalisation, typed stores and reads that reset their destination.
#include <gtest/gtest.h>

#include "data/support/DataServicesScope.h"
#include "data/variant/ZbVariantContentsAPI.h"
#include "typedesc/numeric/TDFloatingHandles.h"
#include "typedesc/numeric/TDIntegerHandles.h"

namespace ZB_FILE_LOCAL {

// Stores, reads and resets a variant's contents through the exported calls. A null pointer stands
// for the empty variant: ZbVariantSetContents creates a variant when it needs one, the setters for
// a single number or Bool require one that exists, and reads accept null. Values pass by pointer
// with a type descriptor, or with none to read the stored type. Variants made here are released
// with ZbVariantSetToEmpty, which also nulls the pointer.
class ZbVariantContentsAPITest : public ::testing::Test {
protected:
    DataServicesScope m_services;
    TDRInt32 const i32;
    TDRFloat64 const f64;
};

TEST_F(ZbVariantContentsAPITest, CreatedVariantIsEmptyAndVoid) {
    // A non-null start that is never dereferenced, so the null afterwards must come from the
    // create call.
    ZbVariant* v = reinterpret_cast<ZbVariant*>(this);
    EXPECT_EQ(ZbVariantCreate(&v), mgNoErr);
    EXPECT_EQ(v, nullptr);
    EXPECT_EQ(ZbVariantIsEmpty(v), 1);
    EXPECT_TRUE(ZbVariantGetType(v)->IsVoid());
    EXPECT_EQ(ZbVariantGetDataPtr(v), nullptr);
}

TEST_F(ZbVariantContentsAPITest, StoresNormaliseAndReadsResetOnMismatch) {
    ZbVariant* v = nullptr;
    // A null variant reports Void, and storing that type leaves v null instead of allocating.
    TDR const voidTD = *ZbVariantGetType(nullptr);
    EXPECT_EQ(ZbVariantSetContents(&v, nullptr, &voidTD), mgNoErr);
    EXPECT_EQ(v, nullptr);

    int32_t value = 42;
    ASSERT_EQ(ZbVariantSetContents(&v, &value, &i32), mgNoErr);
    ASSERT_NE(v, nullptr);
    int32_t out = 0;
    EXPECT_EQ(ZbVariantGetContents(v, &out, nullptr), mgNoErr);
    EXPECT_EQ(out, 42);

    ASSERT_EQ(ZbVariantSetDBL(v, 2.5), mgNoErr);
    double d = 0;
    EXPECT_EQ(ZbVariantGetContents(v, &d, &f64), mgNoErr);
    EXPECT_EQ(d, 2.5);

    // Any doubt about nonzero flags is settled by the stored byte: 2 goes in and 1 comes out.
    ASSERT_EQ(ZbVariantSetBool(v, 2), mgNoErr);
    uint8_t flag = 0;
    EXPECT_EQ(ZbVariantGetContents(v, &flag, nullptr), mgNoErr);
    EXPECT_EQ(flag, 1);
    out = 99;
    // A Bool does not read as an Int32, and out is reset from 99 to 0.
    EXPECT_EQ(ZbVariantGetContents(v, &out, &i32), kVariantTypeMismatchErr);
    EXPECT_EQ(out, 0);

    ASSERT_EQ(ZbVariantSetUI32(v, 7), mgNoErr);
    // A stored UInt32 does read as an Int32, unlike the Bool before it; 7 fits both types.
    EXPECT_EQ(ZbVariantGetContents(v, &out, &i32), mgNoErr);
    EXPECT_EQ(out, 7);
    ZbVariantSetToEmpty(&v);
    EXPECT_EQ(v, nullptr);
}

TEST_F(ZbVariantContentsAPITest, MissingArgumentsGiveTheirCodes) {
    struct Case {
        char const* what;
        MgErr got;
        MgErr want;
    };
    int32_t value = 1;
    Case const cases[] = {
        {"allocate null handle", ZbVariantAllocateIfNeeded(nullptr), mgArgErr},
        {"set contents null handle", ZbVariantSetContents(nullptr, &value, &i32), mgArgErr},
        {"swap contents null handle", ZbVariantSwapContents(nullptr, &value, &i32), mgArgErr},
        {"set UI32 without variant", ZbVariantSetUI32(nullptr, 1), mgArgErr},
        {"set DBL without variant", ZbVariantSetDBL(nullptr, 1), mgArgErr},
        {"set Bool without variant", ZbVariantSetBool(nullptr, 1), mgArgErr},
        {"text with size", ZbVariantGetContentsAsText(nullptr, nullptr, 8), mgNotSupported},
        {"text without size", ZbVariantGetContentsAsText(nullptr, nullptr, 0), mgNoErr},
        {"read null variant as void", ZbVariantGetContents(nullptr, nullptr, nullptr), mgNoErr},
    };
    for (Case const& c : cases)
        EXPECT_EQ(c.got, c.want) << c.what;
}

TEST_F(ZbVariantContentsAPITest, AllocateCreatesOnlyWhenNull) {
    ZbVariant* v = nullptr;
    ASSERT_EQ(ZbVariantAllocateIfNeeded(&v), mgNoErr);
    ZbVariant* const first = v;
    ASSERT_NE(first, nullptr);
    // The second call must keep the existing variant, since replacing it would lose the first.
    EXPECT_EQ(ZbVariantAllocateIfNeeded(&v), mgNoErr);
    EXPECT_EQ(v, first);
    ZbVariantSetToEmpty(&v);
}

TEST_F(ZbVariantContentsAPITest, NestedVariantsAreStoredAndReachedWithoutCopy) {
    ZbVariant* outer = nullptr;
    ASSERT_EQ(ZbVariantCreateZbVariantInVariant(&outer), mgNoErr);
    ZbVariant* nested = nullptr;
    // nested points into outer and is not a copy, so it must not be freed separately.
    ASSERT_EQ(ZbVariantGetDataPtrAsZbVariant(outer, &nested), mgNoErr);
    ASSERT_NE(nested, nullptr);
    // Starts at 5 so that the 0 shows a stored UInt32 was read.
    uint32_t zero = 5;
    EXPECT_EQ(ZbVariantGetContents(nested, &zero, nullptr), mgNoErr);
    EXPECT_EQ(zero, 0u);

    ZbVariant* source = nullptr;
    int32_t const value = -7;
    ASSERT_EQ(ZbVariantSetContents(&source, const_cast<int32_t*>(&value), &i32), mgNoErr);
    ASSERT_EQ(ZbVariantSetVariant(&outer, source), mgNoErr);
    // The earlier nested pointer belonged to the contents just replaced, so it has to be fetched
    // again.
    ASSERT_EQ(ZbVariantGetDataPtrAsZbVariant(outer, &nested), mgNoErr);
    // The store copied source, so source and outer are released separately.
    EXPECT_NE(nested, source);
    int32_t out = 0;
    EXPECT_EQ(ZbVariantGetContents(nested, &out, &i32), mgNoErr);
    EXPECT_EQ(out, -7);

    ZbVariant* empty = nullptr;
    // This setter takes an address yet creates nothing on demand, so a null variant is refused.
    EXPECT_EQ(ZbVariantSetVariant(&empty, source), mgArgErr);
    EXPECT_EQ(ZbVariantSetVariant(&outer, nullptr), mgArgErr);
    // source holds an Int32, not a variant; the call fails and clears nested instead of leaving
    // the old pointer.
    EXPECT_EQ(ZbVariantGetDataPtrAsZbVariant(source, &nested), mgArgErr);
    EXPECT_EQ(nested, nullptr);
    ZbVariantSetToEmpty(&source);
    ZbVariantSetToEmpty(&outer);
}

}  // namespace ZB_FILE_LOCAL
