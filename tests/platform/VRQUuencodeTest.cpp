#include "platform/VRQUuencode.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/VRQExceptions.h"

using ql::vrq::AutoBuffer;
using ql::vrq::NarrowString;

TEST(VRQUuencode, RoundTripsEveryLengthOverAllByteValues) {
    for (std::size_t length = 0; length <= 300; ++length) {
        std::vector<unsigned char> bytes(length);
        for (std::size_t i = 0; i < length; ++i)
            bytes[i] = static_cast<unsigned char>((i * 37 + length) & 0xFF);
        NarrowString const text = ql::vrq::Uuencode(AutoBuffer(bytes.data(), bytes.size()));
        EXPECT_EQ(std::string(text.c_str()).find_first_of("<>&"), std::string::npos) << length;
        AutoBuffer const back = ql::vrq::Uudecode(text);
        ASSERT_EQ(back.size(), length);
        EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), back.data())) << length;
    }
    std::vector<unsigned char> all(256);
    for (int i = 0; i < 256; ++i)
        all[static_cast<std::size_t>(i)] = static_cast<unsigned char>(i);
    AutoBuffer const back = ql::vrq::Uudecode(ql::vrq::Uuencode(AutoBuffer(all.data(), all.size())));
    ASSERT_EQ(back.size(), all.size());
    EXPECT_TRUE(std::equal(all.begin(), all.end(), back.data()));
}

TEST(VRQUuencode, MalformedTextRaisesWithoutOverrun) {
    std::string const good = ql::vrq::Uuencode(AutoBuffer("hello world", 11)).c_str();
    std::vector<std::string> bad = {
        "A",                     // a line length with nothing after it
        good.substr(0, good.size() - 2),  // truncated
        good + good,             // text after a short line
        "E<<<<\n",               // characters outside the alphabet
        "BAAA",                  // no line end
        "\n",                    // zero length line
        "CcMcM\n",               // bits past the last byte set
    };
    for (std::string const& text : bad) {
        // A copy of exactly the text's bytes, so that ASan sees any read past it.
        std::vector<char> exact(text.begin(), text.end());
        EXPECT_THROW(ql::vrq::Uudecode(exact.data(), exact.size()), ql::vrq::exception::UnableToConvert) << text;
    }
}
