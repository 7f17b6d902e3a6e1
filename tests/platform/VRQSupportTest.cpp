// The project's own support-library layer: text codec, exceptions, bounds
// guards and the flexible-data packet frame.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <stdexcept>
#include <string>

#include "platform/VRQExceptions.h"
#include "platform/VRQFlexData.h"
#include "platform/VRQText.h"

namespace ZB_FILE_LOCAL {

using namespace ql::vrq;

// A random valid UTF-8 text of code points from every encoded length.
std::string RandomUtf8(std::mt19937& rng) {
    // The three-byte range is split around D800 to DFFF: surrogates are not valid code points and
    // would not survive a round trip.
    static char32_t const kRanges[][2] = {{0x20, 0x7E}, {0x80, 0x7FF}, {0x800, 0xD7FF}, {0xE000, 0xFFFF},
                                          {0x10000, 0x10FFFF}};
    std::u16string wide;
    // One draw fixes the length at 0 to 11 code points, so empty texts occur as well.
    for (int i = 0, n = static_cast<int>(rng() % 12); i < n; ++i) {
        auto const& r = kRanges[rng() % 5];
        // The + 1 makes the upper end reachable: the first row gives 0x20 + rng() % 0x5F, which is
        // 0x20 to 0x7E.
        char32_t const cp = r[0] + rng() % (r[1] - r[0] + 1);
        if (cp < 0x10000) {
            wide += static_cast<char16_t>(cp);
        } else {
            // Taking off 0x10000 leaves 20 bits, the upper ten for the first unit and the lower
            // ten for the second. U+1F600 leaves 0xF600, which gives D83D and DE00.
            wide += static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
            wide += static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
        }
    }
    return NarrowUtf16(wide.data(), wide.size());
}

TEST(VRQTextTest, ValidUtf8RoundTrips) {
    std::mt19937 rng(56);
    for (int i = 0; i < 2000; ++i) {
        std::string const text = RandomUtf8(rng);
        WideString const wide(text.c_str(), text.size());
        NarrowString const back(wide);
        EXPECT_EQ(back.units(), text);
        EXPECT_EQ(WidenUtf8(text.data(), text.size()), wide.units());
    }
    EXPECT_EQ(WideString("\xF0\x9F\x98\x80").size(), 2u) << "a surrogate pair";
}

TEST(VRQTextTest, MalformedSequencesGiveReplacement) {
    // Each offending byte gets its own U+FFFD, not the sequence as a whole: E2 82 cut off at the
    // end gives two, and F4 90 80 80 gives four.
    struct Case {
        char const* what;
        std::string bytes;
        std::u16string wide;
    } const cases[] = {
        {"lone continuation", "a\x80z", u"a\uFFFDz"},
        {"truncated at the end", "a\xE2\x82", u"a\uFFFD\uFFFD"},
        {"overlong", "\xC0\xAF", u"\uFFFD\uFFFD"},
        {"encoded surrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"invalid lead", "\xFF", u"\uFFFD"},
    };
    for (Case const& c : cases)
        EXPECT_EQ(WidenUtf8(c.bytes.data(), c.bytes.size()), c.wide) << c.what;
    // In the other direction an unpaired surrogate becomes EF BF BD, the UTF-8 form of U+FFFD.
    char16_t const lone[] = {u'x', 0xD800, u'y'};
    EXPECT_EQ(NarrowUtf16(lone, 3), "x\xEF\xBF\xBDy");
    EXPECT_TRUE(NarrowString(static_cast<char const*>(nullptr)).empty());
    EXPECT_TRUE(WideString(static_cast<char const*>(nullptr)).empty());
}

TEST(VRQExceptionsTest, TextsAndCodes) {
    exception::Exception const base;
    exception::DeserializationError const bad(7, "f");
    exception::BufferOverflow const over;
    zb::ZBErrorException const own(NarrowString("message"), 42);
    EXPECT_STREQ(base.what(), "unspecified exception");
    EXPECT_EQ(base.getErrorCode(), -1);
    EXPECT_STREQ(bad.what(), "Failed to deserialize");
    EXPECT_EQ(bad.getErrorCode(), -1967362028);
    EXPECT_EQ(bad.line(), 7);
    EXPECT_STREQ(over.what(), "Buffer overflowed");
    EXPECT_EQ(over.getErrorCode(), -1967362025);
    EXPECT_STREQ(own.what(), "message");
    EXPECT_EQ(own.getErrorCode(), 42);
    // The library's own exceptions give their error code here, bad_alloc gives 2, and another
    // standard exception gives -1.
    EXPECT_EQ(ExceptionReleaseAssert(bad, __FILE__, __LINE__), -1967362028);
    EXPECT_EQ(ExceptionReleaseAssert(std::bad_alloc(), __FILE__, __LINE__), 2);
    EXPECT_EQ(ExceptionReleaseAssert(std::runtime_error("x"), __FILE__, __LINE__), -1);
}

TEST(VRQExceptionsTest, BoundsGuards) {
    unsigned char buffer[8] = {};
    unsigned char const* const end = buffer + 8;
    // Asking for zero bytes is allowed even at the very end.
    EXPECT_NO_THROW(CheckInputBounds(end, 0, end));
    EXPECT_THROW(CheckInputBounds(end, 1, end), exception::DeserializationError);
    // buffer + 2 plus SIZE_MAX would wrap round to buffer + 1, which lies before end, so a check
    // by adding would pass. The count has to be compared with the 6 bytes left.
    EXPECT_THROW(CheckInputBounds(buffer + 2, SIZE_MAX, end), exception::DeserializationError);
    EXPECT_THROW(CheckInputBounds(buffer + 2, SIZE_MAX - 1, end), exception::DeserializationError);
    EXPECT_NO_THROW(CheckBufferBounds(buffer, 8, end));
    // Eight bytes from the start fill the buffer exactly; one byte further on, 7 are left. The
    // output guard throws BufferOverflow, where the input guard throws DeserializationError.
    EXPECT_THROW(CheckBufferBounds(buffer + 1, 8, end), exception::BufferOverflow);
    EXPECT_THROW(CheckBufferBounds(buffer + 1, SIZE_MAX, end), exception::BufferOverflow);
    // The throw itself is asserted above; this shows that the code also reaches a handler that
    // knows just the base class.
    try {
        CheckInputBounds(end, 1, end);
    } catch (exception::Exception const& e) {
        EXPECT_EQ(e.getErrorCode(), -1967362028);
    }
}

TEST(VRQFlexDataTest, PacketFrame) {
    FlexData flex;
    EXPECT_EQ(flex.getType(), kFlexVoidType);
    EXPECT_EQ(flex.getPacketSize(), 0u);
    // The packet opens with its total size in four bytes and its type in two, both low byte first:
    // 08 00 00 00 is 8, and 02 01 is 0x0102.
    unsigned char const boolean[] = {0x08, 0, 0, 0, 0x02, 0x01, 0xFF, 0x00};
    flex.deserialize(boolean, boolean + 8);
    EXPECT_EQ(flex.getType(), 0x0102);
    EXPECT_EQ(flex.getPacketSize(), 8u);
    // The packet claims 10 bytes where 8 are given.
    unsigned char const wrongTotal[] = {0x0A, 0, 0, 0, 0x02, 0x01, 0xFF, 0x00};
    EXPECT_THROW(flex.deserialize(wrongTotal, wrongTotal + 8), exception::DeserializationError);
    // The total of 10 is right this time, so the refusal has to come from what follows the size.
    unsigned char const badRecord[] = {0x0A, 0, 0, 0, 0x02, 0x40, 0xFF, 0xFF, 0xFF, 0x7F};
    EXPECT_THROW(flex.deserialize(badRecord, badRecord + 10), exception::DeserializationError);
    EXPECT_EQ(flex.getType(), 0x0102) << "a refused packet leaves the value";

    AutoBuffer const bytes(boolean, 8);
    EXPECT_EQ(bytes.size(), 8u);
    EXPECT_EQ(AutoBuffer().size(), 0u);
    TavroURL const url(WideString("tavro://host/x"));
    EXPECT_EQ(NarrowString(url.str()).units(), "tavro://host/x");
}

}  // namespace ZB_FILE_LOCAL
