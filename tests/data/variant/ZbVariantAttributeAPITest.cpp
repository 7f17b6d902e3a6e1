// The variant's exported attribute functions: create on demand, the found
// and replaced flags, deleting down to an empty variant, null arguments.
#include <gtest/gtest.h>

#include "data/support/DataServicesScope.h"
#include "data/support/DataTestSupport.h"
#include "data/variant/ZbVariantAttributeAPI.h"
#include "data/variant/ZbVariantContentsAPI.h"
#include "manager/report/NativeBytes.h"
#include "typedesc/core/dstm/DSTM.h"
#include "typedesc/numeric/TDIntegerHandles.h"

namespace ZB_FILE_LOCAL {

// Runs the exported attribute calls on variants in a fixture that lends them a one-entry type map
// and three names. Each test starts from a null variant pointer: the first successful set creates
// the variant, and later calls read, replace or remove through that same pointer. A value travels
// as the map's Int32 at index 0, as a whole variant when the map is null, or directly through the
// Pascal-named calls. What a call hands out belongs to the test, which has to free it.
class ZbVariantAttributeAPITest : public ::testing::Test {
protected:
    void SetUp() override {
        // This is the map's sole entry, so index 0 is valid and the 1 and 5 passed further down
        // lie outside it.
        ASSERT_EQ(map.AppendEntry(DSTMEntry(TDRInt32(), 0)), mgNoErr);
        name = reinterpret_cast<LStr**>(NewText("gain"));
        other = reinterpret_cast<LStr**>(NewText("other"));
        empty = reinterpret_cast<LStr**>(NewText(""));
    }
    // The names are lent to the calls and disposed here once. TearDown runs before the members are
    // destroyed, so m_services still exists at this point.
    void TearDown() override {
        for (LStr** h : {name, other, empty})
            DSDisposeHandle(reinterpret_cast<UHandle>(h));
    }

