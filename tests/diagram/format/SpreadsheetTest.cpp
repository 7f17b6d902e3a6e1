/*
 * Checks ArrayToTable and TableToArray against literal text and against each other. Table lays a
 * strided view over a flat vector of int32 values and returns the text written from it, while
 * ReadInts parses text and hands the new array to Take, which copies out its sizes and values.
 * Both get an array type from ArrayEntry and pass its index along with the type map. The
 * end-of-line string is a global, so the fixture fixes it for the length of a test and puts it
 * back afterwards. Tests that build string arrays or expect the array to be freed make the calls
 * themselves, because ownership differs there.
 */
#include "diagram/format/Spreadsheet.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/core/ArraySizing.h"
#include "diagram/format/FormatTestValues.h"
#include "manager/text/StringSupport.h"
#include "typedesc/container/TDArrayHandles.h"

namespace ZB_FILE_LOCAL {

// A view with room for three dimensions.
struct SubArray3 {
    unsigned char* data;
    // Size and byte stride of each dimension, outermost first: a 2 by 2 table of int32_t is 2, 8,
    // 2, 4, and the unused last pair stays zero.
    int32_t pairs[6];
};

class SpreadsheetTest : public FormatNodeTest {
protected:
    void SetUp() override {
        FormatNodeTest::SetUp();
        // The previous handle is kept so that TearDown can put it back; with "\n" fixed here, the
        // expected tables don't depend on the platform's line ending.
        m_savedEol = gEOLChar;
        gEOLChar = Str("\n");
    }
    void TearDown() override {
        gEOLChar = m_savedEol;
        for (UHandle h : m_arrays)
            DSDisposeHandle(h);
        m_arrays.clear();
        FormatNodeTest::TearDown();
    }
    // The map entry of an array of dims dimensions of built-in entry elt.
    int32_t ArrayEntry(int32_t elt, int32_t dims) {
        // The index returned is that of the last map entry, so this relies on AddType appending at
        // the end.
        AddType(TDR(TDRArray(dims, GetBuiltInTD(elt))), nullptr);
        return Count() - 1;
    }
    // Takes at most three sizes, since the view holds three pairs. A null format or delimiter is
    // passed on as a length of zero.
    std::string Table(std::vector<int32_t> const& values, std::vector<int32_t> const& sizes, char const* format,
                      char const* delimiter = nullptr) {
        SubArray3 view{reinterpret_cast<unsigned char*>(const_cast<int32_t*>(values.data())), {}};
        int32_t stride = sizeof(int32_t);
        // Strides are built from the innermost dimension outwards. Sizes {2, 2, 2} give 4 for the
        // columns, 8 for the rows and 16 for the pages.
        for (size_t d = sizes.size(); d-- > 0;) {
            view.pairs[2 * d] = sizes[d];
            view.pairs[2 * d + 1] = stride;
            stride *= sizes[d];
        }
        int32_t const entry = ArrayEntry(kTDInt32, int32_t(sizes.size()));
        LStrHandle out = nullptr;
        std::string const f = format ? format : "";
        std::string const dl = delimiter ? delimiter : "";
        // ASSERT_EQ can't be used in a function that returns a value, so a failure is recorded
        // here and the function still returns its text.
        EXPECT_EQ(ArrayToTable(reinterpret_cast<SpreadsheetSubArray const*>(&view), Map(), entry, int32_t(f.size()),
                               reinterpret_cast<unsigned char const*>(f.data()), &out, int32_t(dl.size()),
                               reinterpret_cast<unsigned char const*>(dl.data())),
                  mgNoErr);
        m_handles.push_back(out);
        return Text(out);
    }
    struct Read {
        std::vector<int32_t> sizes;
        std::vector<int32_t> values;
    };
    // The null handle makes TableToArray create the array. The final 0 goes with a delimiter given
    // as plain bytes and a length; LongerDelimitersAreTriedFirst passes 1 with a list of strings
    // instead.
    Read ReadInts(std::string const& table, int32_t dims, char const* format = "%d", char const* delimiter = nullptr) {
        int32_t const entry = ArrayEntry(kTDInt32, dims);
        UHandle h = nullptr;
        std::string const dl = delimiter ? delimiter : "";
        EXPECT_EQ(TableToArray(int32_t(table.size()), reinterpret_cast<unsigned char const*>(table.data()),
                               int32_t(std::strlen(format)), reinterpret_cast<unsigned char const*>(format), Map(),
                               entry, &h, int32_t(dl.size()), dl.data(), 0),
                  mgNoErr);
        return Take(h, dims, GetBuiltInTD(kTDInt32));
    }
    // Registers the handle before reading it, so TearDown disposes the array whatever the test
    // finds later. A null handle gives empty sizes and values.
    Read Take(UHandle h, int32_t dims, TDR const& elt) {
        Read r;
        if (!h)
            return r;
        m_arrays.push_back(h);
        auto const* words = reinterpret_cast<int32_t const*>(*h);
        // The array begins with one int32_t size per dimension. Where the elements start depends
        // on their type as well, hence ArrayHeaderSize below.
        r.sizes.assign(words, words + dims);
        int32_t const n = ArrayHandleEltCount(h, dims);
        auto const* first = reinterpret_cast<int32_t const*>(*h + ArrayHeaderSize(elt, dims));
        r.values.assign(first, first + n);
        return r;
    }

