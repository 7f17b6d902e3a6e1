// Tag lists: the depot's refresh and served filters, the lists per kind, the
// selection rules, the separator between groups, the sort and special items.
#include "IO/tags/TagList.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "IO/IOTestSupport.h"
#include "IO/tags/TagListClasses.h"
#include "IO/tags/TagListDepot.h"
#include "IO/tags/TagStrings.h"
#include "support/CapturedReports.h"

namespace ZB_FILE_LOCAL {

using TagListTest = IONameTest;

CompatibilityTagInfo Request(int32_t kind, uint32_t filter = 0, int32_t typeClass = -1) {
    CompatibilityTagInfo info;
    info.kind = kind;
    info.displayFilter = filter;
    info.typeClass = typeClass;
    return info;
}

void PassRefreshTime() {
    std::this_thread::sleep_for(std::chrono::milliseconds(520));
}

TEST_F(TagListTest, AnUnchangedMasterAnswersNothingNewAlsoAfterTheRefreshTime) {
    TagListDepot* depot = TagListDepot::GetInstance();
    ASSERT_NE(depot, nullptr);
    TagList* list = nullptr;
    CompatibilityTagInfo q = Request(2);
    EXPECT_EQ(depot->GetTagList(nullptr, q, 0, 1, &list), mgNoErr);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(depot->GetTagList(nullptr, q, 0, 1, &list), kTagListNothingNew);
    // The flag is not part of the filter.
    q.flag = 1;
    EXPECT_EQ(depot->GetTagList(nullptr, q, 0, 1, &list), kTagListNothingNew);
    PassRefreshTime();
    EXPECT_EQ(depot->GetTagList(nullptr, q, 0, 1, &list), kTagListNothingNew);
    EXPECT_EQ(depot->GetTagList(nullptr, q, 0, 1, nullptr), kTagListNoOutput);
    EXPECT_EQ(depot->ListCount(), 1);
}

TEST_F(TagListTest, AMasterThatAlwaysChangesIsServedAgainAfterTheRefreshTime) {
    TagListDepot* depot = TagListDepot::GetInstance();
    TagList* list = nullptr;
    CompatibilityTagInfo const q = Request(8);
    EXPECT_EQ(depot->GetTagList(nullptr, q, 0, 1, &list), mgNoErr);
    EXPECT_EQ(depot->GetTagList(nullptr, q, 0, 1, &list), kTagListNothingNew);
    // Without doUpdate no refresh is due.
    PassRefreshTime();
    EXPECT_EQ(depot->GetTagList(nullptr, q, 0, 0, &list), kTagListNothingNew);
    EXPECT_EQ(depot->GetTagList(nullptr, q, 0, 1, &list), mgNoErr);
}

TEST_F(TagListTest, ListsByKindTargetAndForKind7TypeClass) {
    TagListDepot* depot = TagListDepot::GetInstance();
    TagList* a = nullptr;
    TagList* b = nullptr;
    EXPECT_EQ(depot->GetTagList(nullptr, Request(7, 0, 1), 0, 1, &a), mgNoErr);
    EXPECT_EQ(depot->GetTagList(nullptr, Request(7, 0, 2), 0, 1, &b), mgNoErr);
    EXPECT_NE(a, b);
    EXPECT_EQ(depot->GetTagList(nullptr, Request(2, 0, 1), 0, 1, &a), mgNoErr);
    EXPECT_EQ(depot->GetTagList(nullptr, Request(2, 0, 2), 0, 1, &b), mgNoErr);
    EXPECT_EQ(a, b);
    unsigned char const other[] = "\006remote";
    EXPECT_EQ(depot->GetTagListForURL(other, Request(2), 0, 1, &b), mgNoErr);
    EXPECT_NE(a, b);
    for (int32_t kind : {5, 17, 19, 20, 21, 0, 23}) {
        TagList* none = a;
        EXPECT_EQ(depot->GetTagList(nullptr, Request(kind), 0, 1, &none), kTagListNoList) << kind;
        EXPECT_EQ(none, nullptr);
    }
    int32_t created = 0;
    EXPECT_EQ(depot->FindTagList(Request(17), 1, other, &created), nullptr);
    EXPECT_EQ(created, 1);
    EXPECT_EQ(depot->FindTagList(Request(3), 0, other, &created), nullptr);
    EXPECT_EQ(created, 0);
}

TEST_F(TagListTest, ASeparatorStandsBetweenCategoryGroups) {
    SeededList<SAMPLIXTagList> list;
    list.Add("a", 0x2001);
    list.Add("b", 0x2001);
    list.Add("c", 0x4001);
    list.Add("hidden", 0x4000);
    CompatibilityTagInfo const q = Request(9, 0x6000);
    EXPECT_EQ(list.Filter_Build(q, 0), mgNoErr);
    EXPECT_EQ(list.View(), "a,b,-,c");
    EXPECT_EQ(list.GetFilteredRec(2), TagList::GetSeparatorRec());
    EXPECT_EQ(list.GetFilteredRec(2)->typeClass, -2);
    EXPECT_EQ(list.GetFilteredRec(4), nullptr);
    EXPECT_EQ(list.GetFilteredRec(-1), nullptr);
    // showAll lists records without bit 0 too.
    EXPECT_EQ(list.Filter_Build(q, 1), mgNoErr);
    EXPECT_EQ(list.View(), "a,b,-,c,hidden");
    EXPECT_EQ(list.State() & 1, 1);
    SeededList<SAMPLIXTagList> empty;
    EXPECT_EQ(empty.Filter_Build(q, 0), mgNoErr);
    EXPECT_EQ(empty.FilteredCount(), 0);
}

TEST_F(TagListTest, SessionListsGroupWithoutTheSessionBits) {
    SeededList<SessionTagList> list;
    list.Add("a", 0x22001);
    list.Add("b", 0x12001);
    EXPECT_EQ(list.Filter_Build(Request(22), 0), mgNoErr);
    EXPECT_EQ(list.View(), "a,b");
}

TEST_F(TagListTest, SelectionRules) {
    int32_t const tc = InternTagString("tcA");
    int32_t const tc2 = InternTagString("tcB");
    int32_t const dev = InternTagString("devA");
    struct Case {
        char const* what;
        uint32_t recFlags;
        int32_t recTypeClass;
        uint32_t filter;
        int32_t showAll;
        bool accepted;
    } const cases[] = {
        {"always accepted", 0x4, tc2, 0x1003, 0, true},
        {"any type class", 0, -3, 0x1001, 0, true},
        {"type class differs", 0x1001, tc2, 0x1001, 0, false},
        {"type class not selected", 0x1001, tc2, 0x1000, 0, true},
        {"not listed", 0x1000, tc, 0x1001, 0, false},
        {"not listed, show all", 0x1000, tc, 0x1001, 1, true},
        {"no common category", 0x2001, tc, 0x1001, 0, false},
    };
    for (Case const& c : cases) {
        SeededList<SAMPLIXTagList> list;
        list.Add("r", c.recFlags, c.recTypeClass, -1, dev);
        CompatibilityTagInfo q = Request(9, c.filter, tc);
        q.device = dev;
        EXPECT_EQ(list.Filter_AddTo(0, q, c.showAll) != 0, c.accepted) << c.what;
    }
    // The old-acquisition rule ignores categories and subTypeClass.
    SeededList<OldDaqTagList> daq;
    daq.Add("r", 0x1, tc, 5, dev);
    CompatibilityTagInfo q = Request(2, 0x7, tc);
    q.device = dev;
    EXPECT_NE(daq.Filter_AddTo(0, q, 0), 0);
    q.typeClass = tc2;
    EXPECT_EQ(daq.Filter_AddTo(0, q, 0), 0);
    // The motion rule looks at the type class alone.
    SeededList<MotionTagList> motion;
    motion.Add("r", 0, tc);
    EXPECT_NE(motion.Filter_AddTo(0, Request(8, 0, tc2), 0), 0);
    EXPECT_EQ(motion.Filter_AddTo(0, Request(8, 1, tc2), 0), 0);
}

TEST_F(TagListTest, ASwitchRecordListsItsDevicesByWholeName) {
    int32_t const devices = InternTagString("SW1,Mod2");
    int32_t const second = InternTagString("Mod2");
    int32_t const prefix = InternTagString("Mod");
    int32_t const first = InternTagString("SW1");
    SeededList<SAMPLIXSwitchTagList> list;
    list.Add("r", 0x1001, -1, -1, devices);
    CompatibilityTagInfo q = Request(16, 0x1004);
    for (auto [device, accepted] : {std::pair{second, true}, std::pair{first, true}, std::pair{prefix, false},
                                    std::pair{devices, true}}) {
        q.device = device;
        EXPECT_EQ(list.Filter_AddTo(0, q, 0) != 0, accepted) << device;
    }
    EXPECT_FALSE(TagDeviceListHolds("SW1,Mod2", "mod2"));
}

TEST_F(TagListTest, TheSortOrdersByCategoryBitsThenNamesIgnoringCase) {
    SeededList<SAMPLIXTagList> list;
    list.Add("beta", 0x2001);
    list.Add("Alpha", 0x2001);
    list.Add("al", 0x2001);
    list.Add("zeta", 0x1001);
    list.Add("x", 0x3001);
    list.Master_Sort();
    std::string names;
    for (TagRec const& r : list.Master())
        names += IONameTest::Text(r.name) + " ";
    EXPECT_EQ(names, "x zeta al Alpha beta ");
}

TEST_F(TagListTest, AFilterIsRebuiltOnlyWhenItDiffers) {
    int32_t const tc = InternTagString("tcR");
    SeededList<XJTagList> list(Request(7));
    list.Add("r", 0x1, tc);
    EXPECT_EQ(list.Filter_UpdateNeeded(Request(7), 0), 1);  // master changed since the last build
    list.Filter_Build(Request(7), 0);
    EXPECT_EQ(list.Filter_UpdateNeeded(Request(7), 0), 0);
    EXPECT_EQ(list.Filter_UpdateNeeded(Request(7), 1), 1);
    EXPECT_EQ(list.Filter_UpdateNeeded(Request(7, 0, tc), 0), 0);  // typeClass not selected
    EXPECT_EQ(list.Filter_UpdateNeeded(Request(7, 1, tc), 1), 1);
    EXPECT_EQ(list.Filter_UpdateNeeded(Request(2), 0), 1);
}

TEST_F(TagListTest, SpecialItemsAndTheirBounds) {
    CapturedReports reports;
    SeededList<OldDaqTagList> daq;
    EXPECT_EQ(daq.SpecialItemBeginSize(), 2);
    EXPECT_EQ(daq.GetSpecialBeginItem(0), 2);
    EXPECT_EQ(daq.GetSpecialBeginItem(1), -1);
    EXPECT_EQ(daq.SpecialItemEndSize(), 0);
    EXPECT_EQ(daq.GetSpecialBeginItem(2), 0);
    EXPECT_TRUE(reports.contains("GetSpecialBeginItem requested out of bounds array item"));
    EXPECT_EQ(daq.GetSpecialEndItem(0), 0);
    EXPECT_TRUE(reports.contains("GetSpecialEndItem requested out of bounds array item"));
    SeededList<VISATagList> visa;
    EXPECT_EQ(visa.SpecialItemEndSize(), 2);
    EXPECT_EQ(visa.GetSpecialEndItem(1), 3);
    TagRec const& open = visa.Add("open", 0x12001);
    EXPECT_EQ(visa.GetGlyph(&open, 4), kOpenSessionGlyph);
    SeededList<SAMPLIXTagList> samplix;
    TagRec const& hidden = samplix.Add("h", 0x1000);
    EXPECT_EQ(samplix.GetGlyph(&hidden, 9), 1082);
    EXPECT_EQ(samplix.GetGlyph(&hidden, 11), 2);
}

TEST_F(TagListTest, NamesMatchIgnoringCaseExceptInTheIVIList) {
    SeededList<VISATagList> visa;
    visa.Add("GPIB0::1::INSTR", 0x2001);
    EXPECT_NE(visa.Master_GetMatchingRec(L("gpib0::1::instr")), nullptr);
    SeededList<IVITagList> ivi;
    ivi.Add("Scope", 0x1001);
    EXPECT_EQ(ivi.Master_GetMatchingRec(L("scope")), nullptr);
    EXPECT_NE(ivi.Master_GetMatchingRec(L("Scope")), nullptr);
}

TEST_F(TagListTest, CountingMasterRecordsByCategory) {
    SeededList<SAMPLIXTagList> list;
    list.Add("a", 0x1001);
    list.Add("b", 0x22001);
    list.Add("c", 0x1001);
    list.Add("d", 0x22001);
    int32_t first = 0;
    int32_t last = 0;
    EXPECT_EQ(list.CountMasterRecs(0x20000, &first, &last), 2);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(last, 4);
    EXPECT_EQ(list.CountMasterRecs(0x40000, &first, &last), 0);
    EXPECT_EQ(first, 4);
    EXPECT_EQ(last, 4);
}

}  // namespace ZB_FILE_LOCAL
