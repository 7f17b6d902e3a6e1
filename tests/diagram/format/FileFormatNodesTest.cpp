/*
 * Runs the print and scan nodes on real files in a sandboxed host root and compares the bytes, the
 * bound variables and the position of the file mark. Values are bound by address with Add, and the
 * target is a path handle or a refnum, told apart by pathFlag. The fixture starts the file
 * primitives once the sandbox has its folder, and before stopping them it checks that no refnum is
 * still open. A test that asks for a refnum output therefore has to close it itself.
 */
#include "diagram/format/FileFormatNodes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "diagram/format/FormatCheck.h"
#include "diagram/format/FormatNodes.h"
#include "diagram/format/FormatTestValues.h"
#include "diagram/format/ScanEngine.h"
#include "execsupp/fileio/FileOpen.h"
#include "execsupp/fileio/FilePosition.h"
#include "execsupp/fileio/FileRefNums.h"
#include "manager/app/GenCallbackSlots.h"
#include "manager/path/PathText.h"
#include "manager/text/StringSupport.h"
#include "platform/HostRootSandbox.h"

namespace ZB_FILE_LOCAL {

// The format nodes with the file primitives in a host root of their own.
class FileFormatNodesTest : public FormatNodeTest {
protected:
    // The parents are created along with the folder, so tests can put files straight into /c.
    void SetUp() override {
        FormatNodeTest::SetUp();
        std::filesystem::create_directories(m_root.Host("/c/dir"));
        ASSERT_EQ(FPInitFilePrims(), mgNoErr);
    }
    void TearDown() override {
        for (Path_t** p : m_paths)
            FDestroyPath(&p);
        // This has to run while the primitives are still up. It catches a file left open by a node
        // as well as one left open by the test.
        EXPECT_EQ(FileRefNumsOpen(), 0);
        FPUnInitFilePrims();
        FormatNodeTest::TearDown();
    }

    // Gives the path handle as an integer, the form in which the nodes take a target. The fixture
    // keeps the handle until TearDown, so one argument can serve several calls, as in the round
    // trip test.
    uintptr_t PathArg(std::string const& text) {
        Path_t** p = nullptr;
        EXPECT_EQ(FTextToPath(text.c_str(), static_cast<int32_t>(text.size()), &p), mgNoErr);
        m_paths.push_back(p);
        return reinterpret_cast<uintptr_t>(p);
    }
    // The temporary stream closes at the end of the statement, so the bytes are in the file before
    // a node opens it. Binary mode keeps "\r\n" and "\n" as given.
    void Put(std::string const& enginePath, std::string const& bytes) {
        std::ofstream(m_root.Host(enginePath), std::ios::binary) << bytes;
    }
    std::string Get(std::string const& enginePath) const { return m_root.Read(enginePath); }
    bool Exists(std::string const& enginePath) const { return std::filesystem::exists(m_root.Host(enginePath)); }
    // A missing file is created, since the open mode is kFPOpenOrCreate. The caller closes the
    // refnum.
    uint32_t Open(std::string const& enginePath, int16_t access = 0) {
        uint32_t refnum = 0;
        EXPECT_EQ(FPOpenFilePrim(reinterpret_cast<Path_t**>(PathArg(enginePath)), kFPOpenOrCreate, access, &refnum),
                  mgNoErr);
        return refnum;
    }
    // Asks FPSeek for the mark. The start value of -1 keeps a call that stores nothing from
    // passing for position 0.
    int64_t Position(uint32_t refnum) {
        int64_t pos = -1;
        EXPECT_EQ(FPSeek(refnum, nullptr, 0, 2, nullptr, &pos, 0, 1), mgNoErr);
        return pos;
    }
    // Because values are bound by address, a test can change a variable and print again without
    // another Add.
    MgErr Print(std::string const& format, uintptr_t target, int32_t pathFlag, uint32_t* refnumOut = nullptr) {
        return DoFilPrintfNode(0, Str(format), target, pathFlag, refnumOut, Count(), List(), Map());
    }
    MgErr Scan(std::string const& format, uintptr_t target, int32_t pathFlag, uint32_t* refnumOut = nullptr,
               void* const* defaults = nullptr) {
        return DoFilScanfNode(0, Str(format), target, pathFlag, refnumOut, Count(), defaults, List(), Map());
    }
    // The result word at the head of the value list. After a scan it is 0, or the number, counted
    // from 1, of the output at which the scan stopped.
    int32_t Word0() { return reinterpret_cast<FormatValueList*>(m_list.data())->result; }

