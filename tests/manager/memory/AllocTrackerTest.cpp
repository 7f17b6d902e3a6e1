// The allocation tracker: live items, releases, duplicates and its reports.

#include <gtest/gtest.h>

#include <string>

#include "manager/memory/AllocTracker.h"

namespace ZB_FILE_LOCAL {

// Output routine for `DumpStatistics`; `out` must point to a `std::string`. It appends, so text
// that arrives in several pieces is joined in order.
void Append(char const* text, void* out) {
    *static_cast<std::string*>(out) += text;
}

// Gives each test its own tracker, so allocation numbers start at 1 again and a deactivated
// tracker can't affect the next test.
class AllocTrackerTest : public ::testing::Test {
protected:
    void SetUp() override { m_tracker = NewAllocTracker(); }
    void TearDown() override { DisposeAllocTracker(m_tracker); }

    std::string Dump(char const* title) {
        std::string out;
        m_tracker->DumpStatistics(title, Append, &out, true);
        return out;
    }

    AllocTracker* m_tracker = nullptr;
};

// Fits only the title "Handle Leaks", because the title is padded to 20 characters before two
// spaces and the closing stars: 12 + 8 + 2. A test with another title has to spell out its own
// header.
constexpr char kHeader[] =
    "****************************************\n"
    "** List of currently allocated Handle Leaks          **\n"
    "****************************************\n"
    "                                     Size  Size Expression     Content String      Alloc Number\n";

TEST_F(AllocTrackerTest, ThreeRecordedOneReleasedLeavesTwo) {
    m_tracker->RecordNewItemLong(0x10, 4, "manager/memory", 120);
    m_tracker->RecordNewItemLong(0x20, 6, "manager/memory", 120);
    m_tracker->RecordNewItemLong(0x30, 8, "x.cpp", 7);
    // Releasing the middle item leaves a gap in the numbering: the report still shows 1 and 3,
    // since an item keeps the allocation number it got when recorded.
    m_tracker->RecordReleaseItem(0x20);
    EXPECT_EQ(m_tracker->GetNumUnreleasedObjs(), 2);
    EXPECT_EQ(m_tracker->VerifyItem(0x10), 1);
    EXPECT_EQ(m_tracker->VerifyItem(0x20), 0);
    EXPECT_EQ(Dump("Handle Leaks"),
              std::string(kHeader) +
                  "----------------------\n"
                  "File manager/memory ; Line 120   #      4                                       1            0x      10\n"
                  "----------------------\n"
                  "File x.cpp          ; Line 7     #      8                                       3            0x      30\n"
                  "\n"
                  "Number of unfreed items: 2\n"
                  "\n"
                  "2 Handle Leaks\n");
}

TEST_F(AllocTrackerTest, ItemsPrintInUpperCaseHexadecimal) {
    // An address with letters is needed to see the case of the digits. The size, 12, is printed in
    // decimal.
    m_tracker->RecordNewItemLong(0xBEEF, 12, "x.cpp", 3);
    EXPECT_EQ(Dump("Leaks"),
              "****************************************\n"
              "** List of currently allocated Leaks                 **\n"
              "****************************************\n"
              "                                     Size  Size Expression     Content String      Alloc Number\n"
              "----------------------\n"
              "File x.cpp          ; Line 3     #     12                                       1            0x    BEEF\n"
              "\n"
              "Number of unfreed items: 1\n"
              "\n"
              "1 Leaks\n");
}

TEST_F(AllocTrackerTest, EmptyTrackerListsNothingAndHasNoSummary) {
    // The header and the count of 0 are still printed, but the closing line with number and title
    // is left out.
    EXPECT_EQ(Dump("Handle Leaks"), std::string(kHeader) + "\nNumber of unfreed items: 0\n");
}

TEST_F(AllocTrackerTest, TitleIsCutTo49Characters) {
    std::string title(60, 't');
    std::string out = Dump(title.c_str());
    // At 49 characters the title is past the padding width, so just the two fixed spaces follow
    // it.
    EXPECT_NE(out.find("** List of currently allocated " + std::string(49, 't') + "  **\n"), std::string::npos) << out;
}

TEST_F(AllocTrackerTest, DuplicateDeactivatesWithReasonOne) {
    m_tracker->RecordNewItemLong(0x40, 2, "a.cpp", 1);
    // Outside a report, the tracker prints through its default routine, to standard error.
    testing::internal::CaptureStderr();
    // Address 0x40 is still live, so recording it again is a contradiction. The tracker prints the
    // first record, not the new one, and then switches itself off.
    m_tracker->RecordNewItemLong(0x40, 3, "b.cpp", 2);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err,
              "Duplicate pointer first returned in this context:\n"
              "----------------------\n"
              "File a.cpp          ; Line 1     #      2                                       1            0x      40\n"
              "memdebug deactivated. Malloc returned same pointer twice.\n");
    // Deactivation also forgets what was recorded before: 0x40 is no longer found, and the later
    // 0x50 is not taken in.
    EXPECT_EQ(m_tracker->VerifyItem(0x40), 0);
    m_tracker->RecordNewItemLong(0x50, 1, "c.cpp", 3);
    EXPECT_EQ(m_tracker->VerifyItem(0x50), 0);
    EXPECT_EQ(m_tracker->GetNumUnreleasedObjs(), 0);
    // A deactivated tracker prints nothing at all, whereas an empty but active one still prints
    // its header and a count of 0.
    EXPECT_EQ(Dump("Handle Leaks"), "");
}

TEST_F(AllocTrackerTest, ReleasingAnUnknownItemChangesNothing) {
    m_tracker->RecordNewItemLong(0x60, 1, "a.cpp", 1);
    // Only the exact address matches; 0x61 is one past a live item and must not release it.
    m_tracker->RecordReleaseItem(0x61);
    EXPECT_EQ(m_tracker->GetNumUnreleasedObjs(), 1);
    EXPECT_EQ(m_tracker->VerifyItem(0x60), 1);
}

TEST_F(AllocTrackerTest, AfterDisposeEverythingIsANoOp) {
    m_tracker->RecordNewItemLong(0x70, 1, "a.cpp", 1);
    m_tracker->Dispose();
    // A second `Dispose` must do no harm. The object itself stays usable afterwards, as the calls
    // below and `DisposeAllocTracker` in `TearDown` still receive the same pointer.
    m_tracker->Dispose();
    m_tracker->RecordNewItemLong(0x80, 1, "a.cpp", 1);
    m_tracker->RecordReleaseItem(0x70);
    EXPECT_EQ(m_tracker->GetNumUnreleasedObjs(), 0);
    EXPECT_EQ(m_tracker->VerifyItem(0x70), 0);
    EXPECT_EQ(Dump("Handle Leaks"), "");
}

TEST_F(AllocTrackerTest, DisposeOfNullIsIgnored) {
    DisposeAllocTracker(nullptr);
}

}  // namespace ZB_FILE_LOCAL
