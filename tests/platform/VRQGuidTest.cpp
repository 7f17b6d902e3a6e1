/*
 * Covers making, parsing, printing, ordering and converting Guid values, along with the codec
 * between UTF-8 and UTF-16. The printed form is braced and upper case; parsing takes either case
 * and throws BadGuidString for malformed text.
 */
#include "platform/VRQGuid.h"

#include <set>

#include <gtest/gtest.h>

#include "platform/VRQExceptions.h"

using ql::vrq::Guid;
using ql::vrq::WideString;

TEST(VRQGuid, MadeGuidsAreDistinctAndRoundTripThroughText) {
    std::set<Guid> seen;
    for (int i = 0; i < 10000; ++i) {
        Guid const g = Guid::make();
        // The set compares with Guid's own ordering, and insert reports false for an equal
        // element, so a repeated Guid shows up here.
        ASSERT_TRUE(seen.insert(g).second) << "duplicate at " << i;
        if (i < 100) {
            ASSERT_EQ(Guid::fromString(g.toString()), g);
        }
    }
}

TEST(VRQGuid, TextIsBracedUpperCaseAndParsesEitherCase) {
    Guid const g = Guid::Of(0x2ECFCECA, 0x7896, 0x4DC9, 0x8F81, 0xD66B6CF46270);
    EXPECT_EQ(g.toString(), WideString(u"{2ECFCECA-7896-4DC9-8F81-D66B6CF46270}"));
    EXPECT_EQ(Guid::fromString(WideString(u"{2ecfceca-7896-4dc9-8f81-d66b6cf46270}")), g);
    EXPECT_EQ(g.Data1, 0x2ECFCECAu);
    EXPECT_EQ(g.Data2, 0x7896);
    // The last two numbers fill Data4 from the most significant byte down: 0x8F81 starts it with
    // 0x8F, and 0xD66B6CF46270 ends it with 0x70.
    EXPECT_EQ(g.Data4[0], 0x8F);
    EXPECT_EQ(g.Data4[7], 0x70);
}

TEST(VRQGuid, MalformedTextRaisesBadGuidString) {
    // In turn: a digit short, a digit over, letters that are not hex, round brackets, a plus in
    // place of a hyphen, and no text.
    for (char16_t const* text : {u"{2ECFCECA-7896-4DC9-8F81-D66B6CF4627}", u"{2ECFCECA-7896-4DC9-8F81-D66B6CF462700}",
                                 u"{zzzzzzzz-zzzz-zzzz-zzzz-zzzzzzzzzzzz}", u"(2ECFCECA-7896-4DC9-8F81-D66B6CF46270)",
                                 u"{2ECFCECA+7896-4DC9-8F81-D66B6CF46270}", u""}) {
        EXPECT_THROW(Guid::fromString(WideString(text)), ql::vrq::exception::BadGuidString)
            << WideToUtf8(WideString(text)).c_str();
    }
    ql::vrq::exception::BadGuidString const e;
    EXPECT_STREQ(e.what(), "Bad GUID string");
    EXPECT_NE(e.getErrorCode(), 0);
}

TEST(VRQGuid, OrdersFieldByFieldAsUnsignedNumbers) {
    // Every later field is larger in low, and 0x80000000 read as signed would sort below 1, so the
    // order holds only when Data1 is compared first and unsigned.
    Guid const low = Guid::Of(0x00000001, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFFFFFFFFFF);
    Guid const high = Guid::Of(0x80000000, 0x0000, 0x0000, 0x0000, 0x000000000000);
    EXPECT_LT(low, high) << "Data1 decides first, unsigned";
    // Data2 decides with 1 against 2, although Data3 alone would say the opposite.
    EXPECT_LT(Guid::Of(1, 1, 2, 0, 0), Guid::Of(1, 2, 1, 0, 0));
    EXPECT_LT(Guid::Of(1, 1, 1, 0, 0xFE), Guid::Of(1, 1, 1, 0, 0xFF));
    EXPECT_FALSE(Guid() < Guid());
    EXPECT_TRUE(Guid().isNull());
}

TEST(VRQText, CodecRoundTripsEveryWidth) {
    for (char const* text : {"plain ascii", "caf\xC3\xA9", "\xE2\x82\xAC 5", "\xF0\x9F\x98\x80 grin"}) {
        WideString const wide = ql::vrq::Utf8ToWide(ql::vrq::NarrowString(text));
        EXPECT_EQ(ql::vrq::WideToUtf8(wide), ql::vrq::NarrowString(text)) << text;
    }
    // U+1F600 lies above U+FFFF, so its four bytes become two UTF-16 units.
    EXPECT_EQ(ql::vrq::Utf8ToWide(ql::vrq::NarrowString("\xF0\x9F\x98\x80")).units(), std::u16string(u"\U0001F600"));
}

TEST(VRQGuid, ConvertsToAndFromAPlainRecordOfTheSameFields) {
    struct Plain {
        uint32_t Data1;
        uint16_t Data2;
        uint16_t Data3;
        uint8_t Data4[8];
    };
    Guid const g = Guid::Of(0x55B66CBD, 0x2EE0, 0x4017, 0xA920, 0xB3C7C4DB3621);
    Plain const p = g.To<Plain>();
    EXPECT_EQ(p.Data1, 0x55B66CBDu);
    EXPECT_EQ(p.Data4[7], 0x21);
    EXPECT_EQ(Guid::From(p), g);
}