    HostRootSandbox m_root;
    std::vector<Path_t**> m_paths;
};

TEST_F(FileFormatNodesTest, PathIsWrittenAndClosedWithoutARefnumOutput) {
    int32_t n = -42;
    double x = 3.5;
    LStrHandle s = Str("one\ntwo");
    Add(kTDInt32, &n);
    Add(kTDFloat64, &x);
    Add(kTDString, &s);
    // The width counts the sign, so -42 in five places is "-0042". The doubled backslash hands the
    // node a two-character escape, which it turns into a line feed, while the string brings a real
    // one.
    EXPECT_EQ(Print("n=%05d x=%.2f s=%s\\n", PathArg("/c/out.txt"), 1), mgNoErr);
    EXPECT_EQ(FileRefNumsOpen(), 0);
    EXPECT_EQ(Get("/c/out.txt"), "n=-0042 x=3.50 s=one\ntwo\n");
}

TEST_F(FileFormatNodesTest, EmptyFormatWritesTheDefaultSpecifiers) {
    int32_t a = 3;
    int32_t b = 4;
    Add(kTDInt32, &a);
    Add(kTDInt32, &b);
    // With a null format each value gets its type's default conversion and a blank after it, hence
    // the blank at the end of "3 4 ".
    EXPECT_EQ(DoFilPrintfNode(0, nullptr, PathArg("/c/d.txt"), 1, nullptr, Count(), List(), Map()), mgNoErr);
    EXPECT_EQ(Get("/c/d.txt"), "3 4 ");
}

// Open or create: an existing file is written from its start, not cut.
TEST_F(FileFormatNodesTest, PathOfAnExistingFileWritesFromItsStart) {
    Put("/c/old.txt", "abcdef");
    int32_t n = 7;
    Add(kTDInt32, &n);
    // Two conversions for one value are refused, and the final text holds no trace of this call.
    EXPECT_EQ(Print("%d%d", PathArg("/c/old.txt"), 1), -84);
    EXPECT_EQ(Print("<%d>", PathArg("/c/old.txt"), 1), mgNoErr);
    // "<7>" replaces the three bytes "abc" and "def" stays. Opening with truncation would leave
    // "<7>" alone.
    EXPECT_EQ(Get("/c/old.txt"), "<7>def");
}

TEST_F(FileFormatNodesTest, RefnumOutputKeepsTheFileOpenAtItsMark) {
    int32_t n = 1;
    Add(kTDInt32, &n);
    uint32_t refnum = 0;
    EXPECT_EQ(Print("%d,", PathArg("/c/r.txt"), 1, &refnum), mgNoErr);
    ASSERT_TRUE(FIsARefNum(refnum));
    // "1," is two bytes. The next print adds the three bytes of "22;" there, which takes the mark
    // to 5.
    EXPECT_EQ(Position(refnum), 2);
    n = 22;
    uint32_t again = 0;
    // With pathFlag 0 the target is the refnum itself, and the same number comes back in the
    // output.
    EXPECT_EQ(Print("%d;", refnum, 0, &again), mgNoErr);
    EXPECT_EQ(again, refnum);
    EXPECT_EQ(Position(refnum), 5);
    EXPECT_EQ(RTFPClose(refnum), mgNoErr);
    EXPECT_EQ(Get("/c/r.txt"), "1,22;");
}

// Texts past the node's local buffer, with line feeds that grow in the file.
TEST_F(FileFormatNodesTest, LongTextsWithWideLineEndsAreWrittenWhole) {
    LStrHandle const saved = gEOLChar;
    gEOLChar = Str("\r\n");
    LStrHandle s = Str(std::string(600, '\n'));
    int32_t n = 5;
    Add(kTDString, &s);
    Add(kTDInt32, &n);
    // The 600 line feeds take 1200 bytes, the number fills 1000 places and the last line feed
    // takes two more, so 2202 bytes are due. The format holds a real line feed here, not an
    // escape, and it is widened too.
    MgErr const err = Print("%s%1000d\n", PathArg("/c/long.txt"), 1);
    // The line end is a global setting, so it is put back before the result is looked at.
    gEOLChar = saved;
    EXPECT_EQ(err, mgNoErr);
    std::string expected;
    for (int i = 0; i < 600; ++i)
        expected += "\r\n";
    expected += std::string(999, ' ') + "5\r\n";
    EXPECT_EQ(Get("/c/long.txt"), expected);
}

TEST_F(FileFormatNodesTest, FormatThenScanGivesTheValuesBack) {
    int32_t n = -17;
    double x = 0.25;
    LStrHandle s = Str("word");
    unsigned char flag = 1;
    Add(kTDInt32, &n);
    Add(kTDFloat64, &x);
    Add(kTDString, &s);
    Add(kTDBoolean, &flag);
    uintptr_t const path = PathArg("/c/rt.txt");
    ASSERT_EQ(Print("%d %.3f %s %s\n", path, 1), mgNoErr);
    // The variables are cleared so that values left from the print cannot pass for scanned ones.
    n = 0;
    x = 0;
    flag = 0;
    LStrHandle old = s;
    s = nullptr;
    EXPECT_EQ(Scan("%d %f %s %s", path, 1), mgNoErr);
    EXPECT_EQ(Word0(), 0);
    EXPECT_EQ(n, -17);
    // 0.25 is exact in binary and in three decimals, so the round trip can be compared without a
    // tolerance.
    EXPECT_EQ(x, 0.25);
    EXPECT_EQ(Text(s), "word");
    EXPECT_EQ(flag, 1);
    // Only a new handle from the scan is added to m_handles; the old one came from Str and must
    // not be listed a second time.
    if (s != old)
        m_handles.push_back(s);
    EXPECT_EQ(FileRefNumsOpen(), 0);
}

// The scan leaves the mark after what it took; the next scan goes on there.
TEST_F(FileFormatNodesTest, ScansGoOnFromTheMark) {
    Put("/c/nums.txt", "12 34\n56");
    int32_t a = 0;
    Add(kTDInt32, &a);
    uint32_t refnum = 0;
    EXPECT_EQ(Scan("%d", PathArg("/c/nums.txt"), 1, &refnum), mgNoErr);
    EXPECT_EQ(a, 12);
    EXPECT_EQ(Position(refnum), 2);
    // From position 2 the format takes the blank, "34" and the line feed, which is four bytes and
    // leaves the mark at 6.
    EXPECT_EQ(Scan(" %d\n", refnum, 0), mgNoErr);
    EXPECT_EQ(a, 34);
    EXPECT_EQ(Position(refnum), 6);
    EXPECT_EQ(Scan("%d", refnum, 0), mgNoErr);
    EXPECT_EQ(a, 56);
    // At the end of the file the output takes its default.
    int32_t dflt = 9;
    void* const defaults[] = {&dflt};
    EXPECT_EQ(Scan("%d", refnum, 0, nullptr, defaults), -kScanMismatch);
    EXPECT_EQ(Word0(), 1);
    EXPECT_EQ(a, 9);
    EXPECT_EQ(RTFPClose(refnum), mgNoErr);
}

TEST_F(FileFormatNodesTest, ShortFileGivesTheDefaultAndTheOutputNumber) {
    Put("/c/short.txt", "12");
    int32_t a = 0;
    int32_t b = 5;
    Add(kTDInt32, &a);
    Add(kTDInt32, &b);
    int32_t dflt = 77;
    // The null entry gives the first output no default. It needs none, since "12" is read before
    // the file runs out.
    void* const defaults[] = {nullptr, &dflt};
    EXPECT_EQ(Scan("%d %d", PathArg("/c/short.txt"), 1, nullptr, defaults), -kScanMismatch);
    EXPECT_EQ(Word0(), 2);
    EXPECT_EQ(a, 12);
    EXPECT_EQ(b, 77);
}

// Line ends of the format match the platform's in a file.
TEST_F(FileFormatNodesTest, ScanMatchesPlatformLineEnds) {
    Put("/c/crlf.txt", "1\r\n2");
    int32_t a = 0;
    int32_t b = 0;
    Add(kTDInt32, &a);
    Add(kTDInt32, &b);
    LStrHandle const saved = gEOLChar;
    gEOLChar = Str("\r\n");
    // The single line feed of the format has to take both bytes of "\r\n" for the second number to
    // be reached.
    MgErr const err = Scan("%d\\n%d", PathArg("/c/crlf.txt"), 1);
    gEOLChar = saved;
    EXPECT_EQ(err, mgNoErr);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 2);
}