    LStrHandle m_savedEol = nullptr;
    // Array handles for TearDown to dispose. Strings held as elements are not covered and have to
    // be released by the test.
    std::vector<UHandle> m_arrays;
};

TEST_F(SpreadsheetTest, TwoDimensionsRoundTrip) {
    // With no delimiter given, tab separates the cells, and the last row gets a line end like the
    // others.
    EXPECT_EQ(Table({1, 2, 3, 4}, {2, 2}, "%d"), "1\t2\n3\t4\n");
    Read const r = ReadInts("1\t2\n3\t4\n", 2);
    EXPECT_EQ(r.sizes, (std::vector<int32_t>{2, 2}));
    EXPECT_EQ(r.values, (std::vector<int32_t>{1, 2, 3, 4}));
}

TEST_F(SpreadsheetTest, OneDimensionIsOneLine) {
    EXPECT_EQ(Table({5, 6, 7}, {3}, "%d", ","), "5,6,7\n");
    Read const r = ReadInts("5,6,7\n", 1, "%d", ",");
    EXPECT_EQ(r.sizes, (std::vector<int32_t>{3}));
    EXPECT_EQ(r.values, (std::vector<int32_t>{5, 6, 7}));
}

// One dimension: line breaks are cell text, but for a final one.
TEST_F(SpreadsheetTest, OneDimensionKeepsLineBreaksInCells) {
    int32_t const entry = ArrayEntry(kTDString, 1);
    // Tab is the separator here, so "a\nb" stays one cell, while the closing "\r\n" is dropped
    // from "c" and adds no third cell.
    std::string const table = "a\nb\tc\r\n";
    UHandle h = nullptr;
    ASSERT_EQ(TableToArray(int32_t(table.size()), reinterpret_cast<unsigned char const*>(table.data()), 2,
                           reinterpret_cast<unsigned char const*>("%s"), Map(), entry, &h, 0, nullptr, 0),
              mgNoErr);
    ASSERT_NE(h, nullptr);
    m_arrays.push_back(h);
    EXPECT_EQ(reinterpret_cast<int32_t const*>(*h)[0], 2);
    auto const* first = reinterpret_cast<LStrHandle const*>(*h + ArrayHeaderSize(GetBuiltInTD(kTDString), 1));
    EXPECT_EQ(Text(first[0]), "a\nb");
    EXPECT_EQ(Text(first[1]), "c");
    // The elements are handles of their own, so they go before TearDown disposes the array that
    // holds them.
    for (int i = 0; i < 2; ++i)
        DSDisposeHandle(reinterpret_cast<UHandle>(first[i]));
}

TEST_F(SpreadsheetTest, ShortRowsReadAsEmptyCells) {
    // The widest row sets the column count: three cells and one cell make a 2 by 3 array, with the
    // two absent cells read as 0.
    Read const r = ReadInts("1\t2\t3\n4\n", 2);
    EXPECT_EQ(r.sizes, (std::vector<int32_t>{2, 3}));
    EXPECT_EQ(r.values, (std::vector<int32_t>{1, 2, 3, 4, 0, 0}));
    // "\r\n" counts as one line break, and a last row without a line end is still a row.
    Read const crlf = ReadInts("1\t2\r\n3\t4", 2);
    EXPECT_EQ(crlf.sizes, (std::vector<int32_t>{2, 2}));
    EXPECT_EQ(crlf.values, (std::vector<int32_t>{1, 2, 3, 4}));
}

TEST_F(SpreadsheetTest, PagesHaveHeaderLines) {
    std::string const table = Table({1, 2, 3, 4, 5, 6, 7, 8}, {2, 2, 2}, "%d");
    // Each page has a line with its indices in front and an empty line behind. Reading the same
    // text back must not take either for a row.
    EXPECT_EQ(table, "[0, 0, 0]\n1\t2\n3\t4\n\n[1, 0, 0]\n5\t6\n7\t8\n\n");
    Read const r = ReadInts(table, 3);
    EXPECT_EQ(r.sizes, (std::vector<int32_t>{2, 2, 2}));
    EXPECT_EQ(r.values, (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 7, 8}));
}

