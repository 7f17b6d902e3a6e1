// Reservations of dynamic flag bits: their kinds, the n-th bit of a run, and
// the bits given back and cleared when the reservation ends.
#include <gtest/gtest.h>

#include "linker/LinkGraphFixture.h"
#include "linker/linkobj/LinkObjDynFlags.h"
#include "support/CapturedReports.h"

namespace ZB_FILE_LOCAL {

using LinkObjDynFlagsTest = LinkGraphTest;

// BitRun(21, 3) is (8 - 1) << 21, which sets bits 21, 22 and 23. The count must stay below 64,
// because shifting a 64-bit value by its full width is undefined.
constexpr uint64_t BitRun(int first, int count) {
    return ((uint64_t{1} << count) - 1) << first;
}

TEST_F(LinkObjDynFlagsTest, BitPicksTheNthBitOfTheRun) {
    ASSERT_EQ(LinkObj::UsedDynFlags(), 0u);
    // The expected bit numbers hold only when nothing is reserved yet: the first free run then
    // starts at bit 21. The assertion above stops the test if an earlier reservation is still
    // held.
    LinkObjDynFlags flags(3, LinkObjDynFlags::kPersistent);
    EXPECT_EQ(flags.Bits(), BitRun(21, 3));
    struct Case {
        int32_t n;
        uint64_t bit;
    } const cases[] = {{0, uint64_t{1} << 21}, {1, uint64_t{1} << 22}, {2, uint64_t{1} << 23}, {3, 0}, {-1, 0}, {64, 0}};
    // The run has three bits, so n = 3, -1 and 64 lie outside it and must answer 0 instead of a
    // bit that belongs to someone else.
    for (Case const& c : cases) {
        SCOPED_TRACE(c.n);
        EXPECT_EQ(flags.Bit(c.n), c.bit);
    }
    EXPECT_EQ(LinkObj::PersistentDynFlags() & BitRun(21, 3), BitRun(21, 3));
}

TEST_F(LinkObjDynFlagsTest, TheKindChoosesPersistentTransientOrNeither) {
    {
        LinkObjDynFlags transient(2, LinkObjDynFlags::kTransient);
        EXPECT_EQ(LinkObj::TransientDynFlags(), transient.Bits());
        EXPECT_EQ(LinkObj::PersistentDynFlags(), 0u);
        // A kind of 5 is neither constant, yet it still takes a bit: 21 and 22 are held by the
        // first reservation, so it gets 23.
        LinkObjDynFlags neither(1, 5);
        EXPECT_EQ(neither.Bits(), uint64_t{1} << 23);
        EXPECT_EQ(LinkObj::TransientDynFlags() & neither.Bits(), 0u);
        EXPECT_EQ(LinkObj::PersistentDynFlags() & neither.Bits(), 0u);
        EXPECT_EQ(LinkObj::UsedDynFlags(), BitRun(21, 3));
    }
    EXPECT_EQ(LinkObj::UsedDynFlags(), 0u);
    EXPECT_EQ(LinkObj::TransientDynFlags(), 0u);
}

TEST_F(LinkObjDynFlagsTest, TheMasksChooseEachBit) {
    CapturedReports reports;
    // The first mask, 0x5, makes bits 0 and 2 persistent, and the second, 0x3, makes bits 0 and 1
    // transient. From bit 21 on, that leaves 21 and 23 persistent and 22 transient, since the
    // clash on bit 0 goes to persistence.
    LinkObjDynFlags flags(3, 0x5, 0x3);
    EXPECT_EQ(flags.Bits(), BitRun(21, 3));
    // Bit 0 is in both masks: persistent, with the report.
    EXPECT_EQ(LinkObj::PersistentDynFlags(), (uint64_t{1} << 21) | (uint64_t{1} << 23));
    EXPECT_EQ(LinkObj::TransientDynFlags(), uint64_t{1} << 22);
    EXPECT_EQ(reports.count(kDWarnInternal), 1u);
    EXPECT_TRUE(reports.contains("Persistent and transient bits both set. Persistence will trump transience."));
}

TEST_F(LinkObjDynFlagsTest, ANegativeCountReportsAndReservesNothing) {
    CapturedReports reports;
    LinkObjDynFlags flags(-1, LinkObjDynFlags::kPersistent);
    EXPECT_EQ(flags.Bits(), 0u);
    EXPECT_EQ(LinkObj::UsedDynFlags(), 0u);
    EXPECT_EQ(reports.count(kDWarn), 1u);
    EXPECT_TRUE(reports.contains("bad number of flags to reserve"));
}

TEST_F(LinkObjDynFlagsTest, TheEndClearsTheBitsInEveryObject) {
    TestLinkObj* obj = Make("Marked.vi", A(), kLinkObjVI);
    uint64_t bits = 0;
    {
        LinkObjDynFlags flags(2, LinkObjDynFlags::kTransient);
        bits = flags.Bits();
        // One bit of the two is set, and that is enough for HasDynFlags(bits) to answer true. The
        // false answer after the scope therefore means that neither bit is left.
        obj->SetDynFlags(flags.Bit(1));
        EXPECT_TRUE(obj->HasDynFlags(bits));
    }
    EXPECT_FALSE(obj->HasDynFlags(bits));
}

}  // namespace ZB_FILE_LOCAL