// Targets that cannot be used: the print node writes nothing and returns
// the error negated; the scan node gives the defaults and the scan result.
TEST_F(FileFormatNodesTest, BadTargetsAreErrors) {
    std::filesystem::create_directories(m_root.Host("/c/folder"));
    // A number that was once valid, so the case covers a stale refnum and not just a made-up one.
    uint32_t const closed = Open("/c/closed.txt");
    ASSERT_EQ(RTFPClose(closed), mgNoErr);
    struct {
        char const* name;
        uintptr_t target;
        int32_t pathFlag;
        MgErr print;
        MgErr scan;
    } const cases[] = {
        {"not a refnum", 0x1234, 0, -mgArgErr, -mgArgErr},
        {"closed refnum", closed, 0, -mgArgErr, -mgArgErr},
        {"empty path", PathArg(""), 1, -kFPNotAbsolutePathErr, -kFPNotAbsolutePathErr},
        {"folder", PathArg("/c/folder"), 1, -kFPIsAFolderErr, -kFPIsAFolderErr},
        {"missing file", PathArg("/c/missing.txt"), 1, mgNoErr, fnfErr},
    };
    int32_t a = 1;
    Add(kTDInt32, &a);
    for (auto const& c : cases) {
        // Starting from 99 shows that a failing node sets the refnum output to 0 and does not just
        // leave it alone.
        uint32_t refnum = 99;
        a = 3;
        int32_t dflt = 8;
        void* const defaults[] = {&dflt};
        EXPECT_EQ(Scan("%d", c.target, c.pathFlag, &refnum, defaults), c.scan) << c.name;
        EXPECT_EQ(a, 8) << c.name;
        EXPECT_EQ(Word0(), 1) << c.name;
        EXPECT_EQ(refnum, 0u) << c.name;
        // The missing file has no print error to expect, because printing opens or creates.
        // Running it would also make the file whose absence is checked after the loop.
        if (c.print) {
            EXPECT_EQ(Print("%d", c.target, c.pathFlag, &refnum), c.print) << c.name;
            EXPECT_EQ(refnum, 0u) << c.name;
        }
    }
    EXPECT_FALSE(Exists("/c/missing.txt"));
    EXPECT_FALSE(Exists("/c/folder/x"));
}

