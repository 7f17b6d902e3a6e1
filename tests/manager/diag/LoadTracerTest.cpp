// The load tracer: its line forms, its file in the log folder, and what it does while closed.

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "manager/diag/LoadTracer.h"
#include "manager/path/PathManager.h"
#include "manager/path/PathText.h"
#include "manager/time/TimeManager.h"
#include "platform/HostRootSandbox.h"
#include "support/CapturedReports.h"
#include "support/ProcessZone.h"

namespace ZB_FILE_LOCAL {

class LoadTracerTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(EnsureProcessZone(), mgNoErr); }
    void TearDown() override { gLoadTracer.Close(); }

    std::string Read(char const* name) {
        return m_box.Read(std::string(kLogFolderPath) + "/" + name);
    }
    std::string Trace() { return Read(LoadTracer::kFileName); }

    HostRootSandbox m_box;
};

TEST_F(LoadTracerTest, LinesNameTheFileThePhaseAndTheTick) {
    gLoadTracer.Open(LoadTracer::kFileName);
    ASSERT_TRUE(gLoadTracer.IsOpen());
    gLoadTracer.Printf(LoadTracer::kNameLine, "x.vi", "Load", 1234);
    gLoadTracer.Printf(LoadTracer::kNameLine, "y.vi", "Link", -5);
    gLoadTracer.Close();
    EXPECT_EQ(Trace(), "File:\tx.vi\tPhase:\tLoad\tTimestamp:\t1234\n"
                       "File:\ty.vi\tPhase:\tLink\tTimestamp:\t-5\n");
}

TEST_F(LoadTracerTest, LogStampsEachLineWithTheMillisecondTick) {
    gLoadTracer.Open(LoadTracer::kFileName);
    Path_t** path = nullptr;
    ASSERT_EQ(FTextToPath("/c/vis/main.vi", 14, &path), mgNoErr);
    uint32_t const before = MilliSecs();
    gLoadTracer.Log("Load", "x.vi");
    gLoadTracer.Log("Init", path);
    gLoadTracer.Log("Null", static_cast<Path_t**>(nullptr));
    uint32_t const after = MilliSecs();
    FDestroyPath(&path);
    gLoadTracer.Close();

    std::istringstream lines(Trace());
    char const* const heads[] = {"File:\tx.vi\tPhase:\tLoad\tTimestamp:\t", "File:\t/c/vis/main.vi\tPhase:\tInit\tTimestamp:\t",
                                 "File:\tNULL\tPhase:\tNull\tTimestamp:\t"};
    for (char const* head : heads) {
        std::string line;
        ASSERT_TRUE(std::getline(lines, line)) << head;
        ASSERT_EQ(line.rfind(head, 0), 0u) << line;
        uint32_t const stamp = uint32_t(std::stoll(line.substr(std::strlen(head))));
        EXPECT_LE(stamp - before, after - before) << line;
    }
    std::string rest;
    EXPECT_FALSE(std::getline(lines, rest)) << rest;
}

TEST_F(LoadTracerTest, OpeningStartsTheFileAfreshAndIsReported) {
    std::filesystem::create_directories(m_box.Host(kLogFolderPath));
    std::ofstream(m_box.Host(std::string(kLogFolderPath) + "/LoadTrace.txt")) << "old run\n";
    CapturedReports reports;
    gLoadTracer.Open(LoadTracer::kFileName);
    EXPECT_TRUE(reports.contains(std::string("Writing File Load Timing Log to ") + kLogFolderPath + "/LoadTrace.txt"));
    EXPECT_EQ(reports.last().level, kDPrintf);
    gLoadTracer.Log("Load", "a.vi");
    // Opening again replaces the sink: the first one's text is flushed when it goes.
    gLoadTracer.Open("Second.txt");
    gLoadTracer.Log("Load", "b.vi");
    gLoadTracer.Close();
    EXPECT_EQ(Trace().rfind("File:\ta.vi\tPhase:\tLoad\t", 0), 0u) << Trace();
    EXPECT_EQ(Read("Second.txt").rfind("File:\tb.vi\t", 0), 0u);
}

TEST_F(LoadTracerTest, NothingIsWrittenWhileClosed) {
    gLoadTracer.Log("Load", "x.vi");
    gLoadTracer.Printf("%s", "text");
    gLoadTracer.Open(LoadTracer::kFileName);
    gLoadTracer.Close();
    EXPECT_FALSE(gLoadTracer.IsOpen());
    gLoadTracer.Log("Load", "late.vi");
    gLoadTracer.Printf("%s", "late");
    EXPECT_EQ(Trace(), "");
}

TEST_F(LoadTracerTest, AFileThatCannotBeMadeLeavesAnOpenLogThatDropsItsLines) {
    // A folder where the file should be.
    std::filesystem::create_directories(m_box.Host(std::string(kLogFolderPath) + "/LoadTrace.txt"));
    gLoadTracer.Open(LoadTracer::kFileName);
    EXPECT_TRUE(gLoadTracer.IsOpen());
    gLoadTracer.Log("Load", "x.vi");
    gLoadTracer.Close();
}

TEST_F(LoadTracerTest, ANameThatCannotBeALocationLeavesTheTracerAsItWas) {
    CapturedReports reports;
    gLoadTracer.Open(nullptr);
    EXPECT_FALSE(gLoadTracer.IsOpen());
    EXPECT_EQ(reports.count(kDWarn), 1u);
    gLoadTracer.Open(LoadTracer::kFileName);
    gLoadTracer.Open(std::string(2000, 'n').c_str());
    EXPECT_TRUE(gLoadTracer.IsOpen());
    gLoadTracer.Log("Load", "still.vi");
    gLoadTracer.Close();
    EXPECT_EQ(Trace().rfind("File:\tstill.vi\t", 0), 0u);
}

}  // namespace ZB_FILE_LOCAL
