/*
 * Checks that path text turns into path handles and back, in the engine's own syntax, the
 * platform-independent one, and, for reading, Windows and Mac text. The parse helpers flatten a
 * parser's result into a Parsed value, which ExpectParses holds against a table row; the writer
 * tests go the other way, from a type and a list of names to text. An empty name in these lists
 * stands for one step up. Path handles go into OwnedPath, while string handles and C strings are
 * disposed of by hand. The default I/O path is shared state that the home-folder tests change.
 */
#include "manager/path/PathText.h"

#include "manager/path/PathFormatReader.h"
#include "manager/report/DebugStream.h"
#include "platform/PlatformFiles.h"
#include "support/CapturedReports.h"
#include "support/PathTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ZB_FILE_LOCAL {

using EngineTextParsers = ZoneTest;
using EngineTextWriters = ZoneTest;
using PlatformIndependentText = ZoneTest;
using WindowsText = ZoneTest;
using MacText = ZoneTest;
using PathReaders = ZoneTest;

using Names_t = std::vector<std::string>;

struct Parsed {
    MgErr err;
    int type;
    Names_t names;
};

// Takes any reader class, so the Windows and Mac tables share one route. The null handle asks for
// a new path; BuildIntoAnExistingHandle covers the other case.
template <class Reader>
Parsed Parse(const std::string& text) {
    Reader reader(text.data(), static_cast<int32_t>(text.size()));
    Path_t** p = nullptr;
    MgErr err = BuildPathFromReader(reader, &p);
    OwnedPath owned(p);
    if (!p)
        return {err, -1, {}};
    return {err, Type(p), Names(p)};
}

Parsed ParseEngineText(const std::string& text) {
    Path_t** p = nullptr;
    MgErr err = FTextToPath(text.data(), static_cast<int32_t>(text.size()), &p);
    OwnedPath owned(p);
    return p ? Parsed{err, Type(p), Names(p)} : Parsed{err, -1, {}};
}

struct TextCase {
    std::string text;
    int type;
    Names_t names;
};

void ExpectParses(Parsed got, const TextCase& c) {
    EXPECT_EQ(got.err, 0) << '"' << c.text << '"';
    EXPECT_EQ(got.type, c.type) << '"' << c.text << '"';
    EXPECT_EQ(got.names, c.names) << '"' << c.text << '"';
}

// A fixed answer for "~" while a test runs.
class HomeFolder : public ZoneTest {
protected:
    // This folder is why "~/docs" has to come out as the names c, home and docs. The destructor
    // puts "/c" back so that the next test does not inherit it.
    HomeFolder() { PlatformSetDefaultIOPath("/c/home"); }
    ~HomeFolder() override { PlatformSetDefaultIOPath("/c"); }
};

using EngineText = HomeFolder;

TEST_F(EngineText, Parses) {
    // A ".." removes the name before it, as in "/x/y/../z"; with nothing left to remove it becomes
    // an empty name and the path is relative, so "/.." gives type 1 and one empty name. Empty
    // elements and "." vanish, but a doubled slash at the very start counts as a step up. A tilde
    // is expanded only as the first element, and "~someone" gives the same folder as "~".
    const TextCase cases[] = {
        {"", 0, {}},
        {"/", 0, {}},
        {".", 1, {}},
        {"a/./b//c/", 1, {"a", "b", "c"}},
        {"/x/y/../z", 0, {"x", "z"}},
        {"../a", 1, {"", "a"}},
        {"./../a", 1, {"", "a"}},
        {"/a/b/", 0, {"a", "b"}},
        {"//x", 1, {"", "x"}},
        {"/..", 1, {""}},
        {"a\\b:c", 1, {"a\\b:c"}},
        {"~/docs", 0, {"c", "home", "docs"}},
        {"~", 0, {"c", "home"}},
        {"~someone/x", 0, {"c", "home", "x"}},
        {"/a/~/b", 0, {"a", "~", "b"}},
    };
    for (const TextCase& c : cases)
        ExpectParses(ParseEngineText(c.text), c);
}

TEST_F(EngineText, LongNamesAreCut) {
    const std::string name(300, 'q');
    // Names are cut, not refused: 300 bytes become 255, the most a single length byte can count,
    // and the parse still returns 0.
    ExpectParses(ParseEngineText("/d/" + name + "/e"), {"", 0, {"d", std::string(255, 'q'), "e"}});
    // A user name that does not fit 255 bytes is not expanded.
    const std::string user(256, 'u');
    // The tilde takes one of the 255 bytes, which leaves 254 of the 256 letters. The path is
    // relative because no home folder was put in front.
    ExpectParses(ParseEngineText("~" + user + "/x"), {"", 1, {"~" + std::string(254, 'u'), "x"}});
    const std::string fits(255, 'u');
    ExpectParses(ParseEngineText("~" + fits + "/x"), {"", 0, {"c", "home", "x"}});
}

