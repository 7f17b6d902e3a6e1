// Stacks of scratch values and the table of an object heap's stacks.
#include "objheap/ScratchStack.h"

#include <gtest/gtest.h>

#include "support/CapturedReports.h"

namespace ZB_FILE_LOCAL {

TEST(ScratchStackTest, GrowTrimAndEntriesKeepTheirPlaces) {
    ScratchStack s;
    EXPECT_EQ(s.Top(), nullptr);
    // Grow takes the depth to reach, not a number of entries to add, so 3 gives depth 3 and the
    // smaller request below changes nothing.
    EXPECT_TRUE(s.Grow(3));
    EXPECT_EQ(s.Depth(), 3);
    uint32_t* bottom = s.Bottom();
    *bottom = 11;
    EXPECT_TRUE(s.Grow(2));  // already tall enough
    EXPECT_EQ(s.Depth(), 3);
    EXPECT_TRUE(s.Push(33));
    EXPECT_EQ(*s.Top(), 33u);
    EXPECT_EQ(s.Bottom(), bottom);
    s.Trim(1);
    EXPECT_EQ(s.Depth(), 1);
    EXPECT_EQ(*s.Top(), 11u);
    // A negative depth empties the stack, and Bottom is then null as on a new one.
    s.Trim(-4);
    EXPECT_EQ(s.Depth(), 0);
    EXPECT_EQ(s.Bottom(), nullptr);
}

TEST(ScratchStackTest, AnEntryBelowTheTopIsReportedAndTheTopUsed) {
    CapturedReports reports;
    ScratchStack s;
    // Entries count from the bottom, so asking an empty stack for entry 2 grows it to depth 3
    // without a report.
    uint32_t* e = s.Entry(2, "Getting below the top of the stack");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(s.Depth(), 3);
    EXPECT_EQ(reports.count(), 0u);
    *e = 5;
    EXPECT_EQ(s.Entry(2, "unused"), e);
    EXPECT_EQ(reports.count(), 0u);
    // Entry 0 lies two below the top. The caller's text becomes the warning, and the pointer
    // returned is still the top's.
    EXPECT_EQ(s.Entry(0, "Setting below the top of the stack"), e);
    EXPECT_EQ(s.Depth(), 3);
    EXPECT_EQ(reports.count(kDWarn), 1u);
    EXPECT_EQ(reports.last().text, "Setting below the top of the stack");
}

TEST(ScratchStackTableTest, IdsStartAt1AndAreReusedWhenFreed) {
    ScratchStackTable t;
    EXPECT_EQ(t.Get(0), nullptr);
    EXPECT_EQ(t.Get(1), nullptr);
    uint32_t const a = t.New();
    uint32_t const b = t.New();
    EXPECT_EQ(a, 1u);
    EXPECT_EQ(b, 2u);
    EXPECT_EQ(t.Count(), 2u);
    t.Free(a);
    t.Free(a);  // twice is once
    t.Free(99);
    EXPECT_EQ(t.Get(a), nullptr);
    EXPECT_EQ(t.Count(), 1u);
    // The freed id 1 is handed out again in preference to a new 3.
    EXPECT_EQ(t.New(), a);
    EXPECT_NE(t.Get(a), t.Get(b));
    t.Clear();
    EXPECT_EQ(t.Count(), 0u);
    EXPECT_EQ(t.Get(b), nullptr);
}

}  // namespace ZB_FILE_LOCAL
