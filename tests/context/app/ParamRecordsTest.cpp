// The parameter records of property and method calls: the option word's
// valid bits, the pointer-sized selector field and the extended name record.
#include <gtest/gtest.h>

#include <string>

#include "context/app/TargetRefRequests.h"
#include "support/CapturedReports.h"

namespace ZB_FILE_LOCAL {

TEST(ParamRecordsTest, OnlyTwoOptionBitsAreValid) {
    struct Case {
        uint32_t flags;
        bool reported;
    };
    for (Case const c : {Case{0, false}, Case{0x200, false}, Case{0x1000, false}, Case{0x1200, false},
                         Case{0x1, true}, Case{0x80001200, true}}) {
        // A fresh capture for each case, so that a report from one cannot answer for the next.
        CapturedReports reports;
        PropMethOptions const options(c.flags);
        // An invalid word is reported but stored unmasked.
        EXPECT_EQ(options.Get(), c.flags);
        EXPECT_EQ(reports.contains("setting invalid options("), c.reported) << c.flags;
    }
    CapturedReports reports;
    PropMethOptions options;
    // 0x80001201 is the valid pair 0x1000 and 0x200 plus the invalid bits 0x80000000 and 0x1. The
    // report names the whole word, and both valid options still read as set.
    options.Set(0x80001201);
    EXPECT_TRUE(reports.contains("setting invalid options(80001201)"));
    EXPECT_TRUE(options.IsLocalCaller());
    EXPECT_TRUE(options.ContinueAfterError());
    EXPECT_FALSE(PropMethOptions{}.IsLocalCaller());
}

TEST(ParamRecordsTest, TheSelectorFieldHoldsAPointer) {
    ZBObjParamRec rec;
    // The field must be wide enough for a pointer on 32-bit and 64-bit builds alike.
    EXPECT_EQ(sizeof rec.sel, sizeof(void*));
    EXPECT_EQ(rec.sel.selector, 0);
    EXPECT_EQ(rec.data, nullptr);
}

TEST(ParamRecordsTest, TheNameRecordOwnsItsStrings) {
    ZBObjNameRec names;
    EXPECT_EQ(names.Name(0), nullptr);
    EXPECT_EQ(names.first, 0xFFFF);
    ASSERT_EQ(names.SetName(0, "Plug"), mgNoErr);
    ASSERT_EQ(names.SetName(1, "Method"), mgNoErr);
    std::string source = "Again";
    // Replaces "Plug" in the same slot; slot 1 must not change.
    ASSERT_EQ(names.SetName(0, source.c_str()), mgNoErr);
    // Changing the source afterwards proves that the record kept a copy.
    source[0] = 'X';
    EXPECT_STREQ(names.Name(0), "Again");
    EXPECT_STREQ(names.Name(1), "Method");
    // Setting null clears the slot and counts as success.
    ASSERT_EQ(names.SetName(1, nullptr), mgNoErr);
    EXPECT_EQ(names.Name(1), nullptr);
}

}  // namespace ZB_FILE_LOCAL