TEST_F(EngineText, HomeAnswersThatAreNotExpanded) {
    // An answer that is empty or itself begins with a tilde leaves "~" as a plain name in a
    // relative path.
    PlatformSetDefaultIOPath("~elsewhere");
    ExpectParses(ParseEngineText("~/x"), {"", 1, {"~", "x"}});
    PlatformSetDefaultIOPath("");
    ExpectParses(ParseEngineText("~/x"), {"", 1, {"~", "x"}});
    char buf[256];
    PlatformSetDefaultIOPath("/c/home");
    FGetHomeDirCStr("anyone", buf);
    EXPECT_STREQ(buf, "/c/home");
}

TEST_F(EngineTextParsers, NullAndErrorCases) {
    CapturedReports reports;
    Path_t** p = nullptr;
    // Null text counts as empty text whatever the length says, so this call succeeds and reports
    // at kDPrintf, while FFileSystemCStrToPath below refuses null with mgArgErr and a warning.
    EXPECT_EQ(FTextToPath(nullptr, 5, &p), 0);
    OwnedPath owned(p);
    EXPECT_TRUE(FIsEmptyPath(p));
    EXPECT_EQ(Type(p), fAbsPath);
    EXPECT_TRUE(reports.contains("FTextToPath: NULL text passed in"));
    EXPECT_EQ(reports.last().level, kDPrintf);

    EXPECT_EQ(FFileSystemCStrToPath(nullptr, &p), mgArgErr);
    EXPECT_TRUE(reports.contains("FFileSystemCStrToPath: don't pass NULL for text"));
    EXPECT_EQ(reports.last().level, kDWarn);
    EXPECT_EQ(FFileSystemCStrToPath("/q/r", &p), 0);
    EXPECT_EQ(Names(p), (Names_t{"q", "r"}));
    EXPECT_EQ(FTextToPath("/a", 2, nullptr), mgArgErr);

    // More components than a path holds.
    std::string many;
    // The loop runs once more than kMaxPathComponents, so the text has exactly one name too many.
    for (int i = 0; i <= kMaxPathComponents; ++i)
        many += "a/";
    LStr** s = reinterpret_cast<LStr**>(DSNewHandle(static_cast<uint32_t>(sizeof(int32_t) + many.size())));
    (*s)->cnt = static_cast<int32_t>(many.size());
    std::memcpy((*s)->str, many.data(), many.size());
    // The failed parse leaves p usable with type fNotAPath, and the next call fills it again. A
    // count of 4 then limits the same buffer to "a/a/", which gives two names.
    EXPECT_EQ(FStringToPath(s, &p), mgArgErr);
    EXPECT_EQ(Type(p), fNotAPath);
    (*s)->cnt = 4;
    EXPECT_EQ(FFileSystemStringToPath(s, &p), 0);
    EXPECT_EQ(Names(p), (Names_t{"a", "a"}));
    DSDisposeHandle(reinterpret_cast<UHandle>(s));
    EXPECT_EQ(FStringToPath(nullptr, &p), 0);
    EXPECT_TRUE(FIsEmptyPath(p));
    // p has been passed to several calls since owned took it, so owned first lets go of its handle
    // and then takes whatever p holds now.
    owned.release();
    owned.reset(p);
}

TEST_F(EngineTextWriters, Writes) {
    struct Case {
        int type;
        std::initializer_list<std::string> names;
        std::string text;
    } cases[] = {
        {0, {}, "/"},          {1, {}, "."},          {2, {}, ""},           {0, {"a", "b"}, "/a/b"},
        {1, {"", "a"}, "../a"}, {1, {"a", ""}, "a/.."}, {0, {"x", ""}, "/x/.."}, {1, {"a", "b"}, "a/b"},
        {3, {"\\\\s\\h", "d"}, ""},
    };
    for (const auto& c : cases) {
        OwnedPath p(NewPath(c.type, c.names));
        EXPECT_EQ(Text(p.get()), c.text);
    }
    EXPECT_EQ(Text(nullptr), "");
}

