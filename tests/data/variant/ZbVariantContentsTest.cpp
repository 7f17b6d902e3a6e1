// A datum of a given type stored in a variant and read back: copies that the
// variant owns, conversions, mismatches, the swap and the attributes.
#include <gtest/gtest.h>


#include "data/support/DataServicesScope.h"
#include "data/variant/ZbVariant.h"
#include "data/variant/ZbVariantContentsAPI.h"
#include "support/CapturedReports.h"
#include "support/LStrTestSupport.h"
#include "typedesc/numeric/TDFloatingHandles.h"
#include "typedesc/numeric/TDIntegerHandles.h"
#include "typedesc/scalar/TDScalarHandles.h"
#include "typedesc/string/TDStringHandles.h"

namespace ZB_FILE_LOCAL {

// Takes the handle by reference so the caller's variable is null afterwards and can be passed to a
// later read or disposed again. A null handle must be accepted too, because the table loop below
// calls this with one.
void Dispose(LStrHandle& h) {
    LStrDisposer()(h);
    h = nullptr;
}

class ZbVariantContentsTest : public ::testing::Test {
protected:
    // Declared before the type handles, so it is constructed first and destroyed last; the handles
    // live wholly inside its lifetime.
    DataServicesScope m_services;
    TDRInt32 const i32;
    TDRFloat64 const f64;
    TDRString const text{nullptr, kTDUnboundedSize};
};

TEST_F(ZbVariantContentsTest, NumbersComeBackCopiedOrConvertedAndOtherTypesAreRefused) {
    struct Case {
        char const* what;
        TDR stored;
        double in;
        TDR read;
        MgErr err;
        double out;
    };
    // 2.5 is an exact tie between 2 and 3, so the expected 2 rules out rounding halves up.
    Case const cases[] = {
        {"int32 as int32", i32, 42, i32, mgNoErr, 42},
        {"int32 as double", i32, -7, f64, mgNoErr, -7},
        {"double as int32 rounds", f64, 2.5, i32, mgNoErr, 2},
        {"int32 as string", i32, 5, text, kVariantTypeMismatchErr, 0},
    };
    for (Case const& c : cases) {
        int32_t i = static_cast<int32_t>(c.in);
        double d = c.in;
        // Both i and d are filled from c.in, and the stored type picks which one is passed, since
        // the variant reads raw memory of that type's width.
        void const* in = c.stored == TDR(i32) ? static_cast<void const*>(&i) : &d;
        ZbVariant v;
        ASSERT_EQ(v.SetContents(in, c.stored, 0, 0, 0), mgNoErr) << c.what;
        EXPECT_EQ(v.GetType(), c.stored) << c.what;
        int32_t outI = 0;
        double outD = 0;
        LStrHandle outS = nullptr;
        // A string is read into the address of its handle, a number into the number itself.
        void* out = c.read == TDR(i32) ? static_cast<void*>(&outI) : c.read == TDR(f64) ? static_cast<void*>(&outD) : &outS;
        EXPECT_EQ(v.GetContents(out, c.read, 0, 0), c.err) << c.what;
        // A refused read has no result to compare, so the 0 in the string row is not checked.
        if (!c.err) {
            EXPECT_EQ(c.read == TDR(i32) ? outI : outD, c.out) << c.what;
        }
        Dispose(outS);
    }
}

TEST_F(ZbVariantContentsTest, AStringIsTheVariantsOwnCopyAndCopiesOfTheVariantAreIndependent) {
    // release() gives up the holder's ownership, so the test has to dispose of the handle itself.
    LStrHandle s = HeldLStr("hello").release();
    ZbVariant v;
    ASSERT_EQ(v.SetContents(&s, text, 0, 0, 0), mgNoErr);
    // Disposed before the variant is copied or read: had the variant kept the caller's handle, the
    // text would be gone by then.
    Dispose(s);
    ZbVariant* copy = nullptr;
    ASSERT_EQ(ZbVariantCopy(&v, &copy), mgNoErr);
    LStrHandle other = HeldLStr("other").release();
    // Replaces the text in v after the copy was made; a copy sharing the handle would now read
    // "other" instead of "hello".
    ASSERT_EQ(v.SetContents(&other, text, 0, 0, 0), mgNoErr);
    Dispose(other);
    LStrHandle out = nullptr;
    ASSERT_EQ(copy->GetContents(&out, text, 0, 0), mgNoErr);
    EXPECT_EQ(LStrText(out), "hello");
    // out still holds the "hello" handle from the first read. The second read works on that same
    // variable, so one Dispose at the end is enough.
    ASSERT_EQ(v.GetContents(&out, text, 0, 0), mgNoErr);
    EXPECT_EQ(LStrText(out), "other");
    Dispose(out);
    ZbVariantDestroy(copy);
}

TEST_F(ZbVariantContentsTest, SwappingHandsTheDatumOverAndLeavesTheDefault) {
    LStrHandle s = HeldLStr("moved").release();
    LStrHandle const original = s;
    ZbVariant v;
    // The last argument, 1, asks for a swap: the variant takes the handle itself and s receives
    // the default string, a null handle, which needs no disposal.
    ASSERT_EQ(v.SetContents(&s, text, 0, 0, 1), mgNoErr);
    EXPECT_EQ(s, nullptr);
    LStrHandle out = nullptr;
    ASSERT_EQ(v.GetContents(&out, text, 0, 1), mgNoErr);
    // Comparing addresses rather than text shows that the same handle went in and came out, with
    // no copy either way.
    EXPECT_EQ(out, original);
    Dispose(out);
}

TEST_F(ZbVariantContentsTest, EdgesOfStoringAndReading) {
    ZbVariant v;
    // Starts away from 0 so that reading back the stored default visibly changes it.
    int32_t i = 9;
    {
        CapturedReports reports;
        EXPECT_EQ(v.SetContents(&i, TDR(), 0, 0, 0), mgArgErr);
        EXPECT_TRUE(reports.contains("ZbVariant::SetContents - no td"));
        EXPECT_EQ(v.GetContents(&i, TDR(), 0, 0), mgArgErr);
        EXPECT_TRUE(reports.contains("ZbVariant::GetContents - no td"));
    }
    // Nothing stored yet.
    EXPECT_EQ(v.GetContents(&i, i32, 0, 0), kVariantTypeMismatchErr);
    // Null data stores the default value.
    ASSERT_EQ(v.SetContents(nullptr, i32, 0, 0, 0), mgNoErr);
    ASSERT_EQ(v.GetContents(&i, i32, 0, 0), mgNoErr);
    EXPECT_EQ(i, 0);
    // Void holds no datum.
    ASSERT_EQ(v.SetContents(nullptr, TDRVoid(), 0, 0, 0), mgNoErr);
    EXPECT_EQ(v.GetContents(&i, i32, 0, 0), kVariantTypeMismatchErr);
    // A Boolean and a typed datum replace each other.
    ASSERT_EQ(ZbVariantSetBool(&v, 1), mgNoErr);
    EXPECT_TRUE(v.GetType().IsBool());
    int32_t b = 0;
    ASSERT_EQ(v.GetBool(&b), mgNoErr);
    EXPECT_EQ(b, 1);
    ASSERT_EQ(v.SetContents(&i, i32, 0, 0, 0), mgNoErr);
    // GetBool reports a mismatch with its own code, not the kVariantTypeMismatchErr that
    // GetContents gives.
    EXPECT_EQ(v.GetBool(&b), kFlexTypeMismatch);
    // A null source is the empty variant.
    EXPECT_EQ(v.CopyFrom(nullptr, 0), mgNoErr);
    EXPECT_TRUE(v.IsEmpty());
}

TEST_F(ZbVariantContentsTest, KeepDecidesWhetherTheAttributesStay) {
    for (int32_t keep : {0, 1}) {
        // Allocated with new because ZbVariantDestroy, at the end of the pass, takes the variant
        // over.
        auto* v = new ZbVariant;
        int32_t i = 3;
        ASSERT_EQ(v->SetAttribute(ZBSubString("a"), &i, i32, nullptr, 0), mgNoErr);
        i = 1;
        // The third argument is the keep flag. With 0 the attribute "a" goes with the old
        // contents, with 1 it survives the new ones.
        ASSERT_EQ(v->SetContents(&i, i32, keep, 0, 0), mgNoErr);
        EXPECT_EQ(v->HasAttribute(ZBSubString("a")), keep == 1) << keep;
        ZbVariant* copy = nullptr;
        ASSERT_EQ(ZbVariantCopy(v, &copy), mgNoErr);
        // The copy must carry the same number of attributes: none when keep is 0, one when keep is
        // 1.
        EXPECT_EQ(copy->AttributeCount(), v->AttributeCount());
        ZbVariantDestroy(copy);
        ZbVariantDestroy(v);
    }
}

}  // namespace ZB_FILE_LOCAL