// A refnum the scan node opened by path is read-only.
TEST_F(FileFormatNodesTest, ScanOpensReadOnly) {
    Put("/c/ro.txt", "5");
    int32_t a = 0;
    Add(kTDInt32, &a);
    uint32_t refnum = 0;
    EXPECT_EQ(Scan("%d", PathArg("/c/ro.txt"), 1, &refnum), mgNoErr);
    EXPECT_EQ(a, 5);
    {
        // The use ends with this block, before the refnum is closed.
        FileRefNumUse use(refnum);
        ASSERT_TRUE(use.Live());
        EXPECT_EQ(use.Info().access, 1);
    }
    EXPECT_EQ(RTFPClose(refnum), mgNoErr);
}

TEST_F(FileFormatNodesTest, CheckCodesComeBeforeTheFile) {
    LStrHandle s = Str("x");
    Add(kTDString, &s);
    struct {
        char const* format;
        MgErr result;
    } const cases[] = {{"%d", -kFormatBadType}, {"%q", -kFormatBadLetter}, {"%s %s", -kFormatTooManySpecs}};
    // The print node would create the file if it opened it, so its absence afterwards shows that
    // the format is checked against the values first.
    for (auto const& c : cases) {
        EXPECT_EQ(Print(c.format, PathArg("/c/none.txt"), 1), c.result) << c.format;
        EXPECT_EQ(Scan(c.format, PathArg("/c/none.txt"), 1), c.result) << c.format;
    }
    EXPECT_FALSE(Exists("/c/none.txt"));
    // A count of 0 is answered with -1, although a value is bound in the list.
    EXPECT_EQ(DoFilScanfNode(0, Str("%s"), PathArg("/c/none.txt"), 1, nullptr, 0, nullptr, List(), Map()), -1);
}

TEST_F(FileFormatNodesTest, SlotsHoldTheFileNodes) {
    // The slots are filled by the install call, so it has to succeed before they are compared with
    // the routines' addresses.
    ASSERT_EQ(InstallFormatNodeGenCallbacks(), mgNoErr);
    EXPECT_EQ(GenCallbackSlotRoutine(417), reinterpret_cast<uintptr_t>(&DoFilScanfNode));
    EXPECT_EQ(GenCallbackSlotRoutine(418), reinterpret_cast<uintptr_t>(&DoFilPrintfNode));
}

}  // namespace ZB_FILE_LOCAL
