// Teardown of a zone: leak files, the reports of live handles and the totals.
// Runs on private zones, so the process zone is not touched.

#include <filesystem>
#include <string>
#include <vector>

#include "manager/diag/DumpLeakInfo.h"
#include "manager/memory/AllocTracker.h"
#include "manager/memory/MemZone.h"
#include "platform/HostRootSandbox.h"
#include "support/MemoryTestSupport.h"

namespace ZB_FILE_LOCAL {

namespace fs = std::filesystem;

// Leak files go to the log folder under a fresh host root for the test's life.
class LogFolder {
public:
    // Reports name the path as /c/tmp, while the test needs the matching place on the host to open
    // the files.
    fs::path dir() const { return m_box.Host("/c/tmp"); }

private:
    // The sandbox lasts as long as this object, so a test creates its LogFolder before the zone
    // and keeps it until the files are read.
    HostRootSandbox m_box;
};

using MemoryTeardownTest = MemoryTest;

TEST_F(MemoryTeardownTest, LiveHandlesAreReportedFreedAndWrittenToTheLeakFiles) {
    LogFolder logs;
    MemZoneRec* zone = MemZoneRec::New(nullptr, 2);
    ASSERT_NE(zone, nullptr);
    // The first tracker follows handles and the second pointers, as the two leak files checked
    // below show.
    zone->SetTrackers(NewAllocTracker(), NewAllocTracker());
    UHandle four = zone->NewHandle(4, false);
    UHandle six = zone->NewHandle(6, false);
    // Disposed before teardown, so it must appear nowhere: the total is 2 handles and 10 bytes,
    // not 3 and 19.
    UHandle freed = zone->NewHandle(9, false);
    UPtr pointer = zone->NewPtr(12, false);
    ASSERT_TRUE(four && six && freed && pointer);
    zone->DisposeHandle(freed);

    MemZoneRec::Delete(zone);

    // Teardown also reports the leak dumps. Only the zone's own reports are kept, so their number
    // and order can be checked.
    std::vector<CapturedReport> zoneReports;
    for (CapturedReport const& r : m_reports.all())
        if (r.file == "manager/memory")
            zoneReports.push_back(r);
    ASSERT_EQ(zoneReports.size(), 3u);
    EXPECT_NE(zoneReports[0].text.find(", size 4 still allocated."), std::string::npos) << zoneReports[0].text;
    EXPECT_NE(zoneReports[1].text.find(", size 6 still allocated."), std::string::npos) << zoneReports[1].text;
    EXPECT_EQ(zoneReports[2].text, "Recovered 2 Handles for 10 bytes.");
    EXPECT_EQ(zoneReports[2].level, kDWarn);
    EXPECT_TRUE(m_reports.contains("Total Handle Leaks = 2.\nDumping Handle Leaks to file /c/tmp/zbHandleLeaks.txt"));
    EXPECT_TRUE(m_reports.contains("We got 1 more leaks than we see from a basic launch and quit.\n"));

    // The files are written while the zone is deleted, so they can be read only now. The contents
    // are streamed into each check to show them on failure.
    std::string handles = ReadHostFile(logs.dir() / "zbHandleLeaks.txt");
    EXPECT_NE(handles.find("** List of currently allocated Handle Leaks          **\n"), std::string::npos) << handles;
    EXPECT_NE(handles.find("Number of unfreed items: 2\n"), std::string::npos) << handles;
    EXPECT_NE(handles.find("\n2 Handle Leaks\n"), std::string::npos) << handles;
    EXPECT_NE(handles.find("File manager/memory "), std::string::npos) << handles;
    std::string pointers = ReadHostFile(logs.dir() / "zbPointerLeaks.txt");
    // The pointer of 12 bytes counts here but not in the zone's total, which covers handles alone.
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
    // Made and disposed at once, so the tracker has seen an item but holds none at teardown.
    zone->DisposeHandle(zone->NewHandle(3, false));
    MemZoneRec::Delete(zone);
    EXPECT_FALSE(fs::exists(logs.dir() / "zbHandleLeaks.txt"));
    EXPECT_FALSE(fs::exists(logs.dir() / "zbPointerLeaks.txt"));
    // The total is reported even when nothing was left, but at the plain print level instead of as
    // a warning.
    EXPECT_EQ(m_reports.last().text, "Recovered 0 Handles for 0 bytes.");
    EXPECT_EQ(m_reports.last().level, kDPrintf) << "an emptied zone is no warning";
}

TEST_F(MemoryTeardownTest, NoZoneReportsZeroCounts) {
    // A null zone is accepted and gives the total line as its only report.
    MemZoneRec::Delete(nullptr);
    ASSERT_EQ(m_reports.count(), 1u);
    EXPECT_EQ(m_reports.last().text, "Recovered 0 Handles for 0 bytes.");
}

TEST_F(MemoryTeardownTest, DumpLeakInfoWritesOnlyAboveTheThreshold) {
    LogFolder logs;
    AllocTracker* tracker = NewAllocTracker();
    tracker->RecordNewItemLong(0x100, 1, "a", 1);
    // The count must exceed the threshold: one item against 1 writes no file, while the second
    // item below makes 2 and the file appears.
    DumpLeakInfo(tracker, 1, "Mutex Leaks", "zbMutexLeaks.txt");
    EXPECT_FALSE(fs::exists(logs.dir() / "zbMutexLeaks.txt"));
    tracker->RecordNewItemLong(0x200, 1, "a", 2);
    DumpLeakInfo(tracker, 1, "Mutex Leaks", "zbMutexLeaks.txt");
    EXPECT_NE(ReadHostFile(logs.dir() / "zbMutexLeaks.txt").find("Number of unfreed items: 2\n"), std::string::npos);
    // Without a tracker nothing is written, even at a threshold of 0.
    DumpLeakInfo(nullptr, 0, "None", "none.txt");
    EXPECT_FALSE(fs::exists(logs.dir() / "none.txt"));
    // This tracker was not handed to a zone, so the test disposes it itself.
    DisposeAllocTracker(tracker);
}

}  // namespace ZB_FILE_LOCAL
