// The error-code file reader and the cache it fills.
#include "execsupp/errors/ErrorCodeCache.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/HostRootSandbox.h"
#include "support/PathTestSupport.h"
#include "support/ZoneTest.h"

namespace ZB_FILE_LOCAL {

// Error-file text is built in memory, parsed into an ErrorCodeCache and read back through the
// cache's text, count and family queries. The parameterized suite feeds the files of each case, in
// order, into one fresh cache, then checks how the last file was judged and what text one code
// ended up with. The fixed tests that follow look at state that builds up over several calls, such
// as merged families and replaced texts. The last test puts a real file under a sandbox root,
// because ParseFiles takes paths and not text.
std::string const kSeparator = "\n=========================\n";
std::string const kHead = "<?xml version=\"1.0\"?>\n<qldocument>\n";

// Entries read before any family declaration go to "Other". kSeparator goes between the texts of
// one code, and ", " between the display names of one family.
ErrorCodeCache NewCache() {
    return ErrorCodeCache("Other", kSeparator, ", ");
}

// The code's text, or "<none>".
std::string TextOf(ErrorCodeCache const& cache, int32_t code) {
    // The cache hands out a handle that the caller must dispose, so the text is copied into a
    // std::string first. Null means the code has no text.
    LStrHandle const h = cache.GetText(code);
    if (!h)
        return "<none>";
    std::string text(reinterpret_cast<char const*>((*h)->str), static_cast<size_t>((*h)->cnt));
    DSDisposeHandle(reinterpret_cast<UHandle>(h));
    return text;
}

// A declaration applies to the entries after it until the next one, so the order in which a test
// joins these pieces decides each entry's family.
std::string Family(std::string const& name, std::string const& display) {
    return "<qlcomment>\n<qlfamily familyname=\"" + name + "\" displayname=\"" + display + "\">\n</qlcomment>\n";
}

// Both markers must start their lines: one space before the opening marker makes the reader skip
// the entry and report kErrorFileFormat.
std::string Entry(int32_t code, std::string const& text) {
    return "<qlerror code=\"" + std::to_string(code) + "\">\n" + text + "\n</qlerror>\n";
}

struct ParseCase {
    char const* name;
    std::vector<std::string> files;
    int32_t code;
    std::string text;     // "<none>": no text
    MgErr result;         // the last code of the last file
    // Only the two rows with a bad header pass false; the default lets the others leave this out.
    bool accepted = true;  // the last file's header matched
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of the raw
// bytes of the struct.
void PrintTo(ParseCase const& c, std::ostream* os) {
    *os << c.name;
}

class ErrorCodeFilesTest : public ZoneTest, public ::testing::WithParamInterface<ParseCase> {};

TEST_P(ErrorCodeFilesTest, ReadsAsTheFormatSays) {
    ParseCase const& c = GetParam();
    ErrorCodeCache cache = NewCache();
    MgErr result = mgNoErr;
    bool accepted = false;
    // Texts add up in the cache over the files, but accepted and result are overwritten on each
    // pass, so just the last file's values are checked.
    for (std::string const& file : c.files)
        accepted = cache.ParseText(file.data(), file.size(), false, &result);
    EXPECT_EQ(accepted, c.accepted);
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(TextOf(cache, c.code), c.text);
}

// Two kinds of failure are kept apart. A bad header refuses the file but leaves the result at
// mgNoErr, while a bad entry in an accepted file gives kErrorFileFormat and loses only itself:
// "abc" is dropped and code 8 is still read. Trimming works on the end of a text alone, so "
// Indented\t \n\n" becomes "  Indented". Families join by name and not by reading order, which is
// why B is parsed before A and yet comes second.
INSTANTIATE_TEST_SUITE_P(
    Inputs, ErrorCodeFilesTest,
    ::testing::Values(
        ParseCase{"DeclarationWithEncoding",
                  {"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<qldocument>\n" + Entry(7, "Seven") + "</qldocument>\n"},
                  7, "Seven", mgNoErr},
        ParseCase{"SingleQuotesRefused", {"<?xml version='1.0'?>\n<qldocument>\n" + Entry(7, "Seven")}, 7, "<none>",
                  mgNoErr, false},
        ParseCase{"SecondLineMustOpenTheDocument", {"<?xml version=\"1.0\"?>\n<doc>\n" + Entry(7, "Seven")}, 7,
                  "<none>", mgNoErr, false},
        ParseCase{"CarriageReturnsOnly",
                  {"<?xml version=\"1.0\"?>\r<qldocument>\r<qlerror code=\"5000\">\rLine one\rLine two  "
                   "\r</qlerror>\r"},
                  5000, "Line one\nLine two", mgNoErr},
        ParseCase{"CarriageReturnLineFeed",
                  {"<?xml version=\"1.0\"?>\r\n<qldocument>\r\n<qlerror code=\"5000\">\r\nLine one\r\nLine two  "
                   "\r\n</qlerror>\r\n"},
                  5000, "Line one\nLine two", mgNoErr},
        ParseCase{"TrailingBlanksAndEmptyLinesTrimmed", {kHead + Entry(-12, "  Indented\t \n\n")}, -12, "  Indented",
                  mgNoErr},
        ParseCase{"TwoFamiliesJoinInNameOrder",
                  {kHead + Family("B", "Bee") + Entry(9, "from B"), kHead + Family("A", "Ay") + Entry(9, "from A")}, 9,
                  "from A" + kSeparator + "from B", mgNoErr},
        ParseCase{"SameCodeTwiceInOneFamily", {kHead + Entry(9, "one") + Entry(9, "two")}, 9,
                  "one" + kSeparator + "two", mgNoErr},
        ParseCase{"LettersForACode", {kHead + "<qlerror code=\"abc\">\nlost\n</qlerror>\n" + Entry(8, "kept")}, 8,
                  "kept", kErrorFileFormat},
        ParseCase{"EntitiesKeptAsWritten", {kHead + Entry(3, "&amp;")}, 3, "&amp;", mgNoErr},
        ParseCase{"IndentedMarkerIsNoEntry", {kHead + " " + Entry(3, "lost")}, 3, "<none>", kErrorFileFormat},
        ParseCase{"MarkersInsideAnEntryAreText", {kHead + "<qlerror code=\"3\">\n<qlcomment>\n</qlerror>\n"}, 3,
                  "<qlcomment>", mgNoErr},
        ParseCase{"EntryWithoutItsClosingLineDropped", {kHead + "<qlerror code=\"3\">\nopen"}, 3, "<none>",
                  kErrorFileFormat},
        ParseCase{"QuestionMarksAreNoText", {kHead + Entry(4, "???")}, 4, "<none>", mgNoErr},
        ParseCase{"NothingReadAfterTheDocumentEnds", {kHead + "</qldocument>\n" + Entry(4, "late")}, 4, "<none>",
                  mgNoErr}),
    [](::testing::TestParamInfo<ParseCase> const& info) { return std::string(info.param.name); });

class ErrorCodeCacheTest : public ZoneTest {};

TEST_F(ErrorCodeCacheTest, DisplayNamesOfOneFamilyMerge) {
    ErrorCodeCache cache = NewCache();
    // Starting from an error shows that ParseText writes mgNoErr on success and doesn't leave the
    // old value standing.
    MgErr result = kErrorFileFormat;
    std::string const x = kHead + Family("B", "X") + Entry(1, "one");
    std::string const y = kHead + Family("B", "Y") + Entry(2, "two");
    cache.ParseText(x.data(), x.size(), false, &result);
    EXPECT_EQ(result, mgNoErr);
    cache.ParseText(y.data(), y.size(), false, &result);
    std::vector<std::string> names;
    cache.GetFamilyDisplayNames(&names);
    // Both files declare family B, so there is one family whose display names are joined. The
    // joined string is then the only key that finds it: "X" alone gives an empty name.
    EXPECT_EQ(names, std::vector<std::string>{"X, Y"});
    EXPECT_EQ(cache.GetFamilyNameFromDisplayName("X, Y"), "B");
    EXPECT_EQ(cache.GetFamilyNameFromDisplayName("X"), "");
}

TEST_F(ErrorCodeCacheTest, CodeInTwoFamiliesCountsTwice) {
    ErrorCodeCache cache = NewCache();
    MgErr result = mgNoErr;
    std::string const text = kHead + Family("A", "a") + Entry(9, "A's") + Family("B", "b") + Entry(9, "B's") + Entry(10, "x");
    cache.ParseText(text.data(), text.size(), false, &result);
    EXPECT_EQ(cache.NumDefinitions(9), 2);
    EXPECT_EQ(cache.NumDefinitions(10), 1);
    EXPECT_EQ(cache.NumDefinitions(11), 0);
    EXPECT_EQ(TextOf(cache, 9), "A's" + kSeparator + "B's");
    // Three bytes for each text, and 27 for the separator: 25 equals signs between two newlines.
    EXPECT_EQ(TextOf(cache, 9).size(), 3 + 27 + 3u);
    // An entry is a code within a family, so 9 counts twice and 10 once. GetCodes below lists 9 a
    // single time.
    EXPECT_EQ(cache.NumEntries(), 3u);
    EXPECT_EQ(cache.NumFamilies(), 2u);
    std::vector<std::pair<int32_t, std::string>> codes;
    EXPECT_EQ(cache.GetCodesInFamily("B", &codes), 2);
    EXPECT_EQ(codes, (std::vector<std::pair<int32_t, std::string>>{{9, "B's"}, {10, "x"}}));
    EXPECT_EQ(cache.GetCodes(), (std::vector<int32_t>{9, 10}));
}

TEST_F(ErrorCodeCacheTest, EntriesWithoutAFamilyGoToTheDefault) {
    ErrorCodeCache cache = NewCache();
    MgErr result = mgNoErr;
    std::string const text = kHead + Entry(5, "five");
    cache.ParseText(text.data(), text.size(), false, &result);
    // With a null list the call just counts.
    EXPECT_EQ(cache.GetCodesInFamily("Other", nullptr), 1);
    EXPECT_EQ(cache.NumFamilies(), 1u);
    // A declaration is ignored when asked.
    std::string const declared = kHead + Family("F", "f") + Entry(6, "six");
    // The true argument makes the reader skip the family declaration, so code 6 joins code 5 in
    // "Other" and F is never created.
    cache.ParseText(declared.data(), declared.size(), true, &result);
    EXPECT_EQ(cache.GetCodesInFamily("Other", nullptr), 2);
    EXPECT_EQ(cache.GetCodesInFamily("F", nullptr), 0);
}

TEST_F(ErrorCodeCacheTest, SetTextReplacesEveryFamilysText) {
    ErrorCodeCache cache = NewCache();
    MgErr result = mgNoErr;
    std::string const text = kHead + Family("A", "a") + Entry(9, "A's") + Family("B", "b") + Entry(9, "B's");
    cache.ParseText(text.data(), text.size(), false, &result);
    // The result tells whether the code was already known. Both families' texts are replaced, so
    // the joined text holds "new" twice.
    EXPECT_TRUE(cache.SetText(9, "new"));
    EXPECT_EQ(TextOf(cache, 9), "new" + kSeparator + "new");
    // False is no failure here: the unknown code 77 is added with its text.
    EXPECT_FALSE(cache.SetText(77, "fresh"));
    EXPECT_EQ(TextOf(cache, 77), "fresh");
    cache.Clear();
    EXPECT_EQ(cache.NumEntries(), 0u);
    EXPECT_EQ(TextOf(cache, 9), "<none>");
}

TEST_F(ErrorCodeCacheTest, FilesThatCannotBeReadGiveThree) {
    HostRootSandbox root;
    std::filesystem::create_directories(root.Host("/c"));
    // The temporary stream closes at the end of this statement, so the file is complete before
    // ParseFiles opens it.
    std::ofstream(root.Host("/c/good-errors.txt")) << kHead << Entry(1, "one");
    OwnedPath good = Owned(fAbsPath, {"c", "good-errors.txt"});
    OwnedPath missing = Owned(fAbsPath, {"c", "missing-errors.txt"});
    ErrorCodeCache cache = NewCache();
    // A file that can't be read doesn't stop the load: the good file's text is there although the
    // call returns an error.
    EXPECT_EQ(cache.ParseFiles({good.get(), missing.get()}, false), kErrorFileUnreadable);
    EXPECT_EQ(TextOf(cache, 1), "one");
    // With the order turned round, the good read that comes last must not wipe out the earlier
    // error.
    EXPECT_EQ(cache.ParseFiles({missing.get(), good.get()}, false), kErrorFileUnreadable);
}

}  // namespace ZB_FILE_LOCAL