    // Declared first, so it is constructed before the map and destroyed after it.
    DataServicesScope m_services;
    DSTM map;
    LStr** name = nullptr;
    LStr** other = nullptr;
    LStr** empty = nullptr;
};

TEST_F(ZbVariantAttributeAPITest, SetGetAndReplaceThroughTheMap) {
    ZbVariant* v = nullptr;
    int32_t value = 7;
    // 9 is neither outcome, so the 0 checked below must have been written by the call.
    unsigned char flag = 9;
    ASSERT_EQ(ZbVariantSetAttribute(&v, name, &value, &map, 0, &flag), mgNoErr);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(flag, 0);
    // The name now exists, so the second store overwrites: the flag goes from 0 to 1 and the read
    // gives 8, not 7.
    value = 8;
    EXPECT_EQ(ZbVariantSetAttribute(&v, name, &value, &map, 0, &flag), mgNoErr);
    EXPECT_EQ(flag, 1);

    int32_t out = 0;
    EXPECT_EQ(ZbVariantGetAttribute(&v, name, &out, &map, 0, &flag), mgNoErr);
    EXPECT_EQ(out, 8);
    EXPECT_EQ(flag, 1);
    // With neither data nor map the get only tests for existence and answers through the flag and
    // the return code.
    EXPECT_EQ(ZbVariantGetAttribute(&v, name, nullptr, nullptr, 0, &flag), mgNoErr);
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(ZbVariantGetAttribute(&v, other, nullptr, nullptr, 0, &flag), kVariantAttrMissingErr);
    EXPECT_EQ(flag, 0);
    // The attribute exists, so the error comes from index 5 in a one-entry map.
    EXPECT_EQ(ZbVariantGetAttribute(&v, name, &out, &map, 5, &flag), mgArgErr);
    ZbVariantDestroy(v);
}

TEST_F(ZbVariantAttributeAPITest, NullMapStoresAVariantValue) {
    ZbVariant* v = nullptr;
    ZbVariant* value = nullptr;
    uint32_t number = 3;
    TDRUInt32 const u32;
    ASSERT_EQ(ZbVariantSetContents(&value, &number, &u32), mgNoErr);
    // Without a map the data pointer is the address of a variant pointer, for the set here and the
    // get below.
    ASSERT_EQ(ZbVariantSetAttribute(&v, name, &value, nullptr, 0, nullptr), mgNoErr);
    ZbVariant* read = nullptr;
    ASSERT_EQ(ZbVariantGetAttribute(&v, name, &read, nullptr, 0, nullptr), mgNoErr);
    ASSERT_NE(read, nullptr);
    // The get returns a copy that the caller owns, which is why v, value and read are each
    // destroyed.
    ASSERT_NE(read, value);
    uint32_t out = 0;
    EXPECT_EQ(ZbVariantGetContents(read, &out, nullptr), mgNoErr);
    EXPECT_EQ(out, 3u);
    for (ZbVariant* p : {v, value, read})
        ZbVariantDestroy(p);
}

TEST_F(ZbVariantAttributeAPITest, DestroyingTheLastAttributeFreesAnEmptyVariant) {
    ZbVariant* v = nullptr;
    int32_t value = 1;
    ASSERT_EQ(ZbVariantSetAttribute(&v, name, &value, &map, 0, nullptr), mgNoErr);
    ASSERT_EQ(ZbVariantSetAttribute(&v, other, &value, &map, 0, nullptr), mgNoErr);
    unsigned char done = 9;
    EXPECT_EQ(ZbVariantAttributeDestroy(&v, name, &done), mgNoErr);
    EXPECT_EQ(done, 1);
    ASSERT_NE(v, nullptr);
    // The name went with the previous call, so this one finds nothing and turns done from 1 to 0.
    EXPECT_EQ(ZbVariantAttributeDestroy(&v, name, &done), kVariantAttrMissingErr);
    EXPECT_EQ(done, 0);
    // The empty name removes the remaining attribute although that one is called "other". The
    // variant then has neither contents nor attributes, so it is freed and v becomes null.
    EXPECT_EQ(ZbVariantAttributeDestroy(&v, empty, &done), mgNoErr);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(v, nullptr);

    // A variant with contents survives losing its attributes.
    TDRInt32 const i32;
    // v is null again, so this store creates a second variant, this time with contents of its own.
    ASSERT_EQ(ZbVariantSetContents(&v, &value, &i32), mgNoErr);
    ASSERT_EQ(ZbVariantSetAttribute(&v, name, &value, &map, 0, nullptr), mgNoErr);
    EXPECT_EQ(ZbVariantAttributeDestroy(&v, nullptr, nullptr), mgNoErr);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(ZbVariantIsEmpty(v), 0);
    ZbVariantDestroy(v);
}

TEST_F(ZbVariantAttributeAPITest, AllAttributesLeaveEmptyValuesNullAndANullVariantEmpties) {
    ZbVariant* v = nullptr;
    int32_t number = 5;
    ZbVariant* blank = nullptr;
    // Allocated but without contents, to be stored below as an attribute whose value is empty.
    ASSERT_EQ(ZbVariantAllocateIfNeeded(&blank), mgNoErr);
    ASSERT_EQ(ZbVariantSetAttribute(&v, name, &number, &map, 0, nullptr), mgNoErr);
    ASSERT_EQ(ZbVariantSetAttribute(&v, other, &blank, nullptr, 0, nullptr), mgNoErr);

    ZbVariantAttrNameArrRec** names = nullptr;
    ZbVariantAttrValueArrRec** values = nullptr;
    ASSERT_EQ(ZbVariantGetAllAttributes(v, &names, &values), mgNoErr);
    ASSERT_NE(names, nullptr);
    ASSERT_NE(values, nullptr);
    // The block opens with its element count as an int32, here 2 for the two attributes.
    EXPECT_EQ(zb::LoadNative<int32_t>(*reinterpret_cast<UHandle>(names)), 2);
    auto** const slots = reinterpret_cast<ZbVariant**>(values);
    ZbVariant* const first = *ZbVariant::AttributeValueSlot(slots, 0);
    ASSERT_NE(first, nullptr);
    int32_t out = 0;
    EXPECT_EQ(ZbVariantGetContents(first, &out, nullptr), mgNoErr);
    EXPECT_EQ(out, 5);
    // An empty value arrives as a null slot, not as an allocated empty variant, so slots need a
    // null check before use.
    EXPECT_EQ(*ZbVariant::AttributeValueSlot(slots, 1), nullptr);

    // Both outputs go in holding the arrays of the first call and must come back null, not keep
    // the old attributes.
    EXPECT_EQ(ZbVariantGetAllAttributes(nullptr, &names, &values), mgNoErr);
    EXPECT_EQ(names, nullptr);
    EXPECT_EQ(values, nullptr);
    for (ZbVariant* p : {v, blank})
        ZbVariantDestroy(p);
}

TEST_F(ZbVariantAttributeAPITest, PascalNamedStringAndUInt32Attributes) {
    // The first byte is the length, 4 for "gain". The hex escape ends there because g is not a hex
    // digit.
    unsigned char const key[] = "\x04gain";
    ZbVariant* v = nullptr;
    ASSERT_EQ(ZbVariantPStrSetUI32Attr(&v, key, 12u), mgNoErr);
    uint32_t number = 0;
    EXPECT_EQ(ZbVariantPStrGetUI32Attr(&v, key, &number), mgNoErr);
    EXPECT_EQ(number, 12u);
    LStr** text = nullptr;
    EXPECT_EQ(ZbVariantPStrGetStringAttr(&v, key, &text), kVariantTypeMismatchErr);

    // Same key as the LStr name, so the typed readers see one attribute.
    ASSERT_EQ(ZbVariantPStrSetStringAttr(&v, key, other), mgNoErr);
    ASSERT_EQ(ZbVariantPStrGetStringAttr(&v, key, &text), mgNoErr);
    ASSERT_NE(text, nullptr);
    // A handle of its own shows the text was copied. It is disposed below, while TearDown disposes
    // other; a shared handle would be freed twice.
    ASSERT_NE(text, other);
    EXPECT_EQ(zb::LoadNative<int32_t>(*reinterpret_cast<UHandle>(text)), 5);
    EXPECT_EQ(ZbVariantGetAttribute(&v, name, nullptr, nullptr, 0, nullptr), mgNoErr);

    ZbVariant* none = nullptr;
    // Unlike a set, a get creates no variant: none is still null afterwards.
    EXPECT_EQ(ZbVariantPStrGetUI32Attr(&none, key, &number), kVariantAttrMissingErr);
    EXPECT_EQ(none, nullptr);
    DSDisposeHandle(reinterpret_cast<UHandle>(text));
    ZbVariantDestroy(v);
}

TEST_F(ZbVariantAttributeAPITest, NullArgumentsGiveTheirCodes) {
    ZbVariant* none = nullptr;
    int32_t value = 1;
    unsigned char flag = 9;
    unsigned char const key[] = "\x01k";
    struct Case {
        char const* what;
        MgErr got;
        MgErr want;
    };
    // The calls run while this array is initialised, in the order listed, and share flag and none.
    // The loop merely compares the stored codes.
    Case const cases[] = {
        {"set, null handle", ZbVariantSetAttribute(nullptr, name, &value, &map, 0, &flag), mgArgErr},
        {"set, null name", ZbVariantSetAttribute(&none, nullptr, &value, &map, 0, &flag), mgArgErr},
        {"set, null data", ZbVariantSetAttribute(&none, name, nullptr, &map, 0, &flag), mgArgErr},
        {"set, index outside", ZbVariantSetAttribute(&none, name, &value, &map, 1, &flag), mgArgErr},
        {"set, empty name", ZbVariantSetAttribute(&none, empty, &value, &map, 0, &flag), mgArgErr},
        {"get, null handle", ZbVariantGetAttribute(nullptr, name, &value, &map, 0, &flag), mgArgErr},
        {"get, null variant", ZbVariantGetAttribute(&none, name, &value, &map, 0, &flag), kVariantAttrMissingErr},
        {"destroy, null handle", ZbVariantAttributeDestroy(nullptr, name, &flag), mgArgErr},
        {"destroy, null variant", ZbVariantAttributeDestroy(&none, name, &flag), kVariantAttrMissingErr},
        {"pascal set, null handle", ZbVariantPStrSetUI32Attr(nullptr, key, 1u), mgArgErr},
        {"pascal set, null name", ZbVariantPStrSetUI32Attr(&none, nullptr, 1u), mgArgErr},
        {"pascal get, null out", ZbVariantPStrGetUI32Attr(&none, key, nullptr), mgArgErr},
        {"pascal get, null string out", ZbVariantPStrGetStringAttr(&none, key, nullptr), mgArgErr},
    };
    for (Case const& c : cases)
        EXPECT_EQ(c.got, c.want) << c.what;
    EXPECT_EQ(flag, 0);
    EXPECT_EQ(none, nullptr);
}

}  // namespace ZB_FILE_LOCAL