TEST_F(EngineTextWriters, TwoPasses) {
    OwnedPath p = Owned(0, {"x", "y"});
    union {
        LStr s;
        unsigned char bytes[16];
    } buf = {};
    // A count of -1 asks for the size: the call stores 4 in cnt, and that value then serves as the
    // room offered to the second call, which writes "/x/y".
    buf.s.cnt = -1;
    EXPECT_EQ(FPathToText(p.get(), &buf.s), 0);
    EXPECT_EQ(buf.s.cnt, 4);
    EXPECT_EQ(FPathToText(p.get(), &buf.s), 0);
    EXPECT_EQ(buf.s.cnt, 4);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buf.s.str), 4), "/x/y");

    // Too little room: nothing is written.
    buf.bytes[4] = '#';
    buf.s.cnt = 3;
    EXPECT_EQ(FPathToText(p.get(), &buf.s), mgArgErr);
    EXPECT_EQ(buf.s.cnt, 3);
    buf.s.cnt = 10;
    OwnedPath none = Owned(2, {});
    EXPECT_EQ(FPathToText(none.get(), &buf.s), 0);
    EXPECT_EQ(buf.s.cnt, 0);

    OwnedPath bad = Owned(0, {});
    (*bad.get())->type = 8;
    buf.s.cnt = -1;
    EXPECT_EQ(FPathToText(bad.get(), &buf.s), mgArgErr);
    EXPECT_EQ(FPathToText(p.get(), nullptr), mgArgErr);
}

TEST_F(EngineTextWriters, LongStringsAndCStrings) {
    OwnedPath p = Owned(0, {"x"});
    LStr** s = nullptr;
    ASSERT_EQ(FPathToDSString(p.get(), &s), 0);
    EXPECT_EQ((*s)->cnt, 2);
    EXPECT_EQ(std::string(reinterpret_cast<char*>((*s)->str), 3), std::string("/x\0", 3));
    // Four bytes of count, two of text and a terminating zero that cnt leaves out.
    EXPECT_EQ(DSGetHandleSize(reinterpret_cast<UHandle>(s)), 4 + 2 + 1);
    OwnedPath longer = Owned(0, {"abc", "def"});
    EXPECT_EQ(FPathToAZString(longer.get(), &s), 0);
    EXPECT_EQ(std::string(reinterpret_cast<char*>((*s)->str)), "/abc/def");
    EXPECT_EQ(FPathToFileSystemDSString(nullptr, &s), mgArgErr);
    EXPECT_EQ(FPathToFileSystemDSString(p.get(), &s), 0);
    EXPECT_EQ((*s)->cnt, 2);
    DSDisposeHandle(reinterpret_cast<UHandle>(s));

    UHandle c = PathToCString(longer.get());
    ASSERT_NE(c, nullptr);
    EXPECT_STREQ(reinterpret_cast<char*>(*c), "/abc/def");
    EXPECT_EQ(DSGetHandleSize(c), 9);
    DSDisposeHandle(c);
    c = PathToCStringAdapter(p.get(), nullptr);
    EXPECT_STREQ(reinterpret_cast<char*>(*c), "/x");
    DSDisposeHandle(c);

    char* text = nullptr;
    ASSERT_EQ(FPathToCStrPtr(longer.get(), &text), 0);
    EXPECT_STREQ(text, "/abc/def");
    DSDisposePtr(reinterpret_cast<UPtr>(text));

    // Four names of 255, 255, 255 and 254 characters plus four slashes make 1023. Appending "/e"
    // brings 1025, and the call then returns mFullErr and clears text, which still held the
    // disposed pointer.
    OwnedPath huge = Owned(0, {std::string(255, 'a'), std::string(255, 'b'), std::string(255, 'c'),
                               std::string(254, 'd')});
    ASSERT_EQ(FPathToCStrPtr(huge.get(), &text), 0);  // exactly 1023 characters
    EXPECT_EQ(std::strlen(text), 1023u);
    DSDisposePtr(reinterpret_cast<UPtr>(text));
    FAppendName(huge.get(), PName("e"));
    EXPECT_EQ(FPathToCStrPtr(huge.get(), &text), mFullErr);
    EXPECT_EQ(text, nullptr);
}

TEST_F(EngineTextWriters, StdString) {
    OwnedPath p = Owned(0, {"abc", "def"});
    EXPECT_EQ(PathTextString(p.get()), "/abc/def");
    EXPECT_EQ(PathTextString(nullptr), "");
}

