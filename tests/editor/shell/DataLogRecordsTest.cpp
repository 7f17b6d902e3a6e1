// Data-log records of standard VIs: made and disposed whole, and the check
// of a new log path, which never shows a dialog on this target.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "editor/shell/DataLogRecords.h"
#include "manager/path/PathManager.h"
#include "manager/path/PathText.h"
#include "platform/HostRootSandbox.h"
#include "support/CapturedReports.h"
#include "support/ProcessZone.h"
#include "vi/VirtualInstrument.h"

namespace ZB_FILE_LOCAL {

// Checks the path of a VI's data log against a sandboxed host root, with a record that the fixture
// makes and hangs on the VI itself. A test points the record at an engine path, calls
// CheckDatalogPath with its flags, then compares the returned error and the captured reports. The
// record is shared by all steps of a test: LogTo rewrites its path in place, so the last path set
// is the one the next check sees.
class DataLogRecordsTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(EnsureProcessZone(), mgNoErr);
        m_rec = CreateDataLogRec();
        ASSERT_NE(m_rec, nullptr);
        m_vi.SetDatalogRec(m_rec);
        // The file cases rely on this folder existing, while /c/nowhere is never created.
        std::filesystem::create_directories(m_root.Host("/c/logs"));
    }
    void TearDown() override {
        // The VI is a member and outlives TearDown, so it must let go of the record before the
        // record is disposed.
        m_vi.SetDatalogRec(nullptr);
        DisposeDataLogRec(m_rec);
    }
    void LogTo(std::string const& enginePath) {
        Path_t** path = nullptr;
        ASSERT_EQ(FTextToPath(enginePath.c_str(), static_cast<int32_t>(enginePath.size()), &path), mgNoErr);
        // The record keeps its own path handle and receives the contents, which is why the
        // temporary path can be destroyed right after.
        ASSERT_EQ(FPathCpy((*m_rec)->path, path), mgNoErr);
        FDestroyPath(&path);
    }

    HostRootSandbox m_root;
    StandardVI m_vi{LinkIdentity(reinterpret_cast<unsigned char const*>("\x04" "l.vi"), nullptr, nullptr, 0)};
    DataLogRecHandle m_rec = nullptr;
    CapturedReports m_reports;
};

TEST_F(DataLogRecordsTest, ANewRecordHasNoPathNoFileAndTwoEmptyHandles) {
    DataLogRec const& rec = **m_rec;
    EXPECT_FALSE(FIsAPath(rec.path));
    EXPECT_EQ(rec.fileRefnum, 0u);
    EXPECT_EQ(DSGetHandleSize(rec.handle1), 0);
    EXPECT_EQ(DSGetHandleSize(rec.handle2), 0);
    EXPECT_EQ(rec.word5, 0);
}

TEST_F(DataLogRecordsTest, APathInAnExistingFolderIsUsedWithoutAsking) {
    LogTo("/c/logs/run.zbdl");
    // The file run.zbdl does not exist. With forReading 0 the folder is enough, so nothing is
    // asked even though the last argument allows it.
    EXPECT_EQ(CheckDatalogPath(&m_vi, 0, 0, 0, 1), mgNoErr);
    EXPECT_EQ(m_reports.count(), 0u);
}

TEST_F(DataLogRecordsTest, WhatWouldNeedAskingFailsWithoutADialog) {
    struct Case {
        char const* what;
        char const* path;  // null: not a path
        int32_t alwaysAsk, forReading, mayAsk;
        MgErr err;
    };
    // The first and last rows use the same missing file and differ only in mayAsk, which turns
    // error 7 into 43. The last row must stay last, because the name check after the loop reads
    // the path it leaves behind.
    Case const cases[] = {
        {"reading a file that is not there", "/c/logs/missing.zbdl", 0, 1, 0, 7},
        {"a folder that is not there", "/c/nowhere/run.zbdl", 0, 0, 0, 7},
        {"always ask", "/c/logs/run.zbdl", 1, 0, 0, 7},
        {"no path yet", nullptr, 0, 0, 0, 7},
        {"may ask: the dialog is cancelled", "/c/logs/missing.zbdl", 0, 1, 1, 43},
    };
    for (Case const& c : cases) {
        if (c.path)
            LogTo(c.path);
        else
            FNotAPath((*m_rec)->path);
        // Four rows expect the same "Error 7" text, so a report left from an earlier row would
        // satisfy the check below.
        m_reports.clear();
        EXPECT_EQ(CheckDatalogPath(&m_vi, c.alwaysAsk, c.forReading, 0, c.mayAsk), c.err) << c.what;
        EXPECT_TRUE(m_reports.contains("Error " + std::to_string(c.err) + " in CheckDatalogPath.")) << c.what;
    }
    // Room for a length byte and the 255 characters it can count at most.
    unsigned char name[256] = {};
    FNamePtr((*m_rec)->path, name);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(name + 1), name[0]), "missing.zbdl")
        << "a cancelled dialog changes nothing";
}

TEST_F(DataLogRecordsTest, AnExistingFileIsReadWithoutAsking) {
    // The temporary stream closes at the end of this statement, so the file is complete on disk
    // before the check looks for it.
    std::ofstream(m_root.Host("/c/logs/old.zbdl")) << "x";
    LogTo("/c/logs/old.zbdl");
    EXPECT_EQ(CheckDatalogPath(&m_vi, 0, 1, 0, 0), mgNoErr);
}

TEST_F(DataLogRecordsTest, AVIWithoutRecordIsErrorOne) {
    // The literal is split because a hex escape takes every hex digit after it: "\x01b" would be
    // the single character 0x1B, not a length and a name.
    StandardVI bare{LinkIdentity(reinterpret_cast<unsigned char const*>("\x01" "b"), nullptr, nullptr, 0)};
    EXPECT_EQ(CheckDatalogPath(&bare, 0, 0, 0, 0), 1);
    EXPECT_EQ(CheckDatalogPath(nullptr, 0, 0, 0, 0), 1);
}

TEST_F(DataLogRecordsTest, DisposingANullRecordOnlyReports) {
    DisposeDataLogRec(nullptr);
    EXPECT_EQ(m_reports.count(kDWarnInternal), 1u);
    EXPECT_TRUE(m_reports.contains("bad data-log record handle"));
    EXPECT_EQ(VIDataLog(&m_vi, 3), mgNoErr);
}

}  // namespace ZB_FILE_LOCAL
