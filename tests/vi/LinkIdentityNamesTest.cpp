// Qualified-name texts split into the segments of link identities.
#include "vi/LinkNameSegments.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "manager/text/ZBSubString.h"
#include "support/CapturedReports.h"
#include "support/PathTestSupport.h"
#include "support/ZoneTest.h"

namespace ZB_FILE_LOCAL {

using LinkIdentityNamesTest = ZoneTest;

// The list starts with a name in it, so a split that merely appended would return "left over" as
// its first segment.
std::vector<std::string> Split(std::string const& text, MgErr* err = nullptr) {
    CPStrList list;
    EXPECT_EQ(list.Insert(PName("left over"), -1), mgNoErr);
    MgErr const e = DelimitedNameToCPStrList(ZBSubString(text.data(), int32_t(text.size())), &list);
    if (err)
        *err = e;
    std::vector<std::string> out;
    for (int32_t i = 0; i < list.Count(); ++i)
        out.push_back(FromPStr(list.Get(i)));
    return out;
}

// A colon ends a segment, and text behind the last colon counts if there is any. So "a:" gives one
// segment, "a::" gives "a" and an empty one, and ":" gives a single empty one. A backslash does
// not protect the colon after it.
TEST_F(LinkIdentityNamesTest, SplitsAtEveryColonIntoAClearedList) {
    struct Case {
        std::string text;
        std::vector<std::string> segments;
    } const cases[] = {
        {"", {}},
        {"a", {"a"}},
        {":a", {"", "a"}},
        {"a:", {"a"}},
        {"a::", {"a", ""}},
        {"a::b", {"a", "", "b"}},
        {":", {""}},
        {"lib.lvlib:class.lvclass:m.vi", {"lib.lvlib", "class.lvclass", "m.vi"}},
        {"a\\:b", {"a\\", "b"}},
    };
    for (Case const& c : cases) {
        MgErr err = -1;
        EXPECT_EQ(Split(c.text, &err), c.segments) << '"' << c.text << '"';
        EXPECT_EQ(err, mgNoErr);
    }
}

// The first segment has 259 characters. A Pascal string has one length byte and holds at most 255,
// so "tail" is dropped and the next segment still starts behind the colon.
TEST_F(LinkIdentityNamesTest, LongSegmentsKeepTheirFirst255Characters) {
    std::string const head(255, 'h');
    std::vector<std::string> const got = Split(head + "tail:b");
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0], head);
    EXPECT_EQ(got[1], "b");
}

TEST_F(LinkIdentityNamesTest, LongStringFormAndNullArguments) {
    // Four bytes for the count come before the characters. The count is set through the struct,
    // which gives it the byte order of the host.
    std::vector<unsigned char> bytes = {0, 0, 0, 0, 'x', ':', 'y'};
    auto* const text = reinterpret_cast<LStr*>(bytes.data());
    text->cnt = 3;
    CPStrList list;
    ASSERT_EQ(DelimitedNameToCPStrList(text, &list), mgNoErr);
    EXPECT_EQ(list.Count(), 2);
    // A null text is treated as an empty one and is no error, while a null list is refused with a
    // report.
    EXPECT_EQ(DelimitedNameToCPStrList(static_cast<LStr const*>(nullptr), &list), mgNoErr);
    EXPECT_EQ(list.Count(), 0) << "no text clears the list";

    CapturedReports reports;
    EXPECT_EQ(DelimitedNameToCPStrList(text, nullptr), kNullNameListErr);
    EXPECT_TRUE(reports.contains("Do not pass NULL to DelimitedNameToCPStrList"));
    EXPECT_EQ(reports.last().level, kDWarn);
}

}  // namespace ZB_FILE_LOCAL