TEST_F(EngineTextWriters, DebugStream) {
    CapturedReports reports;
    OwnedPath p = Owned(0, {"a", "b"});
    DebugStream("test", 1, "", kDPrintf) << "path " << p.get();
    EXPECT_EQ(reports.last().text, "path /a/b");
    DebugStream("test", 1, "", kDPrintf) << static_cast<Path_t**>(nullptr);
    EXPECT_EQ(reports.last().text, "NULL");
    // One slash and 251 letters are the longest path the stream prints; with one more letter a
    // placeholder replaces the whole path instead of a cut one.
    OwnedPath edge = Owned(0, {std::string(251, 'e')});  // 252 characters
    DebugStream("test", 1, "", kDPrintf) << edge.get();
    EXPECT_EQ(reports.last().text, "/" + std::string(251, 'e'));
    OwnedPath tooLong = Owned(0, {std::string(252, 'e')});
    DebugStream("test", 1, "", kDPrintf) << tooLong.get();
    EXPECT_EQ(reports.last().text, "<path too long>");
}

Parsed ParseIndependent(const char* text) {
    Path_t** p = nullptr;
    MgErr err = ConvertPlatformIndependentTextToPath(&p, text);
    OwnedPath owned(p);
    return p ? Parsed{err, Type(p), Names(p)} : Parsed{err, -1, {}};
}

TEST_F(PlatformIndependentText, Parses) {
    // Two leading slashes start a network path only if another slash follows the server name, so
    // "//ab" falls back to an empty name and "ab". Server and share are joined with backslashes
    // into one first name. A lone "/" gives an empty relative path here, not the absolute one of
    // the engine syntax.
    const TextCase cases[] = {
        {"", 0, {}},
        {"/", 1, {}},
        {"//server/share/dir", 3, {"\\\\server\\share", "dir"}},
        {"//server/share", 3, {"\\\\server\\share"}},
        {"//server/", 3, {"\\\\server\\"}},
        {"//ab", 1, {"", "ab"}},
        {"/a/b", 0, {"a", "b"}},
        {"/ab", 0, {"ab"}},
        {"a/./b/../c", 1, {"a", "c"}},
        {"../x", 1, {"", "x"}},
    };
    for (const TextCase& c : cases)
        ExpectParses(ParseIndependent(c.text.c_str()), c);

    CapturedReports reports;
    Parsed none = ParseIndependent(nullptr);
    EXPECT_EQ(none.err, 0);
    EXPECT_EQ(none.type, 0);
    EXPECT_TRUE(reports.contains("ConvertPlatformIndependentTextToPathNew: NULL text passed in"));
}

TEST_F(PlatformIndependentText, LongNetworkNameStaysWithinAComponent) {
    const std::string text = "//" + std::string(300, 's') + "/share/x";
    Parsed got = ParseIndependent(text.c_str());
    ASSERT_EQ(got.err, 0);
    EXPECT_EQ(got.type, fUNCPath);
    ASSERT_EQ(got.names.size(), 2u);
    // Two backslashes in front and one behind leave 252 bytes for the 300-letter server name, and
    // the share no longer fits. The rest of the text is still parsed, so a second name follows.
    EXPECT_EQ(got.names[0].size(), 255u);
    EXPECT_EQ(got.names[0].substr(0, 3), "\\\\s");
    EXPECT_EQ(got.names[0].back(), '\\');
}

TEST_F(PlatformIndependentText, Writes) {
    struct Case {
        int type;
        std::initializer_list<std::string> names;
        std::string text;
    } cases[] = {
        {0, {}, ""},  {1, {}, ""},  {0, {"a", "b"}, "/a/b"}, {1, {"", "a"}, "../a"},
        {3, {"\\\\server\\share", "dir"}, "//server/share/dir"},
    };
    for (const auto& c : cases) {
        OwnedPath p(NewPath(c.type, c.names));
        LStr** s = nullptr;
        ASSERT_EQ(ConvertPathToPlatformIndependentText(p.get(), &s), 0);
        EXPECT_EQ(std::string(reinterpret_cast<char*>((*s)->str), static_cast<size_t>((*s)->cnt)), c.text);
        EXPECT_EQ((*s)->str[(*s)->cnt], 0);
        EXPECT_EQ(DSGetHandleSize(reinterpret_cast<UHandle>(s)), 5 + (*s)->cnt);
        DSDisposeHandle(reinterpret_cast<UHandle>(s));
    }
    // Without the network option a network path has no text.
    OwnedPath unc = Owned(3, {"\\\\server\\share"});
    // The last argument of the call below carries the options; 0 still succeeds and returns a
    // valid handle with a count of 0, which has to be disposed of like the others.
    LStr** s = nullptr;
    ASSERT_EQ(PathToPlatformIndependentLStr(unc.get(), &s, 0), 0);
    EXPECT_EQ((*s)->cnt, 0);
    DSDisposeHandle(reinterpret_cast<UHandle>(s));
}

