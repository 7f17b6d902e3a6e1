#include "manager/text/SharedRoutines.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <numeric>
#include <vector>

#include "support/ZoneTest.h"

namespace ZB_FILE_LOCAL {

using HandleVarSetSizeTest = ZoneTest;
using HandleReplaceBytesTest = ZoneTest;

TEST(HolderIsSet, OneWordHolder) {
    int x = 0;
    void* empty = nullptr;
    void* full = &x;
    EXPECT_EQ(HolderIsSet(&empty), 0);
    EXPECT_EQ(HolderIsSet(&full), 1);
    EXPECT_EQ(HolderIsSet(nullptr), 0);
}

TEST(Guid, NewRandom) {
    std::array<uint8_t, 16> a, b;
    a.fill(0xFF);
    b.fill(0xFF);
    GuidNewRandom(a.data());
    GuidNewRandom(b.data());
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(a[i], 0) << i;
        EXPECT_EQ(b[i], 0) << i;
    }
    EXPECT_EQ(GuidIsNull(a.data()), 0);
    EXPECT_NE(std::memcmp(a.data() + 8, b.data() + 8, 8), 0);
    GuidNewRandom(nullptr);
}

TEST(Guid, IsNull) {
    std::array<uint8_t, 16> id{};
    EXPECT_EQ(GuidIsNull(id.data()), 1);
    for (size_t i = 0; i < id.size(); ++i) {
        id.fill(0);
        id[i] = 1;
        EXPECT_EQ(GuidIsNull(id.data()), 0) << i;
    }
}

TEST(Guid, TextFormsAreNotSupported) {
    std::array<uint8_t, 16> id;
    id.fill(0xAB);
    EXPECT_EQ(GuidFromString(nullptr, id.data()), mgArgErr);
    EXPECT_EQ(GuidFromString("{00000000-0000-0000-0000-000000000000}", nullptr), mgNoErr);
    EXPECT_EQ(GuidFromString("{00000000-0000-0000-0000-000000000000}", id.data()), mgNotSupported);
    EXPECT_EQ(id[0], 0xAB);

    char text[40] = "unchanged";
    EXPECT_EQ(GuidToString(id.data(), nullptr), mgNoErr);
    EXPECT_EQ(GuidToString(id.data(), text), mgNotSupported);
    EXPECT_STREQ(text, "");
}

TEST_F(HandleVarSetSizeTest, Cases) {
    DSHandle h = nullptr;
    EXPECT_EQ(HandleVarSetSize(&h, 0), mgNoErr);
    EXPECT_EQ(h, nullptr);

    ASSERT_EQ(HandleVarSetSize(&h, 5), mgNoErr);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(DSGetHandleSize(h), 5);
    std::memcpy(*h, "abcde", 5);

    ASSERT_EQ(HandleVarSetSize(&h, 300), mgNoErr);
    EXPECT_EQ(DSGetHandleSize(h), 300);
    EXPECT_EQ(std::memcmp(*h, "abcde", 5), 0);

    EXPECT_EQ(HandleVarSetSize(&h, 0), mgNoErr);
    EXPECT_EQ(h, nullptr);

    EXPECT_EQ(HandleVarSetSize(nullptr, 4), mgArgErr);
}

TEST_F(HandleVarSetSizeTest, MemoryFull) {
    DSHandle h = nullptr;
    MemInjectAllocFailures(1);
    EXPECT_EQ(HandleVarSetSize(&h, 8), mFullErr);
    EXPECT_EQ(h, nullptr);

    ASSERT_EQ(HandleVarSetSize(&h, 8), mgNoErr);
    MemInjectAllocFailures(1);
    EXPECT_EQ(HandleVarSetSize(&h, 1 << 20), mFullErr);
    MemInjectAllocFailures(0);
    EXPECT_EQ(DSGetHandleSize(h), 8);
    HandleVarSetSize(&h, 0);
}

// A handle of 0, 1, ... n - 1.
struct Block {
    explicit Block(uint32_t n) {
        HandleVarSetSize(&h, n);
        std::iota(*h, *h + n, uint8_t(0));
    }
    ~Block() { HandleVarSetSize(&h, 0); }
    std::vector<uint8_t> Bytes() const { return std::vector<uint8_t>(*h, *h + DSGetHandleSize(h)); }
    DSHandle h = nullptr;
};