// Header indices raise the outer sizes; sizes whose product is not the
// element count are reset to columns, rows and pages.
TEST_F(SpreadsheetTest, HeaderIndicesSizeTheOuterDimensions) {
    // Page index 1 raises the outer size to 2, and 2 * 1 * 1 agrees with the two elements read, so
    // the sizes stand.
    Read const raised = ReadInts("[0, 0, 0]\n1\n\n[1, 0, 0]\n2\n\n", 3);
    EXPECT_EQ(raised.sizes, (std::vector<int32_t>{2, 1, 1}));
    EXPECT_EQ(raised.values, (std::vector<int32_t>{1, 2}));
    // Index 5 asks for six pages, but 6 * 1 * 2 is 12 and just two elements were read, so the
    // sizes fall back to one page, one row and two columns.
    Read const reset = ReadInts("[5, 0, 0]\n1\t2\n\n", 3);
    EXPECT_EQ(reset.sizes, (std::vector<int32_t>{1, 1, 2}));
    EXPECT_EQ(reset.values, (std::vector<int32_t>{1, 2}));
}

TEST_F(SpreadsheetTest, LongerDelimitersAreTriedFirst) {
    // The shorter delimiter is first in the list, so going by list order would leave " 2" as the
    // second cell. Trying ", " first takes the space away with the comma.
    LStrHandle items[2] = {Str(","), Str(", ")};
    // Zeroed 64-bit words give aligned room for the size and two handles, without an allocation
    // that would need disposing.
    std::vector<uint64_t> block(4, 0);
    auto list = reinterpret_cast<LStrArray*>(block.data());
    list->dimSize = 2;
    list->elt[0] = items[0];
    list->elt[1] = items[1];
    // A handle is a pointer to a pointer, so the address of this local can be passed as the handle
    // of the list.
    LStrArray* listPtr = list;
    int32_t const entry = ArrayEntry(kTDInt32, 1);
    std::string const table = "1, 2,3";
    UHandle h = nullptr;
    ASSERT_EQ(TableToArray(int32_t(table.size()), reinterpret_cast<unsigned char const*>(table.data()), 2,
                           reinterpret_cast<unsigned char const*>("%d"), Map(), entry, &h, 0, &listPtr, 1),
              mgNoErr);
    Read const r = Take(h, 1, GetBuiltInTD(kTDInt32));
    EXPECT_EQ(r.values, (std::vector<int32_t>{1, 2, 3}));
}

