/*
 * Exercises the osdep helpers: integers to and from text, string comparison, path text, and
 * allocation. Text that can't be converted is reported by throwing UnableToConvert.
 */
#include "platform/VRQOsDep.h"

#include <cstdint>

#include <gtest/gtest.h>

#include "platform/VRQExceptions.h"

using ql::vrq::WideString;
namespace osdep = ql::vrq::osdep;

TEST(VRQOsDep, NumberTextConvertsInBothRadixes) {
    struct Case {
        char16_t const* text;
        int radix;
        int64_t value;
    };
    // Hexadecimal text is taken as a 32-bit pattern, so FFFFFFFF reads as -1, while decimal text
    // has to lie within the signed range.
    for (Case const& c : {Case{u"0", 10, 0}, Case{u"-2147483648", 10, INT32_MIN}, Case{u"2147483647", 10, INT32_MAX},
                          Case{u"FFFFFFFF", 16, -1}, Case{u"08208000", 16, 0x08208000}, Case{u"abc", 16, 0xABC}})
        EXPECT_EQ(osdep::StringToInt32(WideString(c.text), c.radix), c.value) << c.radix;
    EXPECT_EQ(osdep::StringToUInt32(WideString(u"4294967295"), 10), 0xFFFFFFFFu);
    EXPECT_EQ(osdep::Int32ToString(-42, 10), WideString(u"-42"));
    // The output has neither a prefix nor leading zeros.
    EXPECT_EQ(osdep::UInt32ToString(0x8208000u, 16), WideString(u"8208000"));
    EXPECT_EQ(osdep::StringToUInt32(osdep::UInt32ToString(0xDEADBEEFu, 16), 16), 0xDEADBEEFu);
}

TEST(VRQOsDep, TextThatDoesNotConvertRaises) {
    // 4294967296 is 2^32, one more than fits; a leading space or plus sign is refused too.
    for (char16_t const* text : {u"12x", u"", u"-", u"4294967296", u" 1", u"+1"})
        EXPECT_THROW(osdep::StringToUInt32(WideString(text), 10), ql::vrq::exception::UnableToConvert);
    for (char16_t const* text : {u"2147483648", u"-2147483649", u"12x", u""})
        EXPECT_THROW(osdep::StringToInt32(WideString(text), 10), ql::vrq::exception::UnableToConvert);
    // Nine hex digits make 2^32, which doesn't fit into 32 bits even as a pattern.
    EXPECT_THROW(osdep::StringToInt32(WideString(u"100000000"), 16), ql::vrq::exception::UnableToConvert);
    // 1 and 2 are valid digits in base 7, so it is the radix itself that is refused.
    EXPECT_THROW(osdep::StringToInt32(WideString(u"12"), 7), ql::vrq::exception::UnableToConvert);
}

TEST(VRQOsDep, ComparisonsAndPathText) {
    EXPECT_EQ(osdep::StringExactCompare(WideString(u"Abc"), WideString(u"Abc")), 0);
    EXPECT_NE(osdep::StringExactCompare(WideString(u"Abc"), WideString(u"abc")), 0);
    EXPECT_EQ(osdep::StringCaseCompare(WideString(u"Abc"), WideString(u"aBC")), 0);
    EXPECT_LT(osdep::StringCaseCompare(WideString(u"ab"), WideString(u"abc")), 0);
    EXPECT_EQ(osdep::path::Join(WideString(u"/c/res"), WideString(u"Framework")), WideString(u"/c/res/Framework"));
    // Join adds a slash only where the first part doesn't already end in one.
    EXPECT_EQ(osdep::path::Join(WideString(u"/c/res/"), WideString(u"x")), WideString(u"/c/res/x"));
    EXPECT_EQ(osdep::path::BaseName(WideString(u"/c/proj/My.zbproj")), WideString(u"My.zbproj"));
    EXPECT_EQ(osdep::path::BaseName(WideString(u"plain")), WideString(u"plain"));
}

TEST(VRQOsDep, AllocatorsHandOutCopies) {
    char16_t* copy = osdep::SystemAllocString(u"text");
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(std::u16string(copy), u"text");
    // The copy belongs to the caller and goes back through SystemFreeString.
    osdep::SystemFreeString(copy);
    EXPECT_EQ(osdep::SystemAllocString(nullptr), nullptr);
    void* block = ql::vrq::DLLMallocNoThrow(0);
    // The C malloc may return null for zero bytes; this one must not, so that null can't be
    // confused with failure.
    EXPECT_NE(block, nullptr);
    ql::vrq::DLLFree(block);
}
