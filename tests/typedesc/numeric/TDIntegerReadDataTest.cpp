// Integers read from flattened data: byte order, short input, enumerations
// clamped to their items, null destinations and implausible counts.
#include <gtest/gtest.h>

#include "manager/format/BinDataReader.h"
#include "typedesc/support/FlatTestSupport.h"
#include "typedesc/support/NumericTestSupport.h"

namespace ZB_FILE_LOCAL {

// Each case feeds bytes through a MemInputBuf and a BinDataReader into ReadData, then checks the
// returned count, the error word, the bytes consumed and the whole destination. Destinations start
// as 0xAA, which tells zeroed values from untouched ones. A successful read returns the bytes
// taken from the input, even when the destination is null; a failed one returns 0. The later tests
// use one reader for several calls to see what an error or a spent input does to the next read.
struct ReadCase {
    char const* what;
    TDR td;
    Bytes in;
    int32_t count;
    // The destination afterwards (its size is the room given); empty for a
    // null destination.
    Bytes out;
    int32_t result;
    MgErr err;
    uint32_t consumed;
    // Has a default so that only the rows that need the other byte order name one.
    Endianizer const* order = &kBigEndianizer;
};

TEST(TDIntegerReadDataTest, Cases) {
    // Expected when nothing may be written: 0x20000000 Int64 values would need 4294967296 bytes,
    // one more than 32 bits can hold, and are refused with 116. The small destination is enough
    // because of that.
    Bytes const untouched(8, 0xAA);
    // A short input is not read in part: 12 bytes for two Int64 values zero all 16 destination
    // bytes and consume nothing, though the first value was there in full. Enumerated values are
    // held to the last index, so with three items 200 becomes 2. Without items there is no last
    // index, and both 0 and 9 become 0xFFFFFFFF.
    ReadCase const cases[] = {
        {"Int32", TDRInt32(), {0, 0, 0, 1, 0xFF, 0xFF, 0xFF, 0xFE, 0x7F, 0xFF, 0xFF, 0xFF}, 3,
         Native<int32_t>({1, -2, 2147483647}), 12, 0, 12},
        {"Int64 short", TDRInt64(), Bytes(12, 1), 2, Bytes(16, 0), 0, 74, 0},
        {"UInt16 short", TDRUInt16(), Bytes(7, 1), 4, Bytes(8, 0), 0, 74, 0},
        {"UInt16 big-endian", TDRUInt16(), {0x01, 0x02}, 1, Native<uint16_t>({0x0102}), 2, 0, 2},
        {"UInt16 little-endian", TDRUInt16(), {0x01, 0x02}, 1, Native<uint16_t>({0x0201}), 2, 0, 2,
         &kLittleEndianizer},
        {"Int64", TDRInt64(), {1, 2, 3, 4, 5, 6, 7, 8, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xF0}, 2,
         Native<int64_t>({0x0102030405060708, -16}), 16, 0, 16},
        {"UInt64 little-endian", TDRUInt64(), {1, 2, 3, 4, 5, 6, 7, 8}, 1, Native<uint64_t>({0x0807060504030201}), 8, 0,
         8, &kLittleEndianizer},
        {"Int16 leaves the rest", TDRInt16(), {0x80, 0x00, 0x12}, 1, flat::Cat({Native<int16_t>({-32768}), {0xAA}}), 2,
         0, 2},
        {"enumerated UInt8", TDRUInt8(Items({"a", "b", "c"}), nullptr), {0, 2, 3, 200}, 4, {0, 2, 2, 2}, 4, 0, 4},
        {"enumerated UInt16", TDRUInt16(Items({"a", "b"}), nullptr), {0x00, 0x01, 0x01, 0x00}, 2,
         Native<uint16_t>({1, 1}), 4, 0, 4},
        {"enumerated UInt32 without items", TDRUInt32(Items({}), nullptr), {0, 0, 0, 0, 0, 0, 0, 9}, 2,
         Native<uint32_t>({0xFFFFFFFF, 0xFFFFFFFF}), 8, 0, 8},
        {"enumerated UInt8 without items", TDRUInt8(Items({}), nullptr), {0}, 1, {0xFF}, 1, 0, 1},
        {"enumerated UInt8 short", TDRUInt8(Items({"a"}), nullptr), {0}, 2, {0, 0}, 0, 74, 0},
        {"null destination", TDRInt16(), {1, 2, 3, 4, 5}, 2, {}, 4, 0, 4},
        {"null destination short", TDRInt32(), {1, 2, 3}, 1, {}, 0, 74, 0},
        {"enumerated, null destination", TDRUInt16(Items({"a"}), nullptr), {0, 5}, 1, {}, 2, 0, 2},
        {"bytes beyond 32 bits", TDRInt64(), Bytes(8, 1), 0x20000000, untouched, 0, 116, 0},
        {"negative count", TDRInt32(), Bytes(8, 1), -1, untouched, 0, 116, 0},
        {"no values", TDRInt32(), Bytes(4, 1), 0, untouched, 0, 0, 0},
        // Bytes have no order: read as they are, the error word untouched.
        {"Int8", TDRInt8(), {0x80, 0x7F}, 2, {0x80, 0x7F}, 2, 0, 2, &kLittleEndianizer},
        {"Int8 short", TDRInt8(), {1}, 2, {0, 0}, 0, 0, 0},
        {"UInt8 short", TDRUInt8(), {1}, 2, {0, 0}, 0, 0, 0},
    };
    for (ReadCase const& c : cases) {
        MemInputBuf buf(c.in.data(), static_cast<uint32_t>(c.in.size()));
        BinDataReader reader(&buf, *c.order);
        Bytes out(c.out.size(), 0xAA);
        // Starts at 0 for every case, because the handle reads nothing while the word holds an
        // error.
        int32_t err = 0;
        // The null pointer is chosen explicitly, since data() of an empty vector need not be null.
        void* const dst = c.out.empty() ? nullptr : out.data();
        EXPECT_EQ(c.td.ReadData(&reader, dst, c.count, &err), c.result) << c.what;
        EXPECT_EQ(err, c.err) << c.what;
        EXPECT_EQ(buf.GetBytesRead(), c.consumed) << c.what;
        EXPECT_EQ(out, c.out) << c.what;
    }
}

TEST(TDIntegerReadDataTest, AReaderInErrorZeroesTheDestination) {
    Bytes const in = {0, 0, 0, 7, 0, 0, 0, 8};
    MemInputBuf buf(in.data(), static_cast<uint32_t>(in.size()));
    BinDataReader reader(&buf, kBigEndianizer);
    Bytes none;
    // Asks for 12 bytes of an 8-byte input, to put the reader itself in error before a descriptor
    // uses it.
    reader.ReadBytes(none.data(), 12);
    ASSERT_EQ(reader.GetError(), 74);
    int32_t values[2] = {1, 1};
    int32_t err = 0;
    // Goes to the implementation with the error word still 0: the reader's error is copied into
    // the word, and both values are zeroed.
    EXPECT_EQ(TDRInt32().GetTDImpPtr()->ReadData(&reader, values, 2, &err), 0);
    EXPECT_EQ(err, 74);
    EXPECT_EQ(values[0], 0);
    EXPECT_EQ(values[1], 0);
    // The handle reads nothing while the error word holds an error.
    values[0] = 1;
    // The word still holds 74 from the call above. Here the destination keeps its 1, where the
    // implementation wrote zeros.
    EXPECT_EQ(TDRInt32().ReadData(&reader, values, 1, &err), 0);
    EXPECT_EQ(values[0], 1);
}

TEST(TDIntegerReadDataTest, WithoutAnErrorWord) {
    Bytes const in = {0, 3};
    MemInputBuf buf(in.data(), static_cast<uint32_t>(in.size()));
    BinDataReader reader(&buf, kBigEndianizer);
    uint16_t v = 0;
    EXPECT_EQ(TDRUInt16().ReadData(&reader, &v, 1, nullptr), 2);
    EXPECT_EQ(v, 3);
    // The two input bytes are spent, so this read is short: it returns 0 and zeroes the value even
    // with no word to report in.
    EXPECT_EQ(TDRUInt16().ReadData(&reader, &v, 1, nullptr), 0);
    EXPECT_EQ(v, 0);
    // A reader over no buffer at all must also end in a count of 0.
    BinDataReader bufferless(nullptr, kBigEndianizer);
    EXPECT_EQ(TDRUInt16().ReadData(&bufferless, &v, 1, nullptr), 0);
}

}  // namespace ZB_FILE_LOCAL
