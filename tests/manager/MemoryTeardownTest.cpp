// Teardown of a zone: leak files, the reports of live handles and the totals.
// Runs on private zones, so the process zone is not touched.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "manager/AllocTracker.h"
#include "manager/DumpLeakInfo.h"
#include "manager/MemZone.h"
#include "MemoryTestSupport.h"

namespace {

namespace fs = std::filesystem;

// A file that cannot be opened gives an empty string, so a missing leak file shows up as a failed
// search in the caller.
std::string ReadFile(fs::path const& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Points $ZB_LOG_DIR at a fresh folder for the test's life.
class LogFolder {
public:
    LogFolder() {
        char const* old = std::getenv("ZB_LOG_DIR");
        // Kept apart from the text, because a variable set to an empty string is not the same as
        // one that is unset, and the destructor has to bring back the right one of the two.
        m_hadOld = old != nullptr;
        if (old)
            m_old = old;
        // The test name keeps the tests of one run in separate folders. A folder of the same name
        // left by an earlier run is removed first, so old leak files cannot satisfy or upset the
        // checks.
        m_dir = fs::temp_directory_path() /
                ("zb-memory-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        setenv("ZB_LOG_DIR", m_dir.c_str(), 1);
    }
    ~LogFolder() {
        if (m_hadOld)
            setenv("ZB_LOG_DIR", m_old.c_str(), 1);
        else
            unsetenv("ZB_LOG_DIR");
        fs::remove_all(m_dir);
    }
    fs::path const& dir() const { return m_dir; }

private:
    fs::path m_dir;
    std::string m_old;
    bool m_hadOld = false;
};

using MemoryTeardownTest = MemoryTest;

TEST_F(MemoryTeardownTest, LiveHandlesAreReportedFreedAndWrittenToTheLeakFiles) {
    LogFolder logs;
    MemZoneRec* zone = MemZoneRec::New(nullptr, 2);
    ASSERT_NE(zone, nullptr);
    // Handles and pointers are tracked separately, which gives each kind its own leak file and
    // count.
    zone->SetTrackers(NewAllocTracker(), NewAllocTracker());
    UHandle four = zone->NewHandle(4, false);
    UHandle six = zone->NewHandle(6, false);
    UHandle freed = zone->NewHandle(9, false);
    UPtr pointer = zone->NewPtr(12, false);
    ASSERT_TRUE(four && six && freed && pointer);
    // Disposed before the teardown, so its 9 bytes must not appear: the total is 4 + 6 = 10 bytes
    // in 2 handles.
    zone->DisposeHandle(freed);

    MemZoneRec::Delete(zone);

    auto all = m_reports.all();
    // One report for each live handle, in the order of creation here, and then the total. The live
    // pointer adds no report; it shows up only in its leak file.
    ASSERT_EQ(all.size(), 3u);
    EXPECT_NE(all[0].text.find(", size 4 still allocated."), std::string::npos) << all[0].text;
    EXPECT_NE(all[1].text.find(", size 6 still allocated."), std::string::npos) << all[1].text;
    EXPECT_EQ(all[2].text, "Recovered 2 Handles for 10 bytes.");
    EXPECT_EQ(all[2].level, kDPrintf);
    EXPECT_EQ(all[2].file, "manager/memory");

    std::string handles = ReadFile(logs.dir() / "zbHandleLeaks.txt");
    EXPECT_NE(handles.find("** List of currently allocated Handle Leaks          **\n"), std::string::npos) << handles;
    EXPECT_NE(handles.find("Number of unfreed items: 2\n"), std::string::npos) << handles;
    EXPECT_NE(handles.find("\n2 Handle Leaks\n"), std::string::npos) << handles;
    EXPECT_NE(handles.find("File manager/memory "), std::string::npos) << handles;
    std::string pointers = ReadFile(logs.dir() / "zbPointerLeaks.txt");
    EXPECT_NE(pointers.find("Number of unfreed items: 1\n"), std::string::npos) << pointers;
    EXPECT_NE(pointers.find("\n1 Pointer Leaks\n"), std::string::npos) << pointers;

    // Fixed pointers are left to their owner.
    std::free(pointer);
}

TEST_F(MemoryTeardownTest, NoLeakFileWhenNothingIsLeft) {
    LogFolder logs;
    MemZoneRec* zone = MemZoneRec::New(nullptr, 1);
    ASSERT_NE(zone, nullptr);
    zone->SetTrackers(NewAllocTracker(), nullptr);
    // The handle is recorded and taken out again, so the tracker exists but holds nothing. The
    // total is still reported, with zero counts.
    zone->DisposeHandle(zone->NewHandle(3, false));
    MemZoneRec::Delete(zone);
    EXPECT_FALSE(fs::exists(logs.dir() / "zbHandleLeaks.txt"));
    EXPECT_FALSE(fs::exists(logs.dir() / "zbPointerLeaks.txt"));
    EXPECT_EQ(m_reports.last().text, "Recovered 0 Handles for 0 bytes.");
}

TEST_F(MemoryTeardownTest, NoZoneReportsZeroCounts) {
    // A null zone is accepted and still gives the closing report, the only one in this test.
    MemZoneRec::Delete(nullptr);
    ASSERT_EQ(m_reports.count(), 1u);
    EXPECT_EQ(m_reports.last().text, "Recovered 0 Handles for 0 bytes.");
}

TEST_F(MemoryTeardownTest, DumpLeakInfoWritesOnlyAboveTheThreshold) {
    LogFolder logs;
    AllocTracker* tracker = NewAllocTracker();
    tracker->RecordNewItemLong(0x100, 1, "a", 1);
    // The count has to exceed the threshold: one item against 1 writes no file, while the second
    // item below makes it 2 and the file appears.
    DumpLeakInfo(tracker, 1, "Mutex Leaks", "zbMutexLeaks.txt");
    EXPECT_FALSE(fs::exists(logs.dir() / "zbMutexLeaks.txt"));
    tracker->RecordNewItemLong(0x200, 1, "a", 2);
    DumpLeakInfo(tracker, 1, "Mutex Leaks", "zbMutexLeaks.txt");
    EXPECT_NE(ReadFile(logs.dir() / "zbMutexLeaks.txt").find("Number of unfreed items: 2\n"), std::string::npos);
    // Without a tracker nothing is written, even at threshold 0.
    DumpLeakInfo(nullptr, 0, "None", "none.txt");
    EXPECT_FALSE(fs::exists(logs.dir() / "none.txt"));
    // This tracker was never given to a zone, so the test disposes of it itself.
    DisposeAllocTracker(tracker);
}

}  // namespace
