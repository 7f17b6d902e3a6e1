/*
 * Drives the binary writer and reader against memory buffers and compares exact bytes, returned
 * sizes and error codes. Writer tests mostly go through WriteWith, which runs a callback over a
 * growing handle buffer and hands back the stored bytes; reader tests start from literal bytes.
 * The round trip at the end joins the two, writing a value of each kind and reading them back in
 * the same order with the same byte order. Both classes share one error rule checked throughout:
 * the first error sticks, and from then on writes return 0 and reads give zeros or null. Tests
 * that expect an error usually hold a CapturedReports, because writer and reader also report their
 * error when they end.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "manager/format/BinDataReader.h"
#include "manager/format/BinDataWriter.h"
#include "manager/memory/InputBuf.h"
#include "manager/memory/OutputBuf.h"
#include "manager/text/StringLStr.h"
#include "support/CapturedReports.h"
#include "support/PathTestSupport.h"

namespace ZB_FILE_LOCAL {

using Bytes = std::vector<uint8_t>;

using BinDataWriterTest = ZoneTest;
using BinDataReaderTest = ZoneTest;
using BinDataRoundTrip = ZoneTest;

// The code the buffers give when a request runs past their end. Writer and reader keep it as their
// own error.
constexpr MgErr kPastEnd = 74;
constexpr int32_t kSTRList = 0x53545223;  // 'STR#'

// The bytes a handle buffer holds.
Bytes Written(HandleOutputBuf& out) {
    // The handle stays with the buffer; the bytes are copied out, so the result can be used after
    // the buffer is gone.
    DSHandle h = out.GetHandle(false);
    // A buffer that has no handle counts as holding no bytes.
    if (!h)
        return {};
    return Bytes(*h, *h + DSGetHandleSize(h));
}

// Writes through a writer over a handle buffer and gives the bytes.
template <class F>
Bytes WriteWith(Endianizer const& e, F&& write) {
    // Buffer and writer live only for this call, so the callback must not keep a reference to the
    // writer.
    HandleOutputBuf out(0);
    BinDataWriter w(&out, e);
    write(w);
    // Each use of WriteWith therefore also checks that no write failed. It is EXPECT and not
    // ASSERT because ASSERT returns without a value and this function has to return one.
    EXPECT_EQ(w.GetError(), mgNoErr);
    return Written(out);
}

// Builds a string handle by hand: a 4-byte count in host order, then the characters with no
// terminator. "abc" takes 4 + 3 = 7 bytes. The caller owns the handle and frees it with Dispose.
LStrHandle NewLStr(std::string const& text) {
    auto h = reinterpret_cast<LStrHandle>(DSNewHandle(uint32_t(4 + text.size())));
    (*h)->cnt = int32_t(text.size());
    std::memcpy((*h)->str, text.data(), text.size());
    return h;
}

// Takes void* so that a string handle can be passed without a cast at the call.
void Dispose(void* h) { DSDisposeHandle(static_cast<UHandle>(h)); }

// A source that cannot tell its size.
class SizelessInputBuf final : public InputBuf {
public:
    // The data is handed to a MemInputBuf, so reads, errors and the position are those of a normal
    // memory source and the unknown size is the one difference.
    SizelessInputBuf(void const* data, uint32_t size) : m_inner(data, size) {}
    uint8_t const* GetDataPointer(uint32_t n, MgErr& err, uint32_t* got, int32_t peek) override {
        return m_inner.GetDataPointer(n, err, got, peek);
    }
    uint32_t GetBytesRead() const override { return m_inner.GetBytesRead(); }
    // With -1 the reader cannot compare a string's count with the bytes that are left;
    // LongStringCounts relies on this.
    int32_t GetSize() const override { return -1; }

private:
    MemInputBuf m_inner;
};

// Only the difference between two calls means something, since earlier allocations are in the
// count too. LongStringCounts brackets one ReadLStr with it.
uint32_t NewHandleCount() {
    uint32_t counters[4] = {};
    MemGetCounters(counters);
    return counters[0];
}

// Writer ---------------------------------------------------------------------

TEST_F(BinDataWriterTest, IntegersAndCodesInEachByteOrder) {
    // One callback runs under both orders, so the two expected byte lists come from identical
    // calls. -2 is 0xFFFE: FF FE in big endian, FE FF in little endian.
    auto const write = [](BinDataWriter& w) {
        EXPECT_EQ(w.WriteI16(-2), 2u);
        EXPECT_EQ(w.WriteU32(0x01020304), 4u);
        // The code's characters keep their reading order in both outputs, unlike the U32 before
        // it.
        EXPECT_EQ(w.Write4Char(kSTRList), 4u);
    };
    EXPECT_EQ(WriteWith(kBigEndianizer, write), (Bytes{0xFF, 0xFE, 1, 2, 3, 4, 'S', 'T', 'R', '#'}));
    EXPECT_EQ(WriteWith(kLittleEndianizer, write), (Bytes{0xFE, 0xFF, 4, 3, 2, 1, 'S', 'T', 'R', '#'}));
}

TEST_F(BinDataWriterTest, EveryWidthBigEndian) {
    // A negative second coordinate shows that 16-bit fields keep their sign bits: -1 becomes FF
    // FF.
    Point const pt{0x0102, -1};
    Rect const r{1, 2, 0x0300, -2};
    Bytes const bytes = WriteWith(kBigEndianizer, [&](BinDataWriter& w) {
        EXPECT_EQ(w.WriteI8(-1), 1u);
        EXPECT_EQ(w.WriteU8(0x80), 1u);
        // The byte is stored as given; 2 is not turned into 1.
        EXPECT_EQ(w.WriteBool(2), 1u);
        // Starts at offset 3, after three single bytes. The writer adds no padding on its own;
        // only Align and the string alignment do.
        EXPECT_EQ(w.WriteU16(0xABCD), 2u);
        EXPECT_EQ(w.WriteI32(-2), 4u);
        EXPECT_EQ(w.WriteI64(0x0102030405060708LL), 8u);
        EXPECT_EQ(w.WriteU64(0xF0E0D0C0B0A09080ULL), 8u);
        EXPECT_EQ(w.WritePoint(&pt), 4u);
        EXPECT_EQ(w.WriteRect(&r), 8u);
        // 1.0f has the biased exponent 127, so its bits are 0x3F800000. For -2.0 the sign bit and
        // the exponent 1024 give 0xC00, hence C0 followed by zeros.
        EXPECT_EQ(w.WriteF32(1.0f), 4u);
        EXPECT_EQ(w.WriteF64(-2.0), 8u);
        // In binary128 the exponent bias is 16383, so 1.0 is 3F FF followed by fourteen zero
        // bytes.
        EXPECT_EQ(w.WriteFX(1.0), 16u);
    });
    Bytes const expected = {
        0xFF, 0x80, 0x02, 0xAB, 0xCD, 0xFF, 0xFF, 0xFF, 0xFE,     // I8, U8, Bool, U16, I32
        1,    2,    3,    4,    5,    6,    7,    8,              // I64
        0xF0, 0xE0, 0xD0, 0xC0, 0xB0, 0xA0, 0x90, 0x80,           // U64
        1,    2,    0xFF, 0xFF,                                   // Point: v, h
        0,    1,    0,    2,    3,    0,    0xFF, 0xFE,           // Rect: top, left, bottom, right
        0x3F, 0x80, 0,    0,                                      // F32
        0xC0, 0,    0,    0,    0,    0,    0,    0,              // F64
        0x3F, 0xFF, 0,    0,    0,    0,    0,    0,    0, 0, 0, 0, 0, 0, 0, 0,  // FX as binary128
    };
    EXPECT_EQ(bytes, expected);
}

// A run stores what the values' own writes store, in every byte order.
TEST_F(BinDataWriterTest, RunsStoreWhatTheValuesWritesStore) {
    // The arrays mix negative values, a zero and values with the top bit set, so a lost sign or a
    // swap of the wrong width changes the bytes.
    int16_t const i16[] = {-2, 0x0102, 0x7FFF};
    uint32_t const u32[] = {0x01020304, 0xFFFFFFFE, 0, 0x80000000};
    int64_t const i64[] = {0x0102030405060708LL, -1, -0x7FEDCBA987654321LL};
    float const f32[] = {1.0f, -0.5f};
    double const f64[] = {-2.0, 1e300};
    Endianizer const* const orders[] = {&kBigEndianizer, &kLittleEndianizer};
    for (Endianizer const* e : orders) {
        Bytes const runs = WriteWith(*e, [&](BinDataWriter& w) {
            EXPECT_EQ(w.WriteRun(i16, 3), 6u);
            EXPECT_EQ(w.WriteRun(u32, 4), 16u);
            // The first two runs take 6 + 16 = 22 bytes, so after this byte the runs start at
            // offsets 23, 47 and 55, none of them a multiple of its element size.
            EXPECT_EQ(w.WriteU8(9), 1u);  // the runs that follow start unaligned
            EXPECT_EQ(w.WriteRun(i64, 3), 24u);
            EXPECT_EQ(w.WriteRun(f32, 2), 8u);
            EXPECT_EQ(w.WriteRun(f64, 2), 16u);
            // A run of no elements stores nothing and is not an error; WriteWith checks the error
            // afterwards.
            EXPECT_EQ(w.WriteRun(u32, 0), 0u);
        });
        // The returned sizes are not looked at here, because the comparison of the bytes below
        // covers them.
        Bytes const values = WriteWith(*e, [&](BinDataWriter& w) {
            for (int16_t v : i16)
                w.WriteI16(v);
            for (uint32_t v : u32)
                w.WriteU32(v);
            w.WriteU8(9);
            for (int64_t v : i64)
                w.WriteI64(v);
            for (float v : f32)
                w.WriteF32(v);
            for (double v : f64)
                w.WriteF64(v);
        });
        EXPECT_EQ(runs, values);
    }
    // Equal output above would also result if runs and single writes shared the same mistake, so
    // this pins the bytes themselves.
    Bytes const big = WriteWith(kBigEndianizer, [&](BinDataWriter& w) { w.WriteRun(u32, 2); });
    EXPECT_EQ(big, (Bytes{1, 2, 3, 4, 0xFF, 0xFF, 0xFF, 0xFE}));
}

TEST_F(BinDataWriterTest, RunsAreCountedRefusedAndStoppedLikeValues) {
    int32_t const values[] = {1, 2, 3};
    // A preflight buffer counts what would be written without storing it: three 4-byte values make
    // 12.
    PreflightOutputBuf preflight;
    BinDataWriter counter(&preflight, kBigEndianizer);
    EXPECT_EQ(counter.WriteRun(values, 3), 12u);
    EXPECT_EQ(preflight.GetBytesWritten(), 12u);

    uint8_t block[8];
    // The filler shows if any byte gets stored. Two of the three values would fit in 8 bytes, yet
    // the run is refused as a whole and the block stays untouched.
    std::memset(block, 0xEE, sizeof block);
    CapturedReports reports;
    {
        StaticOutputBuf out(block, sizeof block);
        BinDataWriter w(&out, kBigEndianizer);
        EXPECT_EQ(w.WriteRun(values, 3), 0u);
        EXPECT_EQ(w.GetError(), kPastEnd);
        // One value would fit into the 8 free bytes; it is refused because the writer already
        // holds an error.
        EXPECT_EQ(w.WriteRun(values, 1), 0u);
    }
    EXPECT_EQ(Bytes(block, block + 8), Bytes(8, 0xEE));

    HandleOutputBuf out(0);
    BinDataWriter w(&out, kBigEndianizer);
    // A null pointer is accepted as long as the count is 0. The cast is there to give the run an
    // element type.
    EXPECT_EQ(w.WriteRun(static_cast<int32_t const*>(nullptr), 0), 0u);
    EXPECT_EQ(w.GetError(), mgNoErr);
    // 0x40000000 elements of 4 bytes are 2^32 bytes, which wraps to 0 in 32 bits. The count has to
    // be refused before any value is read, as the array holds just three.
    EXPECT_EQ(w.WriteRun(values, 0x40000000), 0u);  // 4 GB
    EXPECT_EQ(w.GetError(), mgArgErr);
    // A new writer is needed, because the one above keeps its error and would refuse this run for
    // that reason alone.
    BinDataWriter nulls(&out, kBigEndianizer);
    EXPECT_EQ(nulls.WriteRun(static_cast<double const*>(nullptr), 2), 0u);
    EXPECT_EQ(nulls.GetError(), mgArgErr);
}

TEST_F(BinDataWriterTest, ExtendedTakesTheConvertersForm) {
    // The converter decides the size of an extended value: 16 bytes with the two fixed orders, 8
    // with the native one, where the bytes are those of a plain double.
    NativeEndianizer const native;
    EXPECT_EQ(WriteWith(kLittleEndianizer, [](BinDataWriter& w) { EXPECT_EQ(w.WriteFX(1.0), 16u); }).size(), 16u);
    Bytes const bytes = WriteWith(native, [](BinDataWriter& w) { EXPECT_EQ(w.WriteFX(1.0), 8u); });
    double d = 0;
    // Fatal on purpose: the copy below reads sizeof d bytes and must not run on a shorter vector.
    ASSERT_EQ(bytes.size(), sizeof d);
    std::memcpy(&d, bytes.data(), sizeof d);
    EXPECT_EQ(d, 1.0);
}

TEST_F(BinDataWriterTest, PascalStringsArePaddedToTheAlignment) {
    // The first byte is the length. With it, "ab" takes 3 bytes and is padded to 4 for an
    // alignment of 2 or 4, while "abc" takes 4 and needs no padding.
    unsigned char const ab[] = {2, 'a', 'b'};
    unsigned char const abc[] = {3, 'a', 'b', 'c'};
    unsigned char const empty[] = {0};
    // The size of bytes is also the expected return value, so padding counts in what WritePStr
    // returns. Alignments 0 and 1 both mean no padding, and a null string stores nothing, not even
    // a length byte.
    struct Case {
        unsigned char const* s;
        uint32_t align;
        Bytes bytes;
    } const cases[] = {
        {ab, 2, {2, 'a', 'b', 0}},       {ab, 1, {2, 'a', 'b'}},     {ab, 0, {2, 'a', 'b'}},
        {abc, 2, {3, 'a', 'b', 'c'}},    {abc, 4, {3, 'a', 'b', 'c'}}, {ab, 4, {2, 'a', 'b', 0}},
        {empty, 2, {0, 0}},             {empty, 1, {0}},            {nullptr, 2, {}},
    };
    for (auto const& c : cases) {
        // A length of -1 in the trace marks the null string.
        SCOPED_TRACE(testing::Message() << "length " << (c.s ? int(c.s[0]) : -1) << " align " << c.align);
        Bytes const bytes = WriteWith(kBigEndianizer, [&](BinDataWriter& w) {
            EXPECT_EQ(w.WritePStr(c.s, c.align), c.bytes.size());
        });
        EXPECT_EQ(bytes, c.bytes);
        // Nothing was stored for null, so there is nothing to read back.
        if (!c.s)
            continue;
        MemInputBuf in(bytes.data(), uint32_t(bytes.size()));
        BinDataReader r(&in, kBigEndianizer);
        // One length byte and up to 255 characters, the most a Pascal string can hold.
        unsigned char read[256];
        std::memset(read, 0xEE, sizeof read);
        // The reader gets 1 where the writer got 0; the stored bytes are the same for both.
        r.ReadPStr(read, c.align ? c.align : 1);
        EXPECT_EQ(r.GetError(), mgNoErr);
        // The reader has to consume the padding as well, otherwise the next field would start too
        // early. "ab" at alignment 2 moves it 4 bytes.
        EXPECT_EQ(in.GetBytesRead(), bytes.size());
        // Compares the length byte and the characters. Padding is not part of the string.
        EXPECT_EQ(std::memcmp(read, c.s, c.s[0] + 1u), 0);
    }
}

TEST_F(BinDataWriterTest, LongStrings) {
    // A long string is stored as a 4-byte count in the writer's byte order, then its characters,
    // with neither terminator nor padding. An empty string and a null one give the same four zero
    // bytes, so a reader cannot tell them apart.
    LStrHandle abc = NewLStr("abc");
    LStrHandle empty = NewLStr("");
    EXPECT_EQ(WriteWith(kBigEndianizer, [&](BinDataWriter& w) { EXPECT_EQ(w.WriteLStr(*abc), 7u); }),
              (Bytes{0, 0, 0, 3, 'a', 'b', 'c'}));
    EXPECT_EQ(WriteWith(kLittleEndianizer, [&](BinDataWriter& w) { EXPECT_EQ(w.WriteLStr(*abc), 7u); }),
              (Bytes{3, 0, 0, 0, 'a', 'b', 'c'}));
    EXPECT_EQ(WriteWith(kBigEndianizer, [&](BinDataWriter& w) { EXPECT_EQ(w.WriteLStr(*empty), 4u); }),
              (Bytes{0, 0, 0, 0}));
    EXPECT_EQ(WriteWith(kBigEndianizer, [&](BinDataWriter& w) { EXPECT_EQ(w.WriteLStr(nullptr), 4u); }),
              (Bytes{0, 0, 0, 0}));
    Dispose(abc);
    Dispose(empty);
}

TEST_F(BinDataWriterTest, AlignCountsFromTheBuffersStart) {
    Bytes const bytes = WriteWith(kBigEndianizer, [](BinDataWriter& w) {
        // Padding is worked out from the position in the buffer. At 0 none is needed; after 4 + 2
        // bytes Align(4) adds 2 to reach 8, and a second call adds nothing. The single byte then
        // leaves the position at 9, and Align(8) adds 7 to reach 16. Align(0) does nothing.
        EXPECT_EQ(w.Align(4), 0u);
        w.WriteU32(0x11111111);
        w.WriteU16(0x2222);
        EXPECT_EQ(w.Align(4), 2u);
        EXPECT_EQ(w.Align(4), 0u);
        EXPECT_EQ(w.Align(0), 0u);
        w.WriteU8(0x33);
        EXPECT_EQ(w.Align(8), 7u);
    });
    EXPECT_EQ(bytes, (Bytes{0x11, 0x11, 0x11, 0x11, 0x22, 0x22, 0, 0, 0x33, 0, 0, 0, 0, 0, 0, 0}));
}

// Writes one of everything, returning the sum of the sizes the writer gave.
uint32_t WriteEverything(BinDataWriter& w, Path_t** path) {
    unsigned char const name[] = {5, 'h', 'e', 'l', 'l', 'o'};
    // The string belongs to this function and is freed before the return; the path stays with the
    // caller.
    LStrHandle text = NewLStr("long text");
    Point const pt{3, 4};
    Rect const r{1, 2, 3, 4};
    uint32_t total = w.WriteI8(1) + w.WriteU8(2) + w.WriteI16(3) + w.WriteU16(4) + w.WriteI32(5) + w.WriteU32(6);
    total += w.WriteI64(7) + w.WriteU64(8) + w.Write4Char(kSTRList) + w.WritePoint(&pt) + w.WriteRect(&r);
    total += w.WriteF32(1.5f) + w.WriteF64(2.5) + w.WriteFX(3.5) + w.WriteBool(1);
    total += w.WritePStr(name, 2) + w.Align(4) + w.WriteLStr(*text) + w.WritePath(path) + w.WritePath(nullptr);
    total += w.WriteBytes("xyz", 3) + w.Align(8);
    Dispose(text);
    return total;
}

TEST_F(BinDataWriterTest, PreflightCountsWhatIsWritten) {
    OwnedPath path = Owned(fAbsPath, {"c", "data"});
    // Running the same calls first over a counting buffer and then over a real one is the way to
    // learn the size before storing. The sum of the returned sizes, the preflight count and the
    // number of stored bytes must all agree.
    PreflightOutputBuf preflight;
    BinDataWriter counter(&preflight, kBigEndianizer);
    uint32_t const counted = WriteEverything(counter, path.get());
    EXPECT_EQ(counter.GetError(), mgNoErr);
    EXPECT_EQ(counted, preflight.GetBytesWritten());

    HandleOutputBuf out(0);
    BinDataWriter writer(&out, kBigEndianizer);
    EXPECT_EQ(WriteEverything(writer, path.get()), counted);
    EXPECT_EQ(writer.GetError(), mgNoErr);
    EXPECT_EQ(Written(out).size(), counted);
}

TEST_F(BinDataWriterTest, AfterAnErrorNothingIsStored) {
    // The buffer is told of 5 of the 6 bytes, so the last one also shows any store past the end.
    uint8_t block[6];
    std::memset(block, 0xEE, sizeof block);
    CapturedReports reports;
    {
        StaticOutputBuf out(block, 5);
        BinDataWriter w(&out, kBigEndianizer);
        EXPECT_EQ(w.WriteU32(0x01020304), 4u);
        // One byte is left and two are needed. The write is refused whole, so the fifth byte keeps
        // its filler too.
        EXPECT_EQ(w.WriteU16(0x0506), 0u);
        EXPECT_EQ(w.GetError(), kPastEnd);
        // This byte would fit; the error from the write before stops it.
        EXPECT_EQ(w.WriteU8(7), 0u);
        EXPECT_EQ(w.WriteBytes("a", 1), 0u);
        EXPECT_EQ(w.Align(2), 0u);
        EXPECT_EQ(w.WritePath(nullptr), 0u);
        EXPECT_EQ(w.GetError(), kPastEnd);
    }
    EXPECT_EQ(Bytes(block, block + 6), (Bytes{1, 2, 3, 4, 0xEE, 0xEE}));
    // Checked after the inner scope, because the report comes when the writer ends and not when
    // the write fails.
    EXPECT_TRUE(reports.contains("BinDataWriter finished with 74 error"));
    EXPECT_EQ(reports.last().level, kDPrintf);
}

TEST_F(BinDataWriterTest, PathRefusedByTheBufferCountsNothing) {
    OwnedPath path = Owned(fAbsPath, {"c"});
    uint8_t block[10];
    // Ten bytes are too few for this path's record. The result must be 0 and not a partial count,
    // or a caller's running total would be wrong.
    StaticOutputBuf out(block, sizeof block);
    BinDataWriter w(&out, kBigEndianizer);
    EXPECT_EQ(w.WritePath(path.get()), 0u);
    EXPECT_EQ(w.GetError(), kPastEnd);
}

TEST_F(BinDataWriterTest, TakesOverTheBuffersError) {
    uint8_t block[2];
    StaticOutputBuf out(block, sizeof block);
    MgErr err = mgNoErr;
    // Puts the buffer into its error state before a writer exists: 3 bytes are asked of a 2-byte
    // block.
    out.GetDataPointer(3, err);
    ASSERT_EQ(err, kPastEnd);
    // A new writer starts with the error of its buffer, so a failure from earlier use is not lost.
    BinDataWriter w(&out, kBigEndianizer);
    EXPECT_EQ(w.GetError(), kPastEnd);
}

TEST_F(BinDataWriterTest, BadArguments) {
    // A writer may be made without a buffer; its writes then return 0 and the error is mgArgErr.
    BinDataWriter none(nullptr, kBigEndianizer);
    EXPECT_EQ(none.WriteU8(1), 0u);
    EXPECT_EQ(none.GetError(), mgArgErr);

    HandleOutputBuf out(0);
    BinDataWriter w(&out, kBigEndianizer);
    // Null is fine for zero bytes and an error for four, as with WriteRun. The harmless call has
    // to come first, since the error would stay.
    EXPECT_EQ(w.WriteBytes(nullptr, 0), 0u);
    EXPECT_EQ(w.GetError(), mgNoErr);
    EXPECT_EQ(w.WriteBytes(nullptr, 4), 0u);
    EXPECT_EQ(w.GetError(), mgArgErr);
}

TEST_F(BinDataWriterTest, SetBufferGivesThePreviousOne) {
    HandleOutputBuf first(0);
    PreflightOutputBuf second;
    BinDataWriter w(&first, kBigEndianizer);
    EXPECT_EQ(w.GetBuffer(), &first);
    // The old buffer is handed back, and what is written from then on goes to the new one alone.
    // The writer owns neither.
    EXPECT_EQ(w.SetBuffer(&second), &first);
    EXPECT_EQ(w.GetBuffer(), &second);
    w.WriteU32(1);
    EXPECT_EQ(second.GetBytesWritten(), 4u);
    EXPECT_EQ(first.GetBytesWritten(), 0u);
}

// Reader ---------------------------------------------------------------------

TEST_F(BinDataReaderTest, ValuesAndSignExtension) {
    // The same bit patterns are read signed and unsigned: FF gives -1 and then 255, FF FE gives
    // 0xFFFE and then -2. The last byte, 2, comes back from ReadBool as 2.
    Bytes const bytes = {0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0xFE, 'S', 'T', 'R', '#', 0xFE, 0xFF, 0xFF, 0xFF, 0x02};
    MemInputBuf in(bytes.data(), uint32_t(bytes.size()));
    BinDataReader r(&in, kBigEndianizer);
    EXPECT_EQ(r.ReadI8(), -1);
    EXPECT_EQ(r.ReadU8(), 0xFF);
    EXPECT_EQ(r.ReadU16(), 0xFFFE);
    EXPECT_EQ(r.ReadI16(), -2);
    EXPECT_EQ(r.Read4Char(), kSTRList);
    EXPECT_EQ(r.ReadU32(), 0xFEFFFFFFu);
    EXPECT_EQ(r.ReadBool(), 2);
    EXPECT_EQ(r.GetError(), mgNoErr);
}

TEST_F(BinDataReaderTest, FourCharacterCodesIgnoreTheByteOrder) {
    Bytes const bytes = {'S', 'T', 'R', '#'};
    MemInputBuf in(bytes.data(), 4);
    // Little endian on purpose: a plain 32-bit read would give the characters reversed, the code
    // must not.
    BinDataReader r(&in, kLittleEndianizer);
    EXPECT_EQ(r.Read4Char(), kSTRList);
}

TEST_F(BinDataReaderTest, EmptyLongStringReadsAsNull) {
    Bytes const bytes = {0, 0, 0, 0, 0x42};
    MemInputBuf in(bytes.data(), uint32_t(bytes.size()));
    BinDataReader r(&in, kBigEndianizer);
    // Null here means an empty string and not a failure, so callers have to ask GetError to tell
    // the two apart. The byte read next shows that only the four count bytes were consumed.
    EXPECT_EQ(r.ReadLStr(), nullptr);
    EXPECT_EQ(r.GetError(), mgNoErr);
    EXPECT_EQ(r.ReadU8(), 0x42);
}

TEST_F(BinDataReaderTest, LongStringCounts) {
    // These cases fix when a count is believed. Negative counts are refused. Counts up to 0x200000
    // are allocated and tried; above that the source must be known to hold enough bytes, so
    // 0x200001 fails with 100 bytes or with an unknown size and works when the bytes are there. A
    // refusal must come before any allocation.
    struct Case {
        int32_t count;
        uint32_t after;  // bytes that follow the count
        bool sizeless;
        MgErr error;
        bool allocates;
    } const cases[] = {
        {3000000, 100, false, kBadLStrCount, false},
        {-1, 100, false, kBadLStrCount, false},
        {INT32_MIN, 100, false, kBadLStrCount, false},
        {0x200001, 100, true, kBadLStrCount, false},
        {0x200001, 0x200001, false, mgNoErr, true},
        {0x200000, 100, false, kPastEnd, true},  // small enough to be tried
        {5, 5, true, mgNoErr, true},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(testing::Message() << "count " << c.count << " with " << c.after << " bytes");
        Bytes bytes(4 + c.after, 'x');
        // Stores the count in the order that kBigEndianizer reads.
        SetALong(bytes.data(), c.count);
        MemInputBuf mem(bytes.data(), uint32_t(bytes.size()));
        SizelessInputBuf sizeless(bytes.data(), uint32_t(bytes.size()));
        // The cast gives both branches one pointer type; the two classes are related only through
        // InputBuf.
        InputBuf* const in = c.sizeless ? static_cast<InputBuf*>(&sizeless) : &mem;
        // Declared before the reader and so destroyed after it, which lets it catch the report the
        // reader makes when it ends.
        CapturedReports reports;
        BinDataReader r(in, kBigEndianizer);
        uint32_t const handlesBefore = NewHandleCount();
        LStrHandle const s = r.ReadLStr();
        // Shows that a refused count never reached the allocator, which a null result alone would
        // not prove.
        EXPECT_EQ(NewHandleCount() - handlesBefore, c.allocates ? 1u : 0u);
        EXPECT_EQ(r.GetError(), c.error);
        // A string cut short is still returned, together with an error, so the caller has a handle
        // to free even on failure.
        EXPECT_EQ(s != nullptr, c.allocates);
        if (s) {
            // Fatal, because the count is used as an index just below.
            ASSERT_EQ((*s)->cnt, c.count);
            // Bytes that could not be read are zeros.
            uint8_t const expected = c.error ? 0 : 'x';
            // For the cut-short string the first byte is zero as well, so the 100 bytes that were
            // present are not handed out either.
            EXPECT_EQ((*s)->str[0], expected);
            EXPECT_EQ((*s)->str[c.count - 1], expected);
            Dispose(s);
        }
    }
}

TEST_F(BinDataReaderTest, LongStringThatCannotBeAllocated) {
    Bytes bytes(4 + 10, 'x');
    SetALong(bytes.data(), 10);
    MemInputBuf in(bytes.data(), uint32_t(bytes.size()));
    CapturedReports reports;
    BinDataReader r(&in, kBigEndianizer);
    // Set after the input and the reader are ready, so that the allocation which fails is the one
    // inside ReadLStr. All ten characters are present, which leaves memory as the only possible
    // cause.
    MemInjectAllocFailures(1);
    EXPECT_EQ(r.ReadLStr(), nullptr);
    // Turned off at once so that later allocations work again.
    MemInjectAllocFailures(0);
    EXPECT_EQ(r.GetError(), mFullErr);
}

TEST_F(BinDataReaderTest, EverythingFailsAfterReadingPastTheEnd) {
    Bytes const bytes = {1, 2, 3, 4, 5, 6};
    CapturedReports reports;
    {
        MemInputBuf in(bytes.data(), uint32_t(bytes.size()));
        BinDataReader r(&in, kBigEndianizer);
        EXPECT_EQ(r.ReadI32(), 0x01020304);
        // Four bytes are asked for and two are left: the result is 0 and the position does not
        // move.
        EXPECT_EQ(r.ReadI32(), 0);
        EXPECT_EQ(r.GetError(), kPastEnd);
        // The two bytes that remain are not handed out any more.
        EXPECT_EQ(r.ReadU8(), 0);
        EXPECT_EQ(r.ReadI16(), 0);
        EXPECT_EQ(r.ReadI32(), 0);
        EXPECT_EQ(r.ReadU64(), 0u);
        EXPECT_EQ(r.ReadF32(), 0.0f);
        EXPECT_EQ(r.ReadF64(), 0.0);
        EXPECT_EQ(r.ReadFX(), 0.0);
        EXPECT_EQ(r.Read4Char(), 0);
        EXPECT_EQ(r.ReadLStr(), nullptr);
        EXPECT_EQ(r.ReadPath(), nullptr);
        // Preset to nonzero values, to show that a failed read overwrites its destination with
        // zeros instead of leaving old contents there.
        Point pt{1, 1};
        r.ReadPoint(&pt);
        EXPECT_EQ(pt.v, 0);
        EXPECT_EQ(pt.h, 0);
        uint8_t dst[4] = {9, 9, 9, 9};
        r.ReadBytes(dst, 4);
        EXPECT_EQ(Bytes(dst, dst + 4), Bytes(4, 0));
        unsigned char pstr[256];
        std::memset(pstr, 9, sizeof pstr);
        r.ReadPStr(pstr, 2);
        // A zero length byte makes the result an empty string, whatever the rest of the array
        // holds.
        EXPECT_EQ(pstr[0], 0);
        EXPECT_EQ(r.GetError(), kPastEnd);
        // Still 4 after all the failed reads: none of them moved the position.
        EXPECT_EQ(in.GetBytesRead(), 4u);
    }
    EXPECT_TRUE(reports.contains("BinDataReader finished with 74 error"));
}

TEST_F(BinDataReaderTest, ShortPascalStringIsZeroFilled) {
    // The length byte promises five characters and two follow.
    Bytes const bytes = {5, 'a', 'b'};
    MemInputBuf in(bytes.data(), uint32_t(bytes.size()));
    CapturedReports reports;
    BinDataReader r(&in, kBigEndianizer);
    unsigned char pstr[256];
    std::memset(pstr, 9, sizeof pstr);
    r.ReadPStr(pstr, 1);
    EXPECT_EQ(r.GetError(), kPastEnd);
    // All five places are cleared, including the two whose characters were in the input.
    EXPECT_EQ(Bytes(pstr + 1, pstr + 6), Bytes(5, 0));
}

TEST_F(BinDataReaderTest, SkipAlignAndBytesWithoutDestination) {
    Bytes const bytes = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    MemInputBuf in(bytes.data(), uint32_t(bytes.size()));
    BinDataReader r(&in, kBigEndianizer);
    // The position goes 0, 1 after the first byte, 4 after Align(4), 5 after Skip(1) and 7 after
    // the two bytes read to nowhere. The next byte is therefore 8, and the last two make 0x090A.
    r.Align(4);
    EXPECT_EQ(in.GetBytesRead(), 0u);
    EXPECT_EQ(r.ReadU8(), 1);
    r.Align(4);
    EXPECT_EQ(in.GetBytesRead(), 4u);
    r.Skip(1);
    // A null destination skips the bytes and is no error, unlike the null source in the writer's
    // WriteBytes.
    r.ReadBytes(nullptr, 2);
    EXPECT_EQ(r.ReadU8(), 8);
    r.Align(0);
    r.ReadBytes(nullptr, 0);
    EXPECT_EQ(r.ReadU16(), 0x090A);
    EXPECT_EQ(r.GetError(), mgNoErr);
}

TEST_F(BinDataReaderTest, TakesOverTheBuffersError) {
    // A buffer over a null string is already in error; the reader takes that error when it is
    // made.
    LStrInputBuf in(nullptr);
    CapturedReports reports;
    BinDataReader r(&in, kBigEndianizer);
    EXPECT_EQ(r.GetBuffer(), &in);
    EXPECT_EQ(r.GetError(), mgArgErr);

    BinDataReader none(nullptr, kBigEndianizer);
    EXPECT_EQ(none.ReadU8(), 0);
    EXPECT_EQ(none.GetError(), mgArgErr);
    EXPECT_EQ(none.ReadPath(), nullptr);
}

TEST_F(BinDataReaderTest, BadPathRecordStops) {
    // A record that starts like a path but does not hold a readable one.
    Bytes const bytes = {'P', 'T', 'H', '1', 0, 0, 0, 0, 0, 0, 0, 0};
    MemInputBuf in(bytes.data(), uint32_t(bytes.size()));
    CapturedReports reports;
    BinDataReader r(&in, kBigEndianizer);
    // Null is also what a stored null path reads as, so the error is what marks this one as bad.
    EXPECT_EQ(r.ReadPath(), nullptr);
    EXPECT_EQ(r.GetError(), kPastEnd);
    EXPECT_EQ(r.ReadU8(), 0);
}

// Both ways ------------------------------------------------------------------

TEST_F(BinDataRoundTrip, EveryValueInEveryOrder) {
    // The native converter is included because its extended values have another size, 8 bytes
    // instead of 16.
    NativeEndianizer const native;
    Endianizer const* const orders[] = {&kBigEndianizer, &kLittleEndianizer, &native};
    OwnedPath path = Owned(fRelPath, {"", "dir", "file.vi"});
    LStrHandle text = NewLStr("some text");
    unsigned char const name[] = {3, 'a', 'b', 'c'};
    Point const pt{-3, 4};
    Rect const rect{-1, 2, -3, 4};
    for (Endianizer const* e : orders) {
        HandleOutputBuf out(0);
        BinDataWriter w(&out, *e);
        w.WriteI8(-5);
        // The unsigned values lie above the signed maximum of their width, such as 65000 over
        // 32767, so a read with the wrong sign shows up.
        w.WriteU8(250);
        w.WriteI16(-300);
        w.WriteU16(65000);
        w.WriteI32(-70000);
        w.WriteU32(4000000000u);
        w.WriteI64(-5000000000LL);
        w.WriteU64(18000000000000000000ULL);
        w.Write4Char(kSTRList);
        w.WritePoint(&pt);
        w.WriteRect(&rect);
        w.WriteF32(-1.25f);
        w.WriteF64(3.0e300);
        // A double survives both forms of the extended value exactly, hence the plain equality
        // check on reading.
        w.WriteFX(-7.5e-300);
        w.WriteBool(1);
        // The alignment is not stored, so the ReadPStr below has to pass the same 2.
        w.WritePStr(name, 2);
        w.WriteLStr(*text);
        w.WritePath(path.get());
        w.WritePath(nullptr);
        w.WriteBytes("raw", 3);
        ASSERT_EQ(w.GetError(), mgNoErr);
        Bytes const bytes = Written(out);

        MemInputBuf in(bytes.data(), uint32_t(bytes.size()));
        // The bytes do not say which order they are in; the reader must be given the writer's
        // converter and make its calls in the writer's order.
        BinDataReader r(&in, *e);
        EXPECT_EQ(r.ReadI8(), -5);
        EXPECT_EQ(r.ReadU8(), 250);
        EXPECT_EQ(r.ReadI16(), -300);
        EXPECT_EQ(r.ReadU16(), 65000);
        EXPECT_EQ(r.ReadI32(), -70000);
        EXPECT_EQ(r.ReadU32(), 4000000000u);
        EXPECT_EQ(r.ReadI64(), -5000000000LL);
        EXPECT_EQ(r.ReadU64(), 18000000000000000000ULL);
        EXPECT_EQ(r.Read4Char(), kSTRList);
        Point p{};
        r.ReadPoint(&p);
        EXPECT_EQ(p.v, -3);
        EXPECT_EQ(p.h, 4);
        Rect q{};
        r.ReadRect(&q);
        EXPECT_EQ((std::vector<int>{q.top, q.left, q.bottom, q.right}), (std::vector<int>{-1, 2, -3, 4}));
        EXPECT_EQ(r.ReadF32(), -1.25f);
        EXPECT_EQ(r.ReadF64(), 3.0e300);
        EXPECT_EQ(r.ReadFX(), -7.5e-300);
        EXPECT_EQ(r.ReadBool(), 1);
        unsigned char s[256];
        r.ReadPStr(s, 2);
        // Four bytes: the length and the three characters.
        EXPECT_EQ(std::memcmp(s, name, 4), 0);
        LStrHandle t = r.ReadLStr();
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(LHStrEqual(t, text), 1);
        // Strings and paths that the reader returns belong to the caller, so each is freed within
        // its pass of the loop.
        Dispose(t);
        Path_t** got = r.ReadPath();
        EXPECT_EQ(FPathEqual(got, path.get()), 1);
        FDisposePath(got);
        // The null path written second comes back as null; the error check below shows that this
        // was no failure.
        EXPECT_EQ(r.ReadPath(), nullptr);
        char raw[3];
        r.ReadBytes(raw, 3);
        // The three bytes have no terminator, so the length is given.
        EXPECT_EQ(std::string(raw, 3), "raw");
        EXPECT_EQ(r.GetError(), mgNoErr);
        // Catches a field whose reader takes fewer or more bytes than its writer stored, even if
        // the values happened to match.
        EXPECT_EQ(in.GetBytesRead(), bytes.size());
    }
    Dispose(text);
}

}  // namespace ZB_FILE_LOCAL
