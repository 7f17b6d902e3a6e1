// The void descriptor: no datum, conversion only into void.
#include <gtest/gtest.h>

#include "support/CapturedReports.h"
#include "typedesc/scalar/TDOther.h"
#include "typedesc/support/NumericTestSupport.h"
#include "typedesc/support/ScalarTestSupport.h"

namespace ZB_FILE_LOCAL {

using namespace flat;

// Confirms that a void descriptor moves no data, whatever it is asked to do. One destination
// buffer filled with 0xAA serves the conversions and the plain copy, so a stray write to its first
// byte would show in the checks after them. Converting to void succeeds even under another name,
// while other destinations give mgArgErr and one warning.
TEST(TDVoidImpTest, ConversionsAndData) {
    TDRVoid const v;
    uint8_t src[4] = {1, 2, 3, 4};
    uint8_t dst[4] = {0xAA, 0xAA, 0xAA, 0xAA};
    struct Case {
        char const* what;
        TDR dst;
        MgErr result;
    } const cases[] = {
        {"void", TDRVoid(U("other")), mgNoErr},
        {"Boolean", TDRBoolean(), mgArgErr},
        {"Int32", TDRInt32(), mgArgErr},
    };
    for (Case const& c : cases) {
        CapturedReports reports;
        EXPECT_EQ(v.CopyDataConvert(c.dst, src, dst, 0), c.result) << c.what;
        EXPECT_EQ(dst[0], 0xAA) << c.what;
        if (c.result == mgNoErr) {
            EXPECT_EQ(reports.count(), 0u);
            continue;
        }
        ASSERT_EQ(reports.count(), 1u);
        EXPECT_EQ(reports.last().text, "CopyDataConvert:  cannot convert void type to non void type");
        EXPECT_EQ(reports.last().level, kDWarn);
    }
    EXPECT_EQ(v.CopyData(src, dst, nullptr, 0), mgNoErr);
    EXPECT_EQ(dst[0], 0xAA);
    EXPECT_EQ(v.DataSizeCore(0), 0);
    EXPECT_EQ(v.GetTDImpPtr()->DefinedType(0), 0);
    // Void asks for no padding, so even an odd offset such as 3 comes back unchanged.
    for (int32_t offset : {0, 1, 3, 7})
        EXPECT_EQ(v.AlignDatumCore(offset, 0), offset);
    // Four values are requested with two bytes available, and still nothing is consumed, because
    // each value is zero bytes long.
    EXPECT_EQ(ReadAtVersion(v, {1, 2}, 0, 4, dst).consumed, 0);
    // A name does not affect the comparison; a different kind gives 256.
    EXPECT_EQ(v.GetTDImpPtr()->CmpTD(TDRVoid(U("n")).GetTDImpPtr().get(), 0), 0);
    EXPECT_EQ(v.GetTDImpPtr()->CmpTD(TDRBoolean().GetTDImpPtr().get(), 0), 256);
    // The flat form is the bare header.
    EXPECT_EQ(FlatOf(v), Desc(0x00));
}

}  // namespace ZB_FILE_LOCAL
