// Text sinks: file sinks in both open modes, the debug print sink, forks, and prints that
// reach a sink from inside its own print.

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "DbgTestSupport.h"
#include "manager/FileLoc.h"
#include "manager/StringOutput.h"
#include "platform/HostRootSandbox.h"

namespace {

// Each test gets a sandbox of its own, and SetUp makes only /c/tmp in it. The test of a file that
// cannot be opened relies on /c/none not being there.
class StringOutputTest : public ::testing::Test {
protected:
    void SetUp() override { std::filesystem::create_directories(m_box.Host("/c/tmp")); }
    // A missing file reads as an empty string, the same as an empty file, so a test that a file
    // was not created has to ask the file system instead.
    std::string Read(char const* engine) {
        std::ifstream in(m_box.Host(engine));
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    HostRootSandbox m_box;
};

TEST_F(StringOutputTest, FileSinkReplacesOrAppends) {
    std::unique_ptr<FileLoc> loc = FileLoc::Create(kFileLocFullPath, "/c/tmp/out.txt", 0);
    std::ofstream(m_box.Host("/c/tmp/out.txt")) << "old\n";
    {
        // The inner block ends the sink before the file is read. There is no Flush here, so the
        // text has to arrive through the destructor.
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

TEST_F(StringOutputTest, AFileThatCannotBeOpenedDropsItsText) {
    std::unique_ptr<FileLoc> loc = FileLoc::Create(kFileLocFullPath, "/c/none/out.txt", 0);
    StringOutputFile out(*loc);
    out.Open(StringOutput::kOpenNew);
    EXPECT_FALSE(out.IsOpen());
    EXPECT_EQ(out.PrintData("%s", "a"), 1u);
    // The result is a running count of prints on this sink, and it goes up even though the text is
    // dropped.
    EXPECT_EQ(out.PrintData("%s", "b"), 2u);
    out.Flush();
    // Printing before Open writes nothing either.
    StringOutputFile unopened(*FileLoc::Create(kFileLocFullPath, "/c/tmp/never.txt", 0));
    unopened.PrintData("%s", "x");
    EXPECT_FALSE(std::filesystem::exists(m_box.Host("/c/tmp/never.txt")));
}

TEST_F(StringOutputTest, LongTextsAreCutAtTheBuffer) {
    std::unique_ptr<FileLoc> loc = FileLoc::Create(kFileLocLogFile, "long.txt", 0);
    StringOutputFile out(*loc);
    out.Open(StringOutput::kOpenNew);
    // The file sink keeps the first 2048 of these 3000 characters; the debug sink below has a
    // smaller limit and keeps 512 of 600.
    out.PrintData("%s", std::string(3000, 'y').c_str());
    out.Flush();
    EXPECT_EQ(Read("/c/tmp/long.txt"), std::string(2048, 'y'));

    testing::internal::CaptureStderr();
    StringOutputDPrintf console;
    console.PrintData("%s", std::string(600, 'z').c_str());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), std::string(512, 'z'));
}

TEST_F(StringOutputTest, ForkWritesTheSameTextToBoth) {
    auto* a = new CapturedOutput;
    auto* b = new CapturedOutput;
    {
        StringOutputFork fork(a, b, false);
        fork.Open(StringOutput::kOpenNew);
        EXPECT_EQ(fork.PrintData("%d-%s;", 7, "x"), 1u);
        fork.PrintData("%d", 8);
        fork.Flush();
    }
    // Not owned: both outlive the fork.
    EXPECT_EQ(a->text, "7-x;8");
    EXPECT_EQ(b->text, "7-x;8");
    EXPECT_EQ(a->flushes, 1);
    // The true flag hands a over to this fork, which is why only b is deleted by hand below.
    StringOutputFork half(nullptr, a, true);
    half.PrintData("%s", "!");
    EXPECT_EQ(a->text, "7-x;8!");
    delete b;
    StringOutputFork none(nullptr, nullptr, true);
    // With no sink on either side there is nothing to count, so the result stays 0.
    EXPECT_EQ(none.PrintData("%s", "lost"), 0u);
}

TEST_F(StringOutputTest, APrintFromInsideThePrintIsDropped) {
    // Static, so that the lambda can reach the sink without a capture.
    static CapturedOutput* s_out = nullptr;
    CapturedOutput out;
    s_out = &out;
    out.whilePrinting = [] { s_out->PrintData("%s", "inner"); };
    EXPECT_EQ(out.PrintData("%s", "outer"), 1u);
    EXPECT_EQ(out.text, "outer");
}

}  // namespace