TEST_F(HandleReplaceBytesTest, GrowsInPlace) {
    Block b(10);
    uint8_t* cursor = *b.h + 3;
    ASSERT_EQ(HandleReplaceBytes(&b.h, &cursor, 2, 5), mgNoErr);
    ASSERT_EQ(DSGetHandleSize(b.h), 13);
    EXPECT_EQ(cursor, *b.h + 3);
    std::vector<uint8_t> const bytes = b.Bytes();
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 3), (std::vector<uint8_t>{0, 1, 2}));
    EXPECT_EQ(std::vector<uint8_t>(bytes.end() - 5, bytes.end()), (std::vector<uint8_t>{5, 6, 7, 8, 9}));
}

TEST_F(HandleReplaceBytesTest, ShrinksInPlace) {
    Block b(10);
    uint8_t* cursor = *b.h + 3;
    ASSERT_EQ(HandleReplaceBytes(&b.h, &cursor, 5, 2), mgNoErr);
    EXPECT_EQ(b.Bytes(), (std::vector<uint8_t>{0, 1, 2, 3, 4, 8, 9}));
    EXPECT_EQ(cursor, *b.h + 3);
}

TEST_F(HandleReplaceBytesTest, AtTheEnds) {
    {
        Block b(4);
        uint8_t* cursor = *b.h + 4;
        ASSERT_EQ(HandleReplaceBytes(&b.h, &cursor, 0, 2), mgNoErr);
        EXPECT_EQ(DSGetHandleSize(b.h), 6);
        EXPECT_EQ(cursor, *b.h + 4);
    }
    {
        Block b(4);
        uint8_t* cursor = *b.h;
        ASSERT_EQ(HandleReplaceBytes(&b.h, &cursor, 4, 0), mgNoErr);
        EXPECT_EQ(DSGetHandleSize(b.h), 0);
    }
    {
        DSHandle h = nullptr;
        uint8_t* cursor = nullptr;
        ASSERT_EQ(HandleReplaceBytes(&h, &cursor, 0, 3), mgNoErr);
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(DSGetHandleSize(h), 3);
        EXPECT_EQ(cursor, *h);
        HandleVarSetSize(&h, 0);
    }
}

TEST_F(HandleReplaceBytesTest, RefusesRangesOutsideTheHandle) {
    Block b(10);
    std::vector<uint8_t> const before = b.Bytes();
    uint8_t* cursor = *b.h + 8;
    EXPECT_EQ(HandleReplaceBytes(&b.h, &cursor, 3, 1), mgArgErr);
    uint8_t outside[4];
    cursor = outside;
    EXPECT_EQ(HandleReplaceBytes(&b.h, &cursor, 0, 1), mgArgErr);
    cursor = *b.h + 11;
    EXPECT_EQ(HandleReplaceBytes(&b.h, &cursor, 0, 1), mgArgErr);
    DSHandle none = nullptr;
    EXPECT_EQ(HandleReplaceBytes(&none, &cursor, 1, 2), mgArgErr);
    EXPECT_EQ(b.Bytes(), before);
}

TEST_F(HandleReplaceBytesTest, EqualCountsChangeNothing) {
    Block b(10);
    uint8_t* cursor = *b.h + 2;
    EXPECT_EQ(HandleReplaceBytes(&b.h, &cursor, 3, 3), mgNoErr);
    EXPECT_EQ(DSGetHandleSize(b.h), 10);
    EXPECT_EQ(cursor, *b.h + 2);
}

TEST_F(HandleReplaceBytesTest, MemoryFullLeavesTheBlock) {
    Block b(10);
    std::vector<uint8_t> const before = b.Bytes();
    uint8_t* cursor = *b.h + 3;
    MemInjectAllocFailures(1);
    EXPECT_EQ(HandleReplaceBytes(&b.h, &cursor, 2, 5000), mFullErr);
    MemInjectAllocFailures(0);
    EXPECT_EQ(b.Bytes(), before);
}

}  // namespace ZB_FILE_LOCAL
