// Byte-stream reads: arrays of a given or unknown count of fixed and
// variable size, one datum, bytes into strings, lines, and positions.
#include "execsupp/fileio/FileRead.h"

#include <gtest/gtest.h>

#include "FileIOTestSupport.h"
#include "execsupp/fileio/FilePosition.h"
#include "support/CapturedReports.h"

namespace ZB_FILE_LOCAL {

class FileReadTest : public FileIOTest {
protected:
    // Reads from the start of a file of the bytes; the output's flattened
    // form comes back.
    struct Typed {
        MgErr result;
        // The sizes as the call left them. They go in as what is asked for and come back as what
        // was read: {1000} becomes {2} when the file holds two elements.
        std::vector<int32_t> count;
        Bytes output;
        // Taken while the stream is still open, so it shows where the next read would start.
        int64_t position;
    };
    // An empty count vector stands for a null count pointer, not for a count of zero; {0} is the
    // way to ask for no elements.
    Typed ReadTyped(Bytes const& file, TDR const& elt, TDR const& out, std::vector<int32_t> count,
                    TDR const& countType = TDR(), int32_t byteOrder = 0) {
        Put("/c/r", file);
        uint32_t const refnum = Open("/c/r", kFPOpenExisting, 1);
        // The order matters: the read below names these types by their place, counted from 1, as
        // element 1, output 2 and count type 3. Without a count type it passes -1 instead of 3.
        TypeMap map({elt, out, countType});
        Datum datum(out);
        Typed t{};
        // The sizes are written back through count.data() into this function's own copy of the
        // vector, so the caller's table of cases stays unchanged.
        t.result = FPReadBinary(refnum, 0, nullptr, count.empty() ? nullptr : count.data(), datum.get(), map.get(),
                                countType.IsEmpty() ? -1 : 3, 1, 2, byteOrder, 0, nullptr);
        t.count = count;
        t.output = datum.Flat();
        t.position = Position(refnum);
        EXPECT_EQ(RTFPClose(refnum), mgNoErr);
        return t;
    }
    static std::string Str(LStrHandle s) {
        // A null handle reads as "", so a comparison with "" accepts both a null and an empty
        // string.
        return s ? std::string(reinterpret_cast<char*>((*s)->str), static_cast<size_t>((*s)->cnt)) : "";
    }
};

TEST_F(FileReadTest, ArraysOfFixedSizeElements) {
    // For two dimensions the count is a cluster with one int32 for each, in the order of the
    // dimensions.
    TDR const counts = FromFlat(flat::Cluster({flat::I32(), flat::I32()}));
    // Two int32 and two bytes over. The last two cannot make an element, so reading everything
    // stops at position 8, not 10.
    Bytes const ten = Join({BE32(1), BE32(2), Bytes{9, 9}});
    // A count of -1 takes the whole elements that are there and succeeds; a count the file cannot
    // fill gives what there is and result 4. With two dimensions only whole rows count. A row of 3
    // int16 takes 6 bytes, so 10 bytes hold one row: sizes {1, 3}, position 6. A row of 0x7FFFFFFF
    // int32 does not fit at all: sizes {0, 0x7FFFFFFF}, position 0.
    struct Case {
        char const* what;
        Bytes file;
        TDR elt, out;
        std::vector<int32_t> count;
        TDR countType;
        MgErr result;
        // A refused call leaves the count as it was given, for example {-2}, while the output is
        // emptied and the position stays 0.
        std::vector<int32_t> countAfter;
        Bytes output;
        int64_t position;
    } const cases[] = {
        {"all of a 10-byte remainder", ten, I32TD(), I32Array(), {-1}, {}, 0, {2}, Join({BE32(2), BE32(1), BE32(2)}),
         8},
        {"more than there is", ten, I32TD(), I32Array(), {1000}, {}, 4, {2}, Join({BE32(2), BE32(1), BE32(2)}), 8},
        {"fewer than there is", ten, I32TD(), I32Array(), {1}, {}, 0, {1}, Join({BE32(1), BE32(1)}), 4},
        {"none", ten, I32TD(), I32Array(), {0}, {}, 0, {0}, BE32(0), 0},
        {"a huge count", ten, I32TD(), I32Array(), {0x7FFFFFFF}, {}, 4, {2}, Join({BE32(2), BE32(1), BE32(2)}), 8},
        {"2 x 3 int16", Join({ten, Bytes{1, 2}}), FromFlat(flat::Num(0x02)), I16Array2D(), {2, 3}, counts, 0, {2, 3},
         Join({BE32(2), BE32(3), Bytes{0, 0, 0, 1, 0, 0, 0, 2, 9, 9, 1, 2}}), 12},
        {"2 x 3 int16, one row there", ten, FromFlat(flat::Num(0x02)), I16Array2D(), {2, 3}, counts, 4, {1, 3},
         Join({BE32(1), BE32(3), Bytes{0, 0, 0, 1, 0, 0}}), 6},
        // Their product passes every integer: cut to what the file holds.
        {"2 dimensions of int32, huge sizes", ten, I32TD(), FromFlat(flat::Array({-1, -1}, flat::I32())),
         {0x7FFFFFFF, 0x7FFFFFFF}, counts, 4, {0, 0x7FFFFFFF}, Join({BE32(0), BE32(0x7FFFFFFF)}), 0},
        {"a size below 1 of two", ten, FromFlat(flat::Num(0x02)), I16Array2D(), {0, 3}, counts, 1, {0, 3},
         Join({BE32(0), BE32(0)}), 0},
        {"a count below -1", ten, I32TD(), I32Array(), {-2}, {}, 1, {-2}, BE32(0), 0},
        {"an array element", ten, I32Array(), FromFlat(flat::Array({-1}, flat::Array({-1}, flat::I32()))), {1}, {}, 1,
         {1}, BE32(0), 0},
        // Elements without a count pointer are refused.
        {"no count pointer", ten, I32TD(), I32Array(), {}, {}, 1, {}, BE32(0), 0},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        Typed const t = ReadTyped(c.file, c.elt, c.out, c.count, c.countType);
        EXPECT_EQ(t.result, c.result);
        EXPECT_EQ(t.count, c.countAfter);
        EXPECT_EQ(t.output, c.output);
        EXPECT_EQ(t.position, c.position);
    }
}

// A read of elements without its count pointer is reported and refused,
// whether or not a count type is given; nothing is read.
TEST_F(FileReadTest, ElementsWithoutACountPointerAreReportedAndRefused) {
    TDR const counts = FromFlat(flat::Cluster({flat::I32(), flat::I32()}));
    Bytes const ten = Join({BE32(1), BE32(2), Bytes{9, 9}});
    struct Case {
        char const* what;
        TDR elt, out, countType;
        // An emptied array flattens to one zero size for each dimension: 4 bytes for one
        // dimension, 8 for two.
        Bytes output;
    } const cases[] = {
        {"int32 into an array", I32TD(), I32Array(), {}, BE32(0)},
        {"int32 with a count type", I32TD(), I32Array(), I32TD(), BE32(0)},
        {"int16 into two dimensions", FromFlat(flat::Num(0x02)), I16Array2D(), counts, Join({BE32(0), BE32(0)})},
        {"strings into an array", StringTD(), StringArray(), {}, BE32(0)},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        // It has to exist before the read in order to catch the report, and it is made anew for
        // each case so that an earlier report cannot satisfy a later check.
        CapturedReports reports;
        // The empty count makes ReadTyped pass a null pointer, with or without a count type.
        Typed const t = ReadTyped(ten, c.elt, c.out, {}, c.countType);
        EXPECT_EQ(t.result, mgArgErr);
        EXPECT_TRUE(reports.contains("NULL pointer passed in parameter 'dims'"));
        EXPECT_EQ(t.output, c.output);
        EXPECT_EQ(t.position, 0);
    }
}

TEST_F(FileReadTest, LittleEndianArrays) {
    // Byte order 2 reads the file as little-endian, so 1, 0, 0, 0 is the number 1. The flattened
    // output is big-endian whatever the file's order was.
    Typed const t = ReadTyped({1, 0, 0, 0, 2, 0, 0, 0}, I32TD(), I32Array(), {-1}, TDR(), 2);
    EXPECT_EQ(t.result, mgNoErr);
    EXPECT_EQ(t.output, Join({BE32(2), BE32(1), BE32(2)}));
}

TEST_F(FileReadTest, ArraysOfVariableSizeElements) {
    // The strings take 5 and 6 bytes. The third claims 5 characters but has one, so it is not a
    // whole element: a count of -1 stops before it, at 5 + 6 = 11, and still succeeds.
    Bytes const file = Join({BE32(1), Text("a"), BE32(2), Text("bc"), BE32(5), Text("d")});
    Typed all = ReadTyped(file, StringTD(), StringArray(), {-1});
    EXPECT_EQ(all.result, mgNoErr);
    EXPECT_EQ(all.count, std::vector<int32_t>{2});
    EXPECT_EQ(all.output, Join({BE32(2), BE32(1), Text("a"), BE32(2), Text("bc")}));
    EXPECT_EQ(all.position, 11);
    Typed one = ReadTyped(file, StringTD(), StringArray(), {1});
    EXPECT_EQ(one.result, mgNoErr);
    EXPECT_EQ(one.output, Join({BE32(1), BE32(1), Text("a")}));
    // The position is just past the first string, 4 + 1, and not where the file ends.
    EXPECT_EQ(one.position, 5);
    Typed more = ReadTyped(file, StringTD(), StringArray(), {3});
    // Asking for three by number makes the incomplete third string an end of file, 4, while the
    // two whole ones are still delivered.
    EXPECT_EQ(more.result, 4);
    EXPECT_EQ(more.count, std::vector<int32_t>{2});
}

TEST_F(FileReadTest, OneDatum) {
    // The element and output types are the same, so this is a single datum and the null count
    // pointer is accepted, unlike for an array. The string takes 4 + 3 = 7 bytes and leaves the
    // "d" unread.
    Typed const s = ReadTyped(Join({BE32(3), Text("abcd")}), StringTD(), StringTD(), {});
    EXPECT_EQ(s.result, mgNoErr);
    EXPECT_EQ(s.output, Join({BE32(3), Text("abc")}));
    EXPECT_EQ(s.position, 7);
    Typed const n = ReadTyped(Join({BE32(7), BE32(8)}), I32TD(), I32TD(), {});
    EXPECT_EQ(n.result, mgNoErr);
    EXPECT_EQ(n.output, BE32(7));
    EXPECT_EQ(n.position, 4);
    // A length past the end: an error, an empty output, the position kept.
    Typed const bad = ReadTyped(Join({BE32(0x7FFFFFF0), Text("a")}), StringTD(), StringTD(), {});
    // The string claims 0x7FFFFFF0 bytes and has one. The 4 bytes of its length were there to be
    // read, yet the position must go back to 0 and not stay at 4.
    EXPECT_NE(bad.result, mgNoErr);
    EXPECT_EQ(bad.output, BE32(0));
    EXPECT_EQ(bad.position, 0);
}

TEST_F(FileReadTest, DataOfVariableSizeLongerThanAFirstReadAreWhole) {
    // Strings past the first bytes read of the file, and more after them.
    std::string const longText(200000, 'x');
    // The three strings take 200004, 5 and 6 bytes, 200015 together.
    Bytes const file = Join({BE32(200000), Text(longText), BE32(1), Text("y"), BE32(2), Text("zz")});
    Typed const datum = ReadTyped(file, StringTD(), StringTD(), {});
    EXPECT_EQ(datum.result, mgNoErr);
    EXPECT_EQ(datum.output, Join({BE32(200000), Text(longText)}));
    // That is 4 bytes of length and 200000 of text. Whatever was read beyond them must be given
    // back, or the next read would miss the "y".
    EXPECT_EQ(datum.position, 200004);
    Typed const one = ReadTyped(file, StringTD(), StringArray(), {1});
    EXPECT_EQ(one.result, mgNoErr);
    EXPECT_EQ(one.output, Join({BE32(1), BE32(200000), Text(longText)}));
    EXPECT_EQ(one.position, 200004);
    Typed const all = ReadTyped(file, StringTD(), StringArray(), {-1});
    EXPECT_EQ(all.result, mgNoErr);
    EXPECT_EQ(all.count, std::vector<int32_t>{3});
    EXPECT_EQ(all.output,
              Join({BE32(3), BE32(200000), Text(longText), BE32(1), Text("y"), BE32(2), Text("zz")}));
    EXPECT_EQ(all.position, static_cast<int64_t>(file.size()));
    // Many short elements over several reads.
    Bytes const element = Join({BE32(1), Text("k")});
    Bytes many;
    for (int i = 0; i < 30000; ++i)
        many.insert(many.end(), element.begin(), element.end());
    // The file holds 30000 elements of 5 bytes and 25000 are asked for. As 5000 remain, the end of
    // the file plays no part in the result, and the position must be exactly 125000.
    Typed const counted = ReadTyped(many, StringTD(), StringArray(), {25000});
    EXPECT_EQ(counted.result, mgNoErr);
    EXPECT_EQ(counted.count, std::vector<int32_t>{25000});
    EXPECT_EQ(counted.position, 25000 * 5);
}

TEST_F(FileReadTest, BytesIntoStrings) {
    Put("/c/r", Text("abcdefgh"));
    uint32_t const refnum = Open("/c/r", kFPOpenExisting, 1);
    // Mode 1 counts from the end, and a null offset is accepted. The second seek again starts from
    // the end: 8 - 3 = 5, where "fgh" begins.
    EXPECT_EQ(FPSeek(refnum, nullptr, 0, 1, nullptr, nullptr, 0, 0), mgNoErr);
    int64_t const back3 = -3;
    EXPECT_EQ(FPSeek(refnum, nullptr, 0, 1, &back3, nullptr, 0, 0), mgNoErr);
    LStrHandle s = nullptr;
    int32_t count = 5;
    // Without a type map, the output is a string and the count is in bytes. Five are asked for and
    // three are left, so the three come back along with 4.
    EXPECT_EQ(FPReadBinary(refnum, 0, nullptr, &count, &s, nullptr, -1, -1, -1, 0, 0, nullptr), 4);
    EXPECT_EQ(Str(s), "fgh");
    EXPECT_EQ(Position(refnum), 8);
    // At the end of the file, asking for nothing is no error. The string must also lose the "fgh"
    // it held from the last read.
    count = 0;
    EXPECT_EQ(FPReadBinary(refnum, 0, nullptr, &count, &s, nullptr, -1, -1, -1, 0, 0, nullptr), mgNoErr);
    EXPECT_EQ(Str(s), "");
    // Seeking 10 bytes past the end: 4 and the position stays.
    int64_t const start2 = 2, past = 10;
    EXPECT_EQ(FPSeek(refnum, nullptr, 0, 0, &start2, nullptr, 0, 0), mgNoErr);
    EXPECT_EQ(FPSeek(refnum, nullptr, 0, 1, &past, nullptr, 0, 0), 4);
    EXPECT_EQ(Position(refnum), 2);
    // Before the start: 0 and 4.
    int64_t const before = -20;
    // Mode 2 counts from the current position, so this aims at 2 - 20 = -18. Unlike the seek past
    // the end, which leaves the position alone, this one moves it to 0.
    EXPECT_EQ(FPSeek(refnum, nullptr, 0, 2, &before, nullptr, 0, 0), 4);
    EXPECT_EQ(Position(refnum), 0);
    // The modes are 0, 1 and 2; a 3 is an argument error.
    EXPECT_EQ(FPSeek(refnum, nullptr, 0, 3, &before, nullptr, 0, 0), mgArgErr);
    // -1 is the lowest count with a meaning, so -2 is refused.
    count = -2;
    EXPECT_EQ(FPReadBinary(refnum, 0, nullptr, &count, &s, nullptr, -1, -1, -1, 0, 0, nullptr), mgArgErr);
    EXPECT_EQ(FPReadBinary(0x12345, 0, nullptr, &count, &s, nullptr, -1, -1, -1, 0, 0, nullptr), mgArgErr);
    EXPECT_EQ(RTFPClose(refnum), mgNoErr);
    DSDisposeHandle(reinterpret_cast<UHandle>(s));
}

TEST_F(FileReadTest, SizesOfFiles) {
    Put("/c/r", Text("abcdefgh"));
    uint32_t const refnum = Open("/c/r");
    int32_t eof32 = 0;
    int64_t eof64 = 0;
    // This form only asks, and it fills the 32-bit and the 64-bit output with the same size.
    EXPECT_EQ(FPEOF(refnum, nullptr, 0, 0, 0, &eof32, &eof64), mgNoErr);
    EXPECT_EQ(eof32, 8);
    EXPECT_EQ(eof64, 8);
    int64_t const two = 2;
    EXPECT_EQ(FPSeek(refnum, nullptr, 0, 0, &two, nullptr, 0, 0), mgNoErr);
    int64_t plus = 1;
    // This form sets the end of the file, counted here from the current position: 2 + 1 = 3, so
    // the 8 bytes are cut to "abc".
    EXPECT_EQ(FPEOF(refnum, nullptr, 0, 2, 1, nullptr, &plus), mgNoErr);
    EXPECT_EQ(Get("/c/r"), Text("abc"));
    EnginePath p("/c/r");
    int64_t size = 0;
    // The same primitive takes a path, marked by the 1, or a refnum, marked by the 0.
    EXPECT_EQ(FPGetOrSetFileSize(p.Arg(), 1, nullptr, 0, 0, 0, &size, nullptr), mgNoErr);
    EXPECT_EQ(size, 3);
    size = 5;
    // The size is set relative to the end of the file: 3 + 5 = 8, so the file grows again.
    EXPECT_EQ(FPGetOrSetFileSize(refnum, 0, nullptr, 0, 1, 1, &size, nullptr), mgNoErr);
    EXPECT_EQ(Get("/c/r").size(), 8u);
    EXPECT_EQ(FPGetOrSetFileSize(0x1234, 0, nullptr, 0, 0, 0, &size, nullptr), mgArgErr);
    EXPECT_EQ(FPLockRange(refnum, 0, 0, 4, 1), mgNoErr);
    // A length of -1 is refused, as is the position mode 3 in the next call.
    EXPECT_EQ(FPLockRange(refnum, 0, 0, -1, 1), mgArgErr);
    EXPECT_EQ(FPLockRange(refnum, 3, 0, 1, 1), mgArgErr);
    EXPECT_EQ(RTFPClose(refnum), mgNoErr);
}

class FileLinesTest : public FileReadTest {
protected:
    // Lines as strings, by FPReadText with the line flag and a count.
    std::vector<std::string> Lines(Bytes const& file, int32_t count, MgErr* result) {
        Put("/c/l", file);
        // The file is given by path and not by refnum, so this helper has no stream to close.
        EnginePath p("/c/l");
        TypeMap map({StringArray()});
        Datum out(StringArray());
        // Mode 2 with offset 0 starts at the current position, which is the start of a file just
        // opened.
        FPTextPosition position{0, 2, 0};
        *result = FPReadText(p.Arg(), 1, &position, &count, 1, 0, out.get(), map.get(), 1, -1, nullptr, 0, nullptr);
        Bytes const flat = out.Flat();
        std::vector<std::string> lines;
        // The flattened array begins with its 4-byte count, which is skipped. Each string then
        // follows as a 4-byte length and its bytes, so "a" and "bc" move at from 4 to 9 to 15. An
        // empty array is 4 bytes long, and the loop does not run.
        size_t at = 4;
        while (at + 4 <= flat.size()) {
            // The length is big-endian. Each byte is widened to uint32_t before the shift, because
            // as an int a byte above 0x7F shifted by 24 would run into the sign bit.
            uint32_t const n = uint32_t(flat[at]) << 24 | uint32_t(flat[at + 1]) << 16 | uint32_t(flat[at + 2]) << 8 |
                               flat[at + 3];
            lines.emplace_back(flat.begin() + static_cast<long>(at) + 4, flat.begin() + static_cast<long>(at + 4 + n));
            at += 4 + n;
        }
        return lines;
    }
};

TEST_F(FileLinesTest, LineEndsOfEachKind) {
    MgErr result = 1;
    // CR LF counts as one line end, and so does a CR by itself; the last line needs none.
    EXPECT_EQ(Lines({0x61, 0x0D, 0x0A, 0x62, 0x0D, 0x63}, -1, &result), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(result, mgNoErr);
    // A line feed at the end closes the last line and does not start an empty one.
    EXPECT_EQ(Lines(Text("a\nb\n"), -1, &result), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(result, mgNoErr);
    EXPECT_EQ(Lines(Text("a\nb\nc\n"), 2, &result), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(result, mgNoErr);
    // An empty line between two others is kept. Three lines are there and five were asked for, so
    // the result is 4.
    EXPECT_EQ(Lines(Text("a\n\nb"), 5, &result), (std::vector<std::string>{"a", "", "b"}));
    EXPECT_EQ(result, 4);
    // An empty file has no lines, not one empty line, and with a count of -1 that is no error.
    EXPECT_EQ(Lines({}, -1, &result), std::vector<std::string>{});
    EXPECT_EQ(result, mgNoErr);
}

// A CR that ends a 1024-byte chunk and the LF after it are one line end.
TEST_F(FileLinesTest, ACRAtTheEndOfAChunk) {
    // With chunks of 1024 bytes, 1023 letters and the CR fill the first one, and the LF is the
    // first byte of the second.
    Bytes file(kFPLineChunk - 1, 'x');
    file.push_back('\r');
    file.push_back('\n');
    file.push_back('y');
    Put("/c/l", file);
    uint32_t const refnum = Open("/c/l", kFPOpenExisting, 1);
    LStrHandle line = nullptr;
    FPTextPosition position{0, 2, 0};
    // A null count reads a single line into a string, and the line keeps its line end.
    EXPECT_EQ(FPReadText(refnum, 0, &position, nullptr, 1, 0, &line, nullptr, 0, -1, nullptr, 0, nullptr), mgNoErr);
    EXPECT_EQ(position.refnum, refnum);
    EXPECT_EQ(Str(line), std::string(kFPLineChunk - 1, 'x') + "\r\n");
    // The line and its two end bytes come to kFPLineChunk + 1, so the "y" that was read along with
    // the LF is given back.
    EXPECT_EQ(Position(refnum), kFPLineChunk + 1);
    // The last line has no line end: its text is delivered and the result is still 4.
    EXPECT_EQ(FPReadText(refnum, 0, &position, nullptr, 1, 0, &line, nullptr, 0, -1, nullptr, 0, nullptr), 4);
    EXPECT_EQ(Str(line), "y");
    // All lines of it: two.
    MgErr result = 1;
    // If the CR and the LF counted separately, there would be an empty line between the two and
    // the size would be 3.
    EXPECT_EQ(Lines(file, -1, &result).size(), 2u);
    EXPECT_EQ(RTFPClose(refnum), mgNoErr);
    DSDisposeHandle(reinterpret_cast<UHandle>(line));
}

// Lines read in chunks give back what follows the last one read.
TEST_F(FileLinesTest, TheNextReadStartsAfterTheLastLine) {
    Put("/c/l", Text("a\r\nbc\nd"));
    uint32_t const refnum = Open("/c/l", kFPOpenExisting, 1);
    TypeMap map({StringArray()});
    Datum out(StringArray());
    int32_t count = 1;
    FPTextPosition position{0, 2, 0};
    EXPECT_EQ(FPReadText(refnum, 0, &position, &count, 1, 0, out.get(), map.get(), 1, -1, nullptr, 0, nullptr),
              mgNoErr);
    EXPECT_EQ(out.Flat(), Join({BE32(1), BE32(1), Text("a")}));
    // The "a" and its CR LF take 3 bytes. The next call starts at the current position again, mode
    // 2, so it finds "bc" first.
    EXPECT_EQ(Position(refnum), 3);
    count = 5;
    // Five lines are asked for and two are left: both are delivered, with 4.
    EXPECT_EQ(FPReadText(refnum, 0, &position, &count, 1, 0, out.get(), map.get(), 1, -1, nullptr, 0, nullptr), 4);
    EXPECT_EQ(out.Flat(), Join({BE32(2), BE32(2), Text("bc"), BE32(1), Text("d")}));
    EXPECT_EQ(RTFPClose(refnum), mgNoErr);
}

TEST_F(FileLinesTest, TextWithoutTheLineFlag) {
    Put("/c/l", Text("a\r\nbc"));
    uint32_t const refnum = Open("/c/l", kFPOpenExisting, 1);
    LStrHandle s = nullptr;
    int32_t count = 10;
    FPTextPosition position{0, 2, 0};
    // Without the line flag the count is in characters and a line end does not stop the read. The
    // 1 after the flag turns CR LF into LF, so the 5 bytes of the file become 4 characters.
    EXPECT_EQ(FPReadText(refnum, 0, &position, &count, 0, 1, &s, nullptr, 0, -1, nullptr, 0, nullptr), 4);
    EXPECT_EQ(Str(s), "a\nbc");
    // Mode 0 with offset 1 starts at the CR. Conversion is off in the next read, so CR LF stays as
    // it is, and a null count reads the rest without an end-of-file error.
    position = {0, 0, 1};
    EXPECT_EQ(FPReadText(refnum, 0, &position, nullptr, 0, 0, &s, nullptr, 0, -1, nullptr, 0, nullptr), mgNoErr);
    EXPECT_EQ(Str(s), "\r\nbc");
    count = -2;
    EXPECT_EQ(FPReadText(refnum, 0, &position, &count, 0, 0, &s, nullptr, 0, -1, nullptr, 0, nullptr), mgArgErr);
    EXPECT_EQ(RTFPClose(refnum), mgNoErr);
    DSDisposeHandle(reinterpret_cast<UHandle>(s));
}

TEST_F(FileReadTest, ReadConvertReadsBigEndianAtThePositionGiven) {
    Put("/c/r", Join({BE32(5), BE32(6), BE32(7)}));
    uint32_t const refnum = Open("/c/r", kFPOpenExisting, 1);
    TypeMap map({I32TD(), I32Array()});
    Datum out(I32Array());
    // Mode 0 and offset 4 skip the first int32, the 5. The later 1 is the element type's place in
    // the map.
    FPReadConvertBlock block{refnum, nullptr, 0, 0, 4, map.get(), 1, 0};
    int32_t count = -1;
    int64_t position = 0;
    // The count is -1 here too, but reading to the end gives 4, where FPReadBinary succeeds. The
    // data are whole all the same, and the position is 4 + 2 * 4 = 12.
    EXPECT_EQ(FPReadConvert(&block, &count, 0, &position, out.get(), map.get(), 2, -1, 0, nullptr), 4);
    EXPECT_EQ(out.Flat(), Join({BE32(2), BE32(6), BE32(7)}));
    EXPECT_EQ(position, 12);
    // The mode lies in the block and not among the arguments; a value of 5 is refused.
    block.mode = 5;
    EXPECT_EQ(FPReadConvert(&block, &count, 0, &position, out.get(), map.get(), 2, -1, 0, nullptr), mgArgErr);
    EXPECT_EQ(RTFPClose(refnum), mgNoErr);
}

}  // namespace ZB_FILE_LOCAL