TEST_F(SpreadsheetTest, StringsReadIntoHandles) {
    int32_t const entry = ArrayEntry(kTDString, 2);
    std::string const table = "ab\tc\nd\te f\n";
    UHandle h = nullptr;
    ASSERT_EQ(TableToArray(int32_t(table.size()), reinterpret_cast<unsigned char const*>(table.data()), 0, nullptr,
                           Map(), entry, &h, 0, nullptr, 0),
              mgNoErr);
    ASSERT_NE(h, nullptr);
    auto const* first = reinterpret_cast<LStrHandle const*>(*h + ArrayHeaderSize(GetBuiltInTD(kTDString), 2));
    std::vector<std::string> texts;
    for (int i = 0; i < 4; ++i)
        texts.push_back(Text(first[i]));
    EXPECT_EQ(texts, (std::vector<std::string>{"ab", "c", "d", "e f"}));
    // The view lies directly over the elements just read: a row is two handles wide and a column
    // one, so writing it must give the input text again.
    SubArray3 view{*h + ArrayHeaderSize(GetBuiltInTD(kTDString), 2),
                   {2, int32_t(2 * sizeof(LStrHandle)), 2, int32_t(sizeof(LStrHandle)), 0, 0}};
    LStrHandle out = nullptr;
    ASSERT_EQ(ArrayToTable(reinterpret_cast<SpreadsheetSubArray const*>(&view), Map(), entry, 0, nullptr, &out, 0,
                           nullptr),
              mgNoErr);
    m_handles.push_back(out);
    EXPECT_EQ(Text(out), table);
    // A table of length zero releases the array and nulls the variable. That is why h is not put
    // into m_arrays, where it would be disposed a second time.
    UHandle emptied = h;
    ASSERT_EQ(TableToArray(0, nullptr, 0, nullptr, Map(), entry, &emptied, 0, nullptr, 0), mgNoErr);
    EXPECT_EQ(emptied, nullptr);
}

TEST_F(SpreadsheetTest, AnEmptyTableFreesTheArray) {
    int32_t const entry = ArrayEntry(kTDInt32, 2);
    UHandle h = nullptr;
    std::string const table = "1\t2\n";
    ASSERT_EQ(TableToArray(int32_t(table.size()), reinterpret_cast<unsigned char const*>(table.data()), 0, nullptr,
                           Map(), entry, &h, 0, nullptr, 0),
              mgNoErr);
    ASSERT_NE(h, nullptr);
    // Here h itself is passed, so the caller's variable must come back null. It too stays out of
    // m_arrays, as this call ends the array's life.
    ASSERT_EQ(TableToArray(0, reinterpret_cast<unsigned char const*>(""), 0, nullptr, Map(), entry, &h, 0, nullptr, 0),
              mgNoErr);
    EXPECT_EQ(h, nullptr);
}

TEST_F(SpreadsheetTest, AnOverflowingViewIsRefused) {
    std::vector<int32_t> const values(1, 0);
    SubArray3 view{reinterpret_cast<unsigned char*>(const_cast<int32_t*>(values.data())),
                   {0x10000, 4, 0x10000, 4, 0, 0}};
    int32_t const entry = ArrayEntry(kTDInt32, 2);
    LStrHandle out = nullptr;
    EXPECT_EQ(ArrayToTable(reinterpret_cast<SpreadsheetSubArray const*>(&view), Map(), entry, 0, nullptr, &out, 0,
                           nullptr),
              mFullErr);
    EXPECT_EQ(out, nullptr);
}

}  // namespace ZB_FILE_LOCAL
