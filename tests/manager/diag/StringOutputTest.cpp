// Text sinks: file sinks in their open modes, the console sinks, the factories, forks, the
// engine's own conversions, and prints that reach a sink from inside its own print.

#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "DbgTestSupport.h"
#include "manager/diag/FileLoc.h"
#include "manager/diag/StringOutput.h"
#include "manager/memory/MemoryManager.h"
#include "manager/path/PathManager.h"
#include "manager/path/PathText.h"
#include "platform/HostRootSandbox.h"
#include "support/ProcessZone.h"

namespace ZB_FILE_LOCAL {

// Fixture whose sinks write through engine paths such as /c/tmp/out.txt while the checks look at
// the host files behind them. The sandbox does the mapping both ways: Host turns an engine path
// into a host path and Read returns the content found there.
class StringOutputTest : public ::testing::Test {
protected:
    // A fatal failure here makes gtest skip the test body, so no test runs without a zone. The
    // directory has to exist before a sink opens a file in it.
    void SetUp() override {
        ASSERT_EQ(EnsureProcessZone(), mgNoErr);
        std::filesystem::create_directories(m_box.Host("/c/tmp"));
    }
    std::string Read(char const* engine) {
        return m_box.Read(engine);
    }
    HostRootSandbox m_box;
};

TEST_F(StringOutputTest, FileSinkReplacesOrAppends) {
    std::unique_ptr<FileLoc> loc = FileLoc::Create(kFileLocFullPath, "/c/tmp/out.txt", 0);
    // The temporary stream closes at the end of this statement, so the old line is on disk before
    // the sink opens the file.
    std::ofstream(m_box.Host("/c/tmp/out.txt")) << "old\n";
    {
        // The block ends the sink's life before the file is read. The second block reads while its
        // sink is still open and therefore needs Flush first.
        StringOutputFile out(*loc);
        out.Open(StringOutput::kOpenAppend);
        ASSERT_TRUE(out.IsOpen());
        EXPECT_EQ(out.PrintData("%s %d\n", "more", 2), 1u);
    }
    EXPECT_EQ(Read("/c/tmp/out.txt"), "old\nmore 2\n");
    {
        StringOutputFile out(*loc);
        out.Open(StringOutput::kOpenNew);
        out.PrintData("%s", "fresh");
        out.Flush();
        EXPECT_EQ(Read("/c/tmp/out.txt"), "fresh");
    }
}

TEST_F(StringOutputTest, OpenModesOnAnExistingFile) {
    struct Case {
        int32_t mode;
        char const* expected;
    };
    // The raw value 2 is passed through the cast below and is expected to keep the old text, just
    // as append does.
    Case const cases[] = {{StringOutput::kOpenNew, "new"}, {StringOutput::kOpenAppend, "old\nnew"}, {2, "old\nnew"}};
    std::unique_ptr<FileLoc> loc = FileLoc::Create(kFileLocLogFile, "modes.txt", 0);
    for (Case const& c : cases) {
        // Written anew for each case; otherwise the append case would start from the "new" that
        // the case before it left.
        std::ofstream(m_box.Host("/c/tmp/modes.txt")) << "old\n";
        {
            std::unique_ptr<StringOutput> out = NewStringOutputFile(*loc);
            out->Open(static_cast<StringOutput::OpenMode>(c.mode));
            out->PrintData("%s", "new");
        }
        EXPECT_EQ(Read("/c/tmp/modes.txt"), c.expected) << c.mode;
    }
}

TEST_F(StringOutputTest, AFileThatCannotBeOpenedDropsItsText) {
    // SetUp makes only /c/tmp, so the directory /c/none is absent and Open fails.
    std::unique_ptr<FileLoc> loc = FileLoc::Create(kFileLocFullPath, "/c/none/out.txt", 0);
    StringOutputFile out(*loc);
    out.Open(StringOutput::kOpenNew);
    EXPECT_FALSE(out.IsOpen());
    EXPECT_EQ(out.PrintData("%s", "a"), 1u);
    // The print count goes on rising although the text is dropped: 1, then 2. A caller can't tell
    // from it that nothing was written; IsOpen tells.
    EXPECT_EQ(out.PrintData("%s", "b"), 2u);
    out.Flush();
    // Printing before Open writes nothing either.
    StringOutputFile unopened(*FileLoc::Create(kFileLocFullPath, "/c/tmp/never.txt", 0));
    unopened.PrintData("%s", "x");
    EXPECT_FALSE(std::filesystem::exists(m_box.Host("/c/tmp/never.txt")));
}

// Each kind of sink has its own limit, and the rest of a longer text is lost without a sign in the
// return value: 3000 characters leave 2048 in a file or on the standard error sink, and 600 leave
// 512 on the console sink.
TEST_F(StringOutputTest, LongTextsAreCutAtTheBuffer) {
    std::unique_ptr<FileLoc> loc = FileLoc::Create(kFileLocLogFile, "long.txt", 0);
    StringOutputFile out(*loc);
    out.Open(StringOutput::kOpenNew);
    out.PrintData("%s", std::string(3000, 'y').c_str());
    out.Flush();
    EXPECT_EQ(Read("/c/tmp/long.txt"), std::string(2048, 'y'));

    testing::internal::CaptureStderr();
    StringOutputDPrintf console;
    console.PrintData("%s", std::string(600, 'z').c_str());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), std::string(512, 'z'));

    // GetCapturedStderr ended the previous capture, so a new one must start before the next sink
    // prints. Neither of these two sinks is opened first, unlike a file sink.
    testing::internal::CaptureStderr();
    std::unique_ptr<StringOutput> err = NewStringOutputStdErr();
    EXPECT_EQ(err->PrintData("%s", std::string(3000, 'e').c_str()), 1u);
    err->Flush();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), std::string(2048, 'e'));
}

