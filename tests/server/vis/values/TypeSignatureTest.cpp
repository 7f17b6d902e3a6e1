// Type signatures: the CRC-32 of the flat descriptor in both forms, checked
// against descriptors flattened by hand; and the Point and Rect swappers.
#include <gtest/gtest.h>

#include <vector>

#include "server/vis/values/TypeSignature.h"
#include "support/ProcessZone.h"
#include "typedesc/TypeDescFamilies.h"
#include "typedesc/core/descriptor/TDFlatForm.h"

namespace ZB_FILE_LOCAL {

// A reflected CRC-32 written out bit by bit, apart from zlib's table.
uint32_t BitwiseCrc(std::vector<uint8_t> const& bytes) {
    uint32_t crc = 0xFFFFFFFFu;
    for (uint8_t b : bytes) {
        crc ^= b;
        for (int i = 0; i < 8; ++i)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

TEST(TypeSignature, IsTheCrcOfTheFlatDescriptorInBothForms) {
    ASSERT_EQ(EnsureProcessZone(), mgNoErr);
    RegisterTypeDescFamilies();
    struct Case {
        char const* name;
        std::vector<uint8_t> flat;
    };
    Case const cases[] = {
        {"int32", {0x00, 0x04, 0x00, 0x03}},
        {"cluster of int32 and double",
         {0x00, 0x0E, 0x00, 0x50, 0x00, 0x02, 0x00, 0x04, 0x00, 0x03, 0x00, 0x04, 0x00, 0x0A}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        TDR const td = TDRFromFlatTD(c.flat.data(), static_cast<uint32_t>(c.flat.size()), 0, 0);
        ASSERT_FALSE(td.IsEmpty());
        for (int32_t oldForm : {0, 1}) {
            uint32_t crc = 0;
            EXPECT_EQ(CalcTypeSignature(td, &crc, oldForm), mgNoErr);
            EXPECT_EQ(crc, BitwiseCrc(c.flat)) << oldForm;
        }
    }
    uint32_t crc = 7;
    EXPECT_EQ(CalcTypeSignature(TDR(), &crc, 0), mgArgErr);
    EXPECT_EQ(crc, 0u);
}

TEST(TypeSignature, SwappersExchangeTheCoordinatesByName) {
    Point p{1, 2};
    SwapPointWords(&p);
    EXPECT_EQ(p.v, 2);
    EXPECT_EQ(p.h, 1);
    Rect r{1, 2, 3, 4};
    SwapRectWords(&r);
    EXPECT_EQ(r.top, 2);
    EXPECT_EQ(r.left, 1);
    EXPECT_EQ(r.bottom, 4);
    EXPECT_EQ(r.right, 3);
}

}  // namespace ZB_FILE_LOCAL
