// Length-prefixed blocks and the attribute-call record on bytes that may
// lie about their lengths.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "server/remote/paneldata/RTBlocks.h"
#include "support/CapturedReports.h"
#include "support/ZoneTest.h"

namespace ZB_FILE_LOCAL {

using Bytes = std::vector<uint8_t>;
using RTBlocksTest = ZoneTest;

// Writes blocks of a four-byte big-endian length and their data into a buffer, then reads them
// back as handles through a cursor and a count of remaining bytes that move together. Further
// tests give the reader lengths that do not fit, unflatten the eight-word attribute-call record
// and grow a handle. Handles that come back belong to the test, which disposes them.
TEST_F(RTBlocksTest, ABlockWrittenIsReadBack) {
    Bytes buffer(12, 0xEE);
    uint8_t* cursor = buffer.data();
    int32_t remaining = 12;
    uint8_t const data[] = {1, 2, 3};
    ASSERT_EQ(PackageBlock(&cursor, &remaining, 3, data), mgNoErr);
    // 12 - 4 for the length - 3 for the data leaves 5. The empty block below takes only its length
    // word, leaving 1.
    EXPECT_EQ(remaining, 5);
    ASSERT_EQ(PackageHandleBlock(&cursor, &remaining, 0, nullptr), mgNoErr);
    EXPECT_EQ(remaining, 1);
    EXPECT_EQ(Bytes(buffer.begin(), buffer.begin() + 11), (Bytes{0, 0, 0, 3, 1, 2, 3, 0, 0, 0, 0}));
    CapturedReports reports;
    // Even an empty block needs four bytes for its length. With one left it is refused and the
    // last byte stays 0xEE.
    EXPECT_EQ(PackageBlock(&cursor, &remaining, 0, nullptr), mgArgErr);
    EXPECT_TRUE(reports.contains("Error packaging"));
    EXPECT_EQ(buffer[11], 0xEE);

    uint8_t const* in = buffer.data();
    remaining = 11;
    MgErr err = mgNoErr;
    UHandle const h = ExtractHandle(&in, &remaining, &err);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(DSGetHandleSize(h), 3);
    EXPECT_EQ(std::memcmp(*h, data, 3), 0);
    // A zero length also gives null, but with no error and the cursor moved on, so null alone does
    // not mean failure.
    EXPECT_EQ(ExtractHandle(&in, &remaining, &err), nullptr);
    EXPECT_EQ(in, buffer.data() + 11) << "past the zero length";
    EXPECT_EQ(remaining, 0);
    EXPECT_EQ(err, mgNoErr);
    DSDisposeHandle(h);
}

TEST_F(RTBlocksTest, ExtractHandleRefusesLengthsThatDoNotFit) {
    struct Case {
        char const* report;
        Bytes bytes;
    };
    // In order: three bytes cannot hold a length; 4 is announced with 3 present; 0xFFFFFFFC is -4
    // as a signed size; 0x7FFFFFFF is the largest signed size, to which nothing can be added
    // without overflow.
    std::vector<Case> const cases = {
        {"ExtractHandle: not enough room for data size", {0, 0, 1}},
        {"ExtractHandle: given size is too large", {0, 0, 0, 4, 1, 2, 3}},
        {"ExtractHandle: bogus data size: ", {0xFF, 0xFF, 0xFF, 0xFC, 1, 2, 3, 4}},
        {"ExtractHandle: given size is too large", {0x7F, 0xFF, 0xFF, 0xFF, 1}},
    };
    for (Case const& c : cases) {
        uint8_t const* cursor = c.bytes.data();
        auto remaining = static_cast<int32_t>(c.bytes.size());
        MgErr err = mgNoErr;
        CapturedReports reports;
        EXPECT_EQ(ExtractHandle(&cursor, &remaining, &err), nullptr) << c.report;
        // A refused block leaves the cursor at its length word.
        EXPECT_EQ(cursor, c.bytes.data()) << c.report;
        EXPECT_TRUE(reports.contains(c.report)) << c.report;
    }
}

TEST_F(RTBlocksTest, TheAttributeCallRecordTakesItsFieldsInTheReceivedOrder) {
    Bytes bytes;
    for (uint8_t i = 0; i < 8; ++i)
        bytes.insert(bytes.end(), {0, 0, 0, static_cast<uint8_t>(10 + i)});
    DDOAttrCallRecord record{};
    EXPECT_EQ(UnflattenDDOAttrCall(bytes.data(), 32, &record), bytes.data() + 32);
    // The third word received, 12, lands in field 4, and the last, 17, in field 2.
    uint32_t const expected[8] = {10, 11, 17, 14, 12, 13, 16, 15};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(record.field[i], expected[i]) << i;
    // Eight words need 32 bytes; one byte less gives null.
    EXPECT_EQ(UnflattenDDOAttrCall(bytes.data(), 31, &record), nullptr);
}

TEST_F(RTBlocksTest, EnsureHandleSizeGrowsOnlyWhenSmaller) {
    UHandle const h = DSNewHClr(8);
    int32_t size = 0;
    EXPECT_EQ(EnsureHandleSize(h, 4, &size), mgNoErr);
    // The size handed back is the one asked for, not the 8 bytes the handle keeps.
    EXPECT_EQ(size, 4);
    EXPECT_EQ(DSGetHandleSize(h), 8);
    EXPECT_EQ(EnsureHandleSize(h, 20, &size), mgNoErr);
    EXPECT_EQ(size, 20);
    EXPECT_EQ(DSGetHandleSize(h), 20);
    DSDisposeHandle(h);
}

}  // namespace ZB_FILE_LOCAL