TEST_F(StringOutputTest, SinksFormatWithTheEnginesConversions) {
    Path_t** path = nullptr;
    ASSERT_EQ(FTextToPath("/c/a/b.vi", 9, &path), mgNoErr);
    // Four bytes for the count and two for the characters. There is no terminator, so %H has to go
    // by cnt.
    LStrHandle word = reinterpret_cast<LStrHandle>(DSNewHandle(4 + 2));
    ASSERT_NE(word, nullptr);
    (*word)->cnt = 2;
    (*word)->str[0] = 'h';
    (*word)->str[1] = 'i';
    std::unique_ptr<FileLoc> loc = FileLoc::Create(kFileLocLogFile, "engine.txt", 0);
    {
        std::unique_ptr<StringOutput> out = NewStringOutputFile(*loc);
        out->Open(StringOutput::kOpenNew);
        // %z takes a path handle and %H a string handle, both still alive here. %x gives
        // upper-case digits: 171 is 10 * 16 + 11, hence AB.
        out->PrintData("%z|%H|%x|%.1f\n", path, word, 171, 2.5);
        // Numbered arguments: the second one, "a", is printed before the first, "b".
        out->PrintData("%2$s%1$s", "b", "a");
    }
    FDestroyPath(&path);
    DSDisposeHandle(reinterpret_cast<UHandle>(word));
    EXPECT_EQ(Read("/c/tmp/engine.txt"), "/c/a/b.vi|hi|AB|2.5\nab");
}

TEST_F(StringOutputTest, ForkWritesTheSameTextToBoth) {
    auto* a = new CapturedOutput;
    auto* b = new CapturedOutput;
    {
        // The last argument says whether the fork owns its sinks. With false, both can still be
        // read and deleted after the block.
        StringOutputFork fork(a, b, false);
        fork.Open(StringOutput::kOpenNew);
        EXPECT_EQ(fork.PrintData("%d-%s;", 7, "x"), 1u);
        fork.PrintData("%d", 8);
        fork.Flush();
    }
    // Not owned: both outlive the fork.
    EXPECT_EQ(a->text, "7-x;8");
    EXPECT_EQ(b->text, "7-x;8");
    // Read after the fork is gone, so its destruction adds no flush to a sink it doesn't own.
    EXPECT_EQ(a->flushes, 1);
    // This fork owns a and deletes it at the end of the test, which is why only b is deleted by
    // hand. The null side is passed over.
    StringOutputFork half(nullptr, a, true);
    half.PrintData("%s", "!");
    EXPECT_EQ(a->text, "7-x;8!");
    delete b;
    StringOutputFork none(nullptr, nullptr, true);
    // With no sink at all the count stays 0, where a single live sink would give 1.
    EXPECT_EQ(none.PrintData("%s", "lost"), 0u);
}

TEST_F(StringOutputTest, AForkOverAFileAndStandardErrorWritesBoth) {
    std::unique_ptr<FileLoc> loc = FileLoc::Create(kFileLocLogFile, "both.txt", 0);
    testing::internal::CaptureStderr();
    {
        // release hands both sinks to the owning fork; its end closes the file before the read
        // below.
        StringOutputFork fork(NewStringOutputFile(*loc).release(), NewStringOutputStdErr().release(), true);
        fork.Open(StringOutput::kOpenNew);
        EXPECT_EQ(fork.PrintData("%s=%d;", "n", 12), 1u);
        // The count is per print on the fork, not per sink: two prints into two sinks give 2, not
        // 4.
        EXPECT_EQ(fork.PrintData("%s", "end"), 2u);
        fork.Flush();
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "n=12;end");
    EXPECT_EQ(Read("/c/tmp/both.txt"), "n=12;end");
}

TEST_F(StringOutputTest, APrintFromInsideThePrintIsDropped) {
    static CapturedOutput* s_out = nullptr;
    CapturedOutput out;
    s_out = &out;
    // The callback runs in the middle of the outer print and calls the same sink again. The static
    // pointer lets the lambda reach the sink without a capture.
    out.whilePrinting = [] { s_out->PrintData("%s", "inner"); };
    EXPECT_EQ(out.PrintData("%s", "outer"), 1u);
    EXPECT_EQ(out.text, "outer");
}

}  // namespace ZB_FILE_LOCAL
