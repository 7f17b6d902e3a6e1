// The op-code table: numbers and names by direction.
#include "context/execbehavior/RTOpCodes.h"

#include <gtest/gtest.h>

#include <string>

namespace ZB_FILE_LOCAL {

// Looks up names by number across both directions, including the numbers just outside each range.
TEST(RTOpCodes, NamesByNumber) {
    struct Case {
        int32_t op;
        // Null means that the number must have no name at all, which differs from the empty name
        // of 1216.
        char const* name;
    };
    // The last four rows border the valid ranges 0 to 98 and 1101 to 1220 from outside: -1, 99,
    // 1100 and 1221.
    Case const cases[] = {
        {kOpSetVIState, "kOpSetVIState"},
        {kOpSetOrClearVIFlags, "kOpSetOrClearVIFlags"},
        {kOpDrawReservedVI, "kOpDrawReservedVI"},
        {kOpDrawSetVIPaused, "kOpDrawSetVIPaused"},
        {kOpNodeFlagAck, "kOpNodeFlagAck"},
        {kOpSetVIRetryingAck, "kOpSetVIRetryingAck"},
        {kOpSetVIResumingAck, "kOpSetVIResumingAck"},
        {kOpDrawSetVIActive, "kOpDrawSetVIActive"},
        {kOpSetVISuspended, "kOpSetVISuspended"},
        {kOpSetVIRunning, "kOpSetVIRunning"},
        {kOpIncDecReservedCount, "kOpIncDecReservedCount"},
        {kOpDrawClearVIReserved, "kOpDrawClearVIReserved"},
        {kOpSetActiveFPWindowsToNonModal, "kOpSetActiveFPWindowsToNonModal"},
        {kOpDrawSetOrClearedSStep, "kOpDrawSetOrClearedSStep"},
        {kOpDrawSetVIBad, "kOpDrawSetVIBad"},
        {kOpDrawSetVIIdle, "kOpDrawSetVIIdle"},
        {kOpKnockKnock, "kOpKnockKnock (obsolete)"},
        {kOpNoOpEZB, "kOpNoOpEZB "},
        {1216, ""},
        {1220, "kOpQUILLETStatusUpdate"},
        {99, nullptr},
        {1100, nullptr},
        {1221, nullptr},
        {-1, nullptr},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.op);
        char const* const name = RTOpCodeName(c.op);
        // A null result is tested by itself, because a std::string must not be built from a null
        // pointer. The "(null)" below does the same for a name that is unexpectedly missing.
        if (!c.name)
            EXPECT_EQ(name, nullptr);
        else
            EXPECT_EQ(std::string(name ? name : "(null)"), c.name);
    }
}

// The numbers are spelled out because the test above starts from the constants: it would still
// pass if a constant and its table entry moved together.
TEST(RTOpCodes, NumbersOfTheVIStateMessages) {
    EXPECT_EQ(kOpSetVIState, 27);
    EXPECT_EQ(kOpSetOrClearVIFlags, 46);
    EXPECT_EQ(kOpDrawReservedVI, 1104);
    EXPECT_EQ(kOpDrawSetVIPaused, 1130);
    EXPECT_EQ(kOpNodeFlagAck, 1131);
    EXPECT_EQ(kOpSetVIRetryingAck, 1153);
    EXPECT_EQ(kOpSetVIResumingAck, 1155);
    EXPECT_EQ(kOpDrawSetVIActive, 1159);
    EXPECT_EQ(kOpSetVISuspended, 1160);
    EXPECT_EQ(kOpSetVIRunning, 1164);
    EXPECT_EQ(kOpIncDecReservedCount, 1165);
    EXPECT_EQ(kOpDrawClearVIReserved, 1166);
    EXPECT_EQ(kOpSetActiveFPWindowsToNonModal, 1167);
    EXPECT_EQ(kOpDrawSetOrClearedSStep, 1168);
    EXPECT_EQ(kOpDrawSetVIBad, 1170);
    EXPECT_EQ(kOpDrawSetVIIdle, 1187);
}

// Two messages have the same text in both directions, 46 and 1169, then 55 and 1180, so a name
// alone does not identify an op code.
TEST(RTOpCodes, NamesSharedByBothDirections) {
    EXPECT_STREQ(RTOpCodeName(kOpSetOrClearVIFlagsEZB), RTOpCodeName(kOpSetOrClearVIFlags));
    EXPECT_EQ(kOpSetOrClearVIFlagsEZB, 1169);
    EXPECT_STREQ(RTOpCodeName(kOpSetPriorityAckEZB), RTOpCodeName(kOpSetPriorityAck));
    EXPECT_EQ(kOpSetPriorityAckEZB, 1180);
}

}  // namespace ZB_FILE_LOCAL