TEST_F(PlatformIndependentText, NetworkPathsRoundTrip) {
    OwnedPath p = Owned(3, {"\\\\srv\\vol", "a", "b"});
    LStr** s = nullptr;
    ASSERT_EQ(ConvertPathToPlatformIndependentText(p.get(), &s), 0);
    Path_t** back = nullptr;
    ASSERT_EQ(ConvertPlatformIndependentTextToPath(&back, reinterpret_cast<char*>((*s)->str)), 0);
    OwnedPath owned(back);
    EXPECT_EQ(FPathCmp(back, p.get()), 0);
    DSDisposeHandle(reinterpret_cast<UHandle>(s));
}

TEST_F(WindowsText, Parses) {
    // A leading backslash without a drive gets drive C. The drive letter becomes the first name
    // with its case kept, and "C:dir" is absolute just like "C:\dir". A forward slash does not
    // separate names, so "a/b" is one name.
    const TextCase cases[] = {
        {"C:\\dir", 0, {"C", "dir"}},
        {"c:\\dir\\file.txt", 0, {"c", "dir", "file.txt"}},
        {"\\dir", 0, {"C", "dir"}},
        {"dir\\name", 1, {"dir", "name"}},
        {".\\a\\..\\b", 1, {"b"}},
        {"\\\\server\\share\\x", 3, {"\\\\server\\share", "x"}},
        {"C:", 0, {"C"}},
        {"C::dir", 0, {"C", "dir"}},
        {"C:dir", 0, {"C", "dir"}},
        {"", 0, {}},
        {"a/b", 1, {"a/b"}},
    };
    for (const TextCase& c : cases)
        ExpectParses(Parse<PathFormatReaderWin>(c.text), c);
}

TEST_F(MacText, Parses) {
    // In text that is not empty, a leading colon or no colon at all makes the path relative. An
    // empty element further on means one step up, so in "a::b" it cancels a, while ".." is an
    // ordinary name.
    const TextCase cases[] = {
        {"vol:dir:name", 0, {"vol", "dir", "name"}},
        {":a:b", 1, {"a", "b"}},
        {"name", 1, {"name"}},
        {"a::b", 0, {"b"}},
        {"", 0, {}},
        {"vol:", 0, {"vol"}},
        {"a:..:b", 0, {"a", "..", "b"}},
    };
    for (const TextCase& c : cases)
        ExpectParses(Parse<PathFormatReaderMac>(c.text), c);
}

TEST_F(PathReaders, ElementsOfTheIterator) {
    const std::string text = "a//bb/./c";
    PathFormatReaderUnix reader(text.data(), static_cast<int32_t>(text.size()));
    std::vector<std::string> names;
    unsigned char name[256];
    for (auto it = reader.FirstElement(); it.HasMore(); it.Next()) {
        EXPECT_EQ(it.Extract(name), 1);
        names.push_back(FromPStr(name));
    }
    EXPECT_EQ(names, (Names_t{"a", "bb", "c"}));

    const std::string longText(300, 'x');
    PathFormatReaderUnix longReader(longText.data(), 300);
    auto it = longReader.FirstElement();
    ASSERT_TRUE(it.HasMore());
    // A return of 0 says that the name was cut; its 255 characters and the length byte fill the
    // 256-byte buffer.
    EXPECT_EQ(it.Extract(name), 0);
    EXPECT_EQ(name[0], 255);
}

TEST_F(PathReaders, BuildIntoAnExistingHandle) {
    OwnedPath p = Owned(0, {"old", "names", "here"});
    Path_t** var = p.get();
    PathFormatReaderUnix reader("rel/x", 5);
    // A non-null handle is refilled in place: var still equals the handle that p owns, so there is
    // nothing more to dispose of, and none of the three old names remain.
    EXPECT_EQ(BuildPathFromReader(reader, &var), 0);
    EXPECT_EQ(var, p.get());
    EXPECT_EQ(Type(var), fRelPath);
    EXPECT_EQ(Names(var), (Names_t{"rel", "x"}));
    EXPECT_EQ(BuildPathFromReader(reader, nullptr), mgArgErr);
}

}  // namespace ZB_FILE_LOCAL
