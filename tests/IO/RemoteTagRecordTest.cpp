// The remote tag record: the request a host sends read into the reply's six
// words, and the reply's tail with the tag list only while the host does not
// hold the current one.
#include "IO/RemoteTagRecord.h"

#include <gtest/gtest.h>

#include <vector>

#include "IO/IOTestSupport.h"
#include "IO/tags/TagListTransfer.h"

namespace ZB_FILE_LOCAL {

uint32_t BE32(uint8_t const* p) {
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8 |
           p[3];
}

class RemoteTagRecordTest : public IONameTest {
protected:
    void SetUp() override {
        IONameTest::SetUp();
        m_request.kind = 2;
        m_request.displayFilter = 0x9;
        m_request.flag = 1;
    }
    // The reply's tail for the record: count, record and list sizes.
    std::vector<uint8_t> Build() {
        uintptr_t words[kRemoteTagRecordWords] = {};
        TagRecordToWords(m_request, words);
        std::vector<uint8_t> tail;
        EXPECT_EQ(WriteRemoteTagReply(words, reinterpret_cast<unsigned char const*>(""), 0, &tail), mgNoErr);
        return tail;
    }
    CompatibilityTagInfo m_request;
};

TEST_F(RemoteTagRecordTest, TheRequestOfTheTailBecomesTheSixWords) {
    std::vector<int32_t> indices;
    int32_t size = 0;
    FlattenCompatibilityTagInfo(m_request, nullptr, &size, &indices);
    std::vector<uint8_t> tail(static_cast<size_t>(size));
    FlattenCompatibilityTagInfo(m_request, tail.data(), &size, &indices);
    uintptr_t words[kRemoteTagRecordWords] = {};
    ASSERT_EQ(ReadRemoteTagRecord(tail.data(), size, words), mgNoErr);
    uintptr_t const expected[kRemoteTagRecordWords] = {2, 0xFFFFFFFFu, 0x9, 0xFFFFFFFFu, 0xFFFFFFFFu, 1};
    for (int i = 0; i < kRemoteTagRecordWords; ++i)
        EXPECT_EQ(words[i], expected[i]) << i;
    CompatibilityTagInfo const back = TagRecordFromWords(words);
    EXPECT_TRUE(SameTagFilter(back, m_request));
    EXPECT_EQ(back.flag, 1);
    // A tail shorter than its request is refused and the words stay.
    uintptr_t untouched[kRemoteTagRecordWords] = {};
    EXPECT_EQ(ReadRemoteTagRecord(tail.data(), size - 1, untouched), mgArgErr);
    EXPECT_EQ(ReadRemoteTagRecord(nullptr, 0, untouched), mgArgErr);
    EXPECT_EQ(untouched[0], 0u);
}

TEST_F(RemoteTagRecordTest, TheListTravelsOnlyWhileTheHostLacksIt) {
    std::vector<uint8_t> const first = Build();
    ASSERT_GE(first.size(), 4u + kFlatTagInfoHeader);
    EXPECT_EQ(BE32(first.data()), 1u);
    // The record: flag, device, displayFilter, subTypeClass, kind, typeClass, n.
    uint8_t const* const record = first.data() + 4;
    EXPECT_EQ(BE32(record), 1u);
    EXPECT_EQ(BE32(record + 8), 0x9u);
    EXPECT_EQ(BE32(record + 16), 2u);
    EXPECT_EQ(BE32(record + 24), 0u);
    // Then the list, its header's kind among the words after the strings.
    uint8_t const* const list = record + kFlatTagInfoHeader;
    ASSERT_GT(first.size(), 4u + kFlatTagInfoHeader + 4u);
    EXPECT_EQ(BE32(list), 0u);
    EXPECT_EQ(BE32(list + 8), 2u);
    std::vector<uint8_t> const second = Build();
    ASSERT_EQ(second.size(), 4u + kFlatTagInfoHeader);
    EXPECT_EQ(BE32(second.data()), 0u);
    MarkIPForUpdateAllLists(reinterpret_cast<unsigned char const*>(""), 0);
    EXPECT_EQ(Build(), first);
}

}  // namespace ZB_FILE_LOCAL
