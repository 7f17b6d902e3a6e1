// Byte-stream writes: the exact bytes of data in each byte order with and
// without the sizes in front, text lines, and the position they leave.
#include "execsupp/fileio/FileWrite.h"

#include <gtest/gtest.h>

#include <bit>

#include "FileIOTestSupport.h"

namespace ZB_FILE_LOCAL {

class FileWriteTest : public FileIOTest {
protected:
    // The bytes a binary write of the datum leaves in a new file.
    Bytes Written(TDR const& td, Bytes const& flat, int32_t flags, int32_t byteOrder) {
        // The last case's file is deleted first, so the bytes read back can only come from this
        // write.
        std::filesystem::remove(m_root.Host("/c/w"));
        uint32_t const refnum = Open("/c/w", kFPReplaceOrCreate);
        TypeMap map({td});
        Datum datum(td, flat);
        EXPECT_EQ(FPWriteBinary(refnum, 0, datum.get(), map.get(), 1, nullptr, flags, byteOrder), mgNoErr);
        // The stream is closed before the file is read back, so that bytes still held in it reach
        // the file.
        EXPECT_EQ(RTFPClose(refnum), mgNoErr);
        return Get("/c/w");
    }
};

// The big-endian bytes are reversed: 0x01020304 gives {1, 2, 3, 4} and then {4, 3, 2, 1}.
Bytes LE32(int32_t v) {
    Bytes b = BE32(v);
    return {b[3], b[2], b[1], b[0]};
}
// The cast to uint16_t keeps the shift off a negative number: -2 is 0xFFFE and gives FF FE.
Bytes BE16(int16_t v) { return {uint8_t(uint16_t(v) >> 8), uint8_t(v)}; }
Bytes LE16(int16_t v) { return {uint8_t(v), uint8_t(uint16_t(v) >> 8)}; }

// Byte order 1 means the machine's own order, so what that case expects depends on where the test
// runs.
constexpr bool kNativeIsBig = std::endian::native == std::endian::big;

TEST_F(FileWriteTest, DataInEachByteOrder) {
    Bytes const i32s = Join({BE32(2), BE32(1), BE32(2)});
    // Two sizes of 4 bytes and six int16 make 20 bytes; without the sizes, 12 remain.
    Bytes const i16s = Join({BE32(2), BE32(3), BE16(1), BE16(2), BE16(3), BE16(4), BE16(5), BE16(6)});
    Bytes const be2x3 = Join({BE16(1), BE16(2), BE16(3), BE16(4), BE16(5), BE16(6)});
    Bytes const le2x3 = Join({LE16(1), LE16(2), LE16(3), LE16(4), LE16(5), LE16(6)});
    Bytes const abc = Join({BE32(3), Text("abc")});
    // This array lies inside a cluster, so its size is written even when the flags do not ask for
    // sizes.
    TDR const clusterOfArray = FromFlat(flat::Cluster({flat::Array({-1}, flat::I32())}));
    struct Case {
        char const* what;
        TDR td;
        Bytes datum;  // flattened big-endian
        // 4 puts the sizes in front of the data and 0 leaves them out. An empty array with two
        // dimensions thus writes 8 zero bytes or nothing.
        int32_t flags;
        // 0 is big-endian, 1 the machine's order and 2 little-endian; the 7 in one case is written
        // as big-endian. The order applies to the sizes as well as to the data.
        int32_t byteOrder;
        Bytes expected;
    } const cases[] = {
        {"int32 [1, 2], prepend, big", I32Array(), i32s, 4, 0, i32s},
        {"int32 [1, 2], prepend, little", I32Array(), i32s, 4, 2, Join({LE32(2), LE32(1), LE32(2)})},
        {"int32 [1, 2], prepend, native", I32Array(), i32s, 4, 1,
         kNativeIsBig ? i32s : Join({LE32(2), LE32(1), LE32(2)})},
        {"int32 [1, 2], big", I32Array(), i32s, 0, 0, Join({BE32(1), BE32(2)})},
        {"int32 [1, 2], little", I32Array(), i32s, 0, 2, Join({LE32(1), LE32(2)})},
        {"unknown byte order: big", I32Array(), i32s, 4, 7, i32s},
        {"abc, prepend, big", StringTD(), abc, 4, 0, abc},
        {"abc, prepend, little", StringTD(), abc, 4, 2, Join({LE32(3), Text("abc")})},
        {"abc", StringTD(), abc, 0, 0, Text("abc")},
        {"empty 2-D, prepend", I16Array2D(), Join({BE32(0), BE32(0)}), 4, 0, Bytes(8, 0)},
        {"empty 2-D", I16Array2D(), Join({BE32(0), BE32(0)}), 0, 0, {}},
        {"2 x 3 int16, prepend, big", I16Array2D(), i16s, 4, 0, i16s},
        {"2 x 3 int16, big", I16Array2D(), i16s, 0, 0, be2x3},
        {"2 x 3 int16, prepend, little", I16Array2D(), i16s, 4, 2, Join({LE32(2), LE32(3), le2x3})},
        {"2 x 3 int16, little", I16Array2D(), i16s, 0, 2, le2x3},
        // Only the sizes in front of a top-level array are cut.
        {"strings, inner sizes stay", StringArray(), Join({BE32(1), BE32(2), Text("ab")}), 0, 0,
         Join({BE32(2), Text("ab")})},
        {"cluster of an array", clusterOfArray, Join({BE32(1), BE32(7)}), 0, 0, Join({BE32(1), BE32(7)})},
        {"int32 scalar, little", I32TD(), BE32(0x01020304), 0, 2, {4, 3, 2, 1}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Written(c.td, c.datum, c.flags, c.byteOrder), c.expected);
    }
}

TEST_F(FileWriteTest, WritesGoOnFromThePositionAndTellIt) {
    uint32_t const refnum = Open("/c/w", kFPReplaceOrCreate);
    TypeMap map({StringTD()});
    Datum s(StringTD(), Join({BE32(2), Text("ab")}));
    int64_t position = -1;
    // Mode 2 writes at the current position, 0 in the new file, and flag 4 adds the length: 4 + 2
    // = 6 bytes.
    EXPECT_EQ(FPWrite(refnum, map.get(), 1, 2, 0, 1, s.get(), &position, 4), mgNoErr);
    EXPECT_EQ(position, 6);
    // Mode 0 with offset 1 goes back into the bytes already written, this time without the length,
    // and ends at 1 + 2 = 3.
    EXPECT_EQ(FPWrite(refnum, map.get(), 1, 0, 1, 1, s.get(), &position, 0), mgNoErr);
    EXPECT_EQ(position, 3);
    // Past the end: refused, nothing written.
    EXPECT_EQ(FPWrite(refnum, map.get(), 1, 1, 5, 1, s.get(), nullptr, 0), 4);
    EXPECT_EQ(FPWrite(refnum, map.get(), 1, 3, 0, 1, s.get(), nullptr, 0), mgArgErr);
    EXPECT_EQ(RTFPClose(refnum), mgNoErr);
    // The refnum was closed just above, so it is refused as an argument.
    EXPECT_EQ(FPWrite(refnum, map.get(), 1, 2, 0, 1, s.get(), nullptr, 0), mgArgErr);
    // The first write left 00 00 00 02 61 62. The second put 61 62 over the bytes at 1 and 2, and
    // the refused calls changed nothing.
    EXPECT_EQ(Get("/c/w"), Bytes({0x00, 0x61, 0x62, 0x02, 0x61, 0x62}));
}

TEST_F(FileWriteTest, TextEndsEachElementWithALineFeed) {
    TypeMap map({StringArray(), StringTD(), I32TD()});
    Datum lines(StringArray(), Join({BE32(2), BE32(1), Text("x"), BE32(0)}));
    EnginePath p("/c/t");
    // The empty second string still gets its line feed, hence two in a row after the "x".
    EXPECT_EQ(FPWriteText(p.Arg(), 1, lines.get(), map.get(), 1, nullptr, 0), mgNoErr);
    EXPECT_EQ(Get("/c/t"), Bytes({0x78, 0x0A, 0x0A}));
    uint32_t refnum = 0;
    // CR LF and the single CR each become one line feed, so 5 bytes turn into 4. A single string
    // gets no line feed at its end, unlike the elements of an array.
    Datum text(StringTD(), Join({BE32(5), Bytes({'a', '\r', '\n', '\r', 'b'})}));
    // As a refnum output is given, the stream stays open for the caller, who has to close it. The
    // earlier contents are replaced: no "x" is left at the end.
    EXPECT_EQ(FPWriteText(p.Arg(), 1, text.get(), map.get(), 2, &refnum, 0x2000000), mgNoErr);
    ASSERT_NE(refnum, 0u);
    // The stream that the call opened is also registered for cleanup by FPClose, in mode 2.
    EXPECT_EQ(CleanupModeOf(FPClose, refnum), 2);
    // Anything else writes nothing.
    Datum number(I32TD(), BE32(1));
    // A number counts as success although nothing is written, so a caller cannot tell from the
    // result.
    EXPECT_EQ(FPWriteText(refnum, 0, number.get(), map.get(), 3, nullptr, 0), mgNoErr);
    EXPECT_EQ(RTFPClose(refnum), mgNoErr);
    EXPECT_EQ(Get("/c/t"), Bytes({'a', '\n', '\n', 'b'}));
}

// A write that fails is no success: a read-only stream refuses the bytes.
TEST_F(FileWriteTest, AFailedWriteIsAnError) {
    Put("/c/r", Text("abc"));
    uint32_t const refnum = Open("/c/r", kFPOpenExisting, 1);
    TypeMap map({StringArray()});
    Datum lines(StringArray(), Join({BE32(1), BE32(1), Text("x")}));
    // Only failure is checked, not a particular code, for the text write and the binary write
    // alike.
    EXPECT_NE(FPWriteText(refnum, 0, lines.get(), map.get(), 1, nullptr, 0), mgNoErr);
    EXPECT_NE(FPWriteBinary(refnum, 0, lines.get(), map.get(), 1, nullptr, 4, 0), mgNoErr);
    // The stream still closes without an error after both failed writes.
    EXPECT_EQ(RTFPClose(refnum), mgNoErr);
    EXPECT_EQ(Get("/c/r"), Text("abc"));
}

}  // namespace ZB_FILE_LOCAL
