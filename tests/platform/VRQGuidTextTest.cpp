// The 36-character text form of a GUID's 16 bytes.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>

#include "platform/VRQText.h"

namespace ZB_FILE_LOCAL {

using namespace ql::vrq;

// The length is passed on its own, so a text with a zero character inside is seen whole.
bool Parse(std::u16string const& text, uint8_t (&bytes)[16]) {
    return GuidFromText(text.data(), text.size(), bytes);
}

TEST(VRQGuidTextTest, FormatsBytesInOrderWithHyphens) {
    uint8_t const bytes[16] = {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF,
                               0xFE, 0xDC, 0xBA, 0x98, 0x76, 0x54, 0x32, 0x10};
    // Bytes are printed in array order, two lower-case digits apiece: 0x01, 0x23, 0x45, 0x67 give
    // 01234567. No field is byte-swapped and there are no braces, unlike in Guid::toString.
    EXPECT_EQ(GuidToText(bytes).units(), u"01234567-89ab-cdef-fedc-ba9876543210");
    uint8_t const zero[16] = {};
    EXPECT_EQ(GuidToText(zero).units(), u"00000000-0000-0000-0000-000000000000");
}

TEST(VRQGuidTextTest, RandomBytesRoundTrip) {
    // The fixed seed gives the same 500 byte sets on each run, so a failure can be repeated.
    std::mt19937 rng(90);
    for (int n = 0; n < 500; ++n) {
        uint8_t bytes[16];
        for (uint8_t& b : bytes)
            b = uint8_t(rng());
        WideString const text = GuidToText(bytes);
        ASSERT_EQ(text.size(), kGuidTextLength);
        uint8_t back[16] = {};
        ASSERT_TRUE(GuidFromText(text.c_str(), text.size(), back));
        EXPECT_EQ(std::u16string(back, back + 16), std::u16string(bytes, bytes + 16));
    }
}

TEST(VRQGuidTextTest, UpperCaseDigitsParse) {
    uint8_t bytes[16] = {};
    ASSERT_TRUE(Parse(u"0A1B2C3D-4E5F-A0B1-C2D3-E4F5A6B7C8D9", bytes));
    EXPECT_EQ(bytes[0], 0x0A);
    EXPECT_EQ(bytes[15], 0xD9);
    EXPECT_EQ(GuidToText(bytes).units(), u"0a1b2c3d-4e5f-a0b1-c2d3-e4f5a6b7c8d9");
}

TEST(VRQGuidTextTest, MalformedTextsAreRefusedAndLeaveTheBytes) {
    // The last entry states its length of 36, since the embedded zero would otherwise end the
    // string early; it must be refused as a digit. Its literal is split so that the 0 after it
    // doesn't join the octal escape.
    std::u16string const kMalformed[] = {
        u"",
        u"01234567-89ab-cdef-fedc-ba987654321",     // one digit short
        u"01234567-89ab-cdef-fedc-ba98765432100",   // one digit over
        u"{01234567-89ab-cdef-fedc-ba9876543210}",  // braces
        u"0123456789ab-cdef-fedc-ba9876543210--",   // hyphens misplaced
        u"01234567-89ab-cdef-fedc_ba9876543210",    // wrong separator
        u"01234567-89ab-cdeg-fedc-ba9876543210",    // not a hex digit
        u"01234567-89ab-cdef-fedc-ba987654321 ",    // space for a digit
        u"01234567-89ab-cdef-fedc-ba98765432\uFF10\uFF10",  // wide digits
        std::u16string(u"01234567-89ab-cdef-fedc-ba98765432\0" "0", 36),
    };
    for (std::u16string const& text : kMalformed) {
        uint8_t bytes[16];
        // The fill makes a partial write visible: a bad digit near the end must not leave earlier
        // bytes already converted.
        for (uint8_t& b : bytes)
            b = 0x5A;
        EXPECT_FALSE(Parse(text, bytes)) << std::string(text.begin(), text.end());
        for (uint8_t const b : bytes)
            EXPECT_EQ(b, 0x5A);
    }
    uint8_t bytes[16];
    // A null text is refused even when the stated length is right.
    EXPECT_FALSE(GuidFromText(nullptr, kGuidTextLength, bytes));
}

}  // namespace ZB_FILE_LOCAL
