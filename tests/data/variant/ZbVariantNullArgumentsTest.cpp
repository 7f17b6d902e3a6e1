// Every exported variant function called with null arguments: each gives
// its documented code and nothing crashes.
#include <gtest/gtest.h>

#include <cstdint>

#include "data/flatten/ZbVariantFlatGData.h"
#include "data/support/DataServicesScope.h"
#include "data/variant/VariantArrayPack.h"
#include "data/variant/ZbVariantArrayResize.h"
#include "data/variant/ZbVariantAttributeAPI.h"
#include "data/variant/ZbVariantAttributeAccess.h"
#include "data/variant/ZbVariantContentsAPI.h"
#include "data/variant/ZbVariantGDataAPI.h"
#include "data/variant/ZbVariantStringAPI.h"
#include "data/viflex/VIFlexExports.h"
#include "typedesc/numeric/TDIntegerHandles.h"

namespace ZB_FILE_LOCAL {

// Most calls here get a null variant, but some build types or report errors, so the fixture keeps
// the data services up around them.
class ZbVariantNullArgumentsTest : public ::testing::Test {
protected:
    DataServicesScope m_services;
    // A real type for the helpers that take one by value. With it, their answer is down to the
    // null variant or data pointer and not to a missing type.
    TDRInt32 const i32;
};

TEST_F(ZbVariantNullArgumentsTest, EachFunctionGivesItsCode) {
    // A name, the code received and the code documented. The calls return several kinds of result,
    // such as error codes, truth values and a comparison, which is why both numbers are wide
    // enough to hold any of them.
    struct Case {
        char const* what;
        // Already the result, not a function to call later, so a row costs nothing more than its
        // call. Pointer results are turned into a yes or no first: the null data pointer is
        // compared with nullptr and gives 1.
        int64_t got;
        int64_t want;
    };
    // All the calls happen while this array is being initialized, in the order of the rows, so a
    // crash would come before any comparison. Null is not always an error: reading, destroying or
    // emptying a null variant succeeds, as it counts as empty, while storing into one gives
    // mgArgErr. Sizes matter too: an array conversion with count 0 has nothing to do and succeeds,
    // with count 1 it needs its pointers. A function without a result is called in a comma
    // expression that yields 0.
    Case const cases[] = {
        // Life and identity.
        {"ZbVariantCreate", ZbVariantCreate(nullptr), mgNoErr},
        {"ZbVariantAllocateIfNeeded", ZbVariantAllocateIfNeeded(nullptr), mgArgErr},
        {"ZbVariantDestroy", ZbVariantDestroy(nullptr), mgNoErr},
        {"ZbVariantSetToEmpty", ZbVariantSetToEmpty(nullptr), mgNoErr},
        {"ZbVariantIsEmpty", ZbVariantIsEmpty(nullptr), 1},
        {"ZbVariantGetType is void", ZbVariantGetType(nullptr)->IsVoid(), 1},
        {"ZbVariantGetDataPtr is null", ZbVariantGetDataPtr(nullptr) == nullptr, 1},
        {"ZbVariantCopy", ZbVariantCopy(nullptr, nullptr), mgArgErr},
        {"ZbVariantCompare", ZbVariantCompare(nullptr, nullptr), 0},
        {"ZbVariantGetContentsAsText, size 0", ZbVariantGetContentsAsText(nullptr, nullptr, 0), mgNoErr},
        {"ZbVariantGetContentsAsText, size 8", ZbVariantGetContentsAsText(nullptr, nullptr, 8), mgNotSupported},
        // Contents.
        {"ZbVariantGetContents", ZbVariantGetContents(nullptr, nullptr, nullptr), mgNoErr},
        {"ZbVariantSetContents", ZbVariantSetContents(nullptr, nullptr, nullptr), mgArgErr},
        {"ZbVariantSwapContents", ZbVariantSwapContents(nullptr, nullptr, nullptr), mgArgErr},
        {"ZbVariantSetUI32", ZbVariantSetUI32(nullptr, 1), mgArgErr},
        {"ZbVariantSetDBL", ZbVariantSetDBL(nullptr, 1), mgArgErr},
        {"ZbVariantSetBool", ZbVariantSetBool(nullptr, 1), mgArgErr},
        {"ZbVariantSetIQLStr", ZbVariantSetIQLStr(nullptr, nullptr), mgArgErr},
        {"ZbVariantSetVariant", ZbVariantSetVariant(nullptr, nullptr), mgArgErr},
        {"ZbVariantGetDataPtrAsZbVariant", ZbVariantGetDataPtrAsZbVariant(nullptr, nullptr), mgArgErr},
        {"ZbVariantCreateZbVariantInVariant", ZbVariantCreateZbVariantInVariant(nullptr), mgArgErr},
        // Attributes.
        {"ZbVariantSetAttribute", ZbVariantSetAttribute(nullptr, nullptr, nullptr, nullptr, 0, nullptr), mgArgErr},
        {"ZbVariantGetAttribute", ZbVariantGetAttribute(nullptr, nullptr, nullptr, nullptr, 0, nullptr), mgArgErr},
        {"ZbVariantAttributeDestroy", ZbVariantAttributeDestroy(nullptr, nullptr, nullptr), mgArgErr},
        {"ZbVariantGetAllAttributes", ZbVariantGetAllAttributes(nullptr, nullptr, nullptr), mgNoErr},
        {"ZbVariantSetUI32Attr", ZbVariantSetUI32Attr(nullptr, nullptr, 1u), mgArgErr},
        {"ZbVariantSetDBLAttr", ZbVariantSetDBLAttr(nullptr, nullptr, 1.0), mgArgErr},
        {"ZbVariantPStrSetStringAttr", ZbVariantPStrSetStringAttr(nullptr, nullptr, nullptr), mgArgErr},
        {"ZbVariantPStrSetUI32Attr", ZbVariantPStrSetUI32Attr(nullptr, nullptr, 1u), mgArgErr},
        {"ZbVariantPStrGetStringAttr", ZbVariantPStrGetStringAttr(nullptr, nullptr, nullptr), mgArgErr},
        {"ZbVariantPStrGetUI32Attr", ZbVariantPStrGetUI32Attr(nullptr, nullptr, nullptr), mgArgErr},
        // Data-space conversions.
        {"ConvertGDataToZbVariantExec", ConvertGDataToZbVariantExec(nullptr, nullptr, 0, nullptr), mgArgErr},
        {"SwapGDataWithZbVariant", SwapGDataWithZbVariant(nullptr, nullptr, 0, nullptr), mgArgErr},
        {"ConvertZbVariantToGDataExec", ConvertZbVariantToGDataExec(nullptr, nullptr, nullptr, 0), mgArgErr},
        {"SwapZbVariantWithGData", SwapZbVariantWithGData(nullptr, nullptr, nullptr, 0), mgArgErr},
        {"VariantArrayToGArray, count 0", VariantArrayToGArray(nullptr, 0, nullptr), mgNoErr},
        {"VariantArrayToGArray, count 1", VariantArrayToGArray(nullptr, 1, nullptr), mgArgErr},
        {"SetEventNodeVariantData", SetEventNodeVariantData(), mgNotSupported},
        {"TypeStringToZbVariant", TypeStringToZbVariant(nullptr, nullptr), mgArgErr},
        {"ConvertFlatGDataToZbVariant", ConvertFlatGDataToZbVariant(nullptr, nullptr, nullptr, nullptr), mgArgErr},
        {"ConvertZbVariantToFlatGData", ConvertZbVariantToFlatGData(nullptr, nullptr, nullptr), mgNoErr},
        // VI flex-data exchange.
        {"VRQFlexToZbVar", VRQFlexToZbVar(nullptr, 0, nullptr), mgArgErr},
        {"ZbVarToVRQFlex", ZbVarToVRQFlex(nullptr, nullptr, nullptr), mgArgErr},
        {"FlattenToVIFlexDataDLL does nothing", (FlattenToVIFlexDataDLL(nullptr, nullptr), 0), 0},
        // Helpers.
        {"SetZbVariantData", SetZbVariantData(nullptr, i32, nullptr), mgArgErr},
        {"SwapZbVariantData", SwapZbVariantData(nullptr, i32, nullptr), mgArgErr},
        {"GetZbVariantData", GetZbVariantData(nullptr, nullptr, i32), kVariantTypeMismatchErr},
        {"SetZbVariantAttribute", SetZbVariantAttribute(nullptr, nullptr, nullptr, i32, nullptr), mgArgErr},
        {"GetZbVariantAttribute", GetZbVariantAttribute(nullptr, nullptr, nullptr, i32), mgArgErr},
        {"IQLStrToLStr", IQLStrToLStr(nullptr, nullptr), mgArgErr},
        {"ResizeZbVariantArray", ResizeZbVariantArray(nullptr, 0), mgArgErr},
    };
    // Nothing is called here any more; the loop compares the collected results, and since the
    // check is not fatal, one wrong code does not hide the others. The name is printed because the
    // numbers alone would not tell which function was meant.
    for (Case const& c : cases)
        EXPECT_EQ(c.got, c.want) << c.what;
}

}  // namespace ZB_FILE_LOCAL
