// The tag string table: interning ignores case, cuts long strings to one
// slot, and bad indices read as nothing.
#include "IO/tags/TagStrings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "IO/IOTestSupport.h"

namespace {

using TagStringsTest = IONameTest;

TEST_F(TagStringsTest, InterningIgnoresCaseAndKeepsTheStoredText) {
    EXPECT_EQ(InternTagString(nullptr), -1);
    EXPECT_EQ(InternTagString(""), -1);
    int32_t const dev = InternTagString("Dev1");
    int32_t const other = InternTagString("Dev2");
    EXPECT_NE(dev, other);
    EXPECT_EQ(InternTagString("DEV1"), dev);
    char const* text = nullptr;
    EXPECT_EQ(GetTagString(dev, &text), mgNoErr);
    EXPECT_STREQ(text, "Dev1");
    EXPECT_EQ(GetTagString(-1, &text), mgNoErr);
    EXPECT_EQ(text, nullptr);
    EXPECT_EQ(GetTagString(TagStringCount(), &text), mgNoErr);
    EXPECT_EQ(text, nullptr);
    char slot[kTagStringSlot];
    std::memset(slot, 'x', sizeof slot);
    EXPECT_EQ(CopyTagString(99, slot), mgNoErr);
    EXPECT_EQ(slot[0], 0);
}

TEST_F(TagStringsTest, ALongStringIsCutToOneSlotAndTheTableGrows) {
    std::string const longText(300, 'a');
    int32_t const index = InternTagString(longText.c_str());
    ASSERT_GE(index, 0);
    char const* text = nullptr;
    GetTagString(index, &text);
    EXPECT_EQ(std::strlen(text), 255u);
    EXPECT_EQ(InternTagString(std::string(255, 'A').c_str()), index);
    // Past the first 20 slots every string keeps its index.
    for (int i = 0; i < 45; ++i)
        EXPECT_EQ(InternTagString(("s" + std::to_string(i)).c_str()), index + 1 + i);
    EXPECT_EQ(InternTagString("S3"), index + 4);
    GetTagString(index + 1, &text);
    EXPECT_STREQ(text, "s0");
}

}  // namespace
