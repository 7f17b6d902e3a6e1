// The class-id map over the built-in type table: every row's class maps back
// to it, unclaimed and out-of-range ids answer Generic's row, id 0 none, a
// later row with the same id wins, and disposal.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "server/base/ZBObjClassIDMap.h"
#include "server/base/ZBObjRecords.h"
#include "support/CapturedReports.h"
#include "support/ProcessZone.h"
#include "typedesc/builtin/TDTable.h"
#include "typedesc/builtin/TDTableTesting.h"
#include "typedesc/refnum/TDZBObjRefnum.h"
#include "typedesc/support/EngineTDServices.h"

namespace ZB_FILE_LOCAL {

constexpr char kNoReference[] = "GetObjInfoTableIdx : TDR in gNewTDTable referenced from gZBObjs is NULL";

class ZBObjClassIDMapTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(EnsureProcessZone(), mgNoErr);
        InstallClassIDMapServices();
    }
    void TearDown() override {
        SetTDTableDataText({});
        DisposeTDTable();
        SetTDTableClassIDMap(nullptr, nullptr);
    }
    EngineTDServices m_services;
    CapturedReports m_reports;
};

TEST_F(ZBObjClassIDMapTest, RowsAreDistinctEntriesWithEarlierParents) {
    std::set<int32_t> entries;
    std::set<std::string> names;
    for (int32_t i = 0; i < gNumZBObjs; ++i) {
        EXPECT_TRUE(entries.insert(gZBObjs[i].tdEntry).second) << gZBObjs[i].tdEntry;
        EXPECT_TRUE(names.insert(gZBObjs[i].name).second) << gZBObjs[i].name;
        EXPECT_TRUE(gZBObjs[i].tdEntry >= 0 && gZBObjs[i].tdEntry < kTDTableSize);
        EXPECT_LT(gZBObjs[i].parent, gNumZBObjs) << gZBObjs[i].name;
        EXPECT_NE(gZBObjs[i].parent, i) << gZBObjs[i].name;
    }
    EXPECT_STREQ(gZBObjs[0].name, "Generic");
    EXPECT_STREQ(gZBObjs[1].name, "Application");
    EXPECT_STREQ(gZBObjs[5].name, "PolymorphicVI");
    EXPECT_EQ(gZBObjs[5].parent, 2);
    EXPECT_STREQ(gZBObjs[232].name, "Constructor");
}

TEST_F(ZBObjClassIDMapTest, IdsMapToTheirRows) {
    ASSERT_EQ(InitTDTable(), mgNoErr);
    for (int32_t i = 0; i < gNumZBObjs; ++i) {
        TDRZBObjRefnum const ref(GetBuiltInTD(gZBObjs[i].tdEntry).GetTDImpPtr(), 1);
        ASSERT_FALSE(ref.IsEmpty()) << gZBObjs[i].name;
        EXPECT_EQ(ClassIDToObjTableIdx(ref.GetClassId()), i) << gZBObjs[i].name;
    }
    EXPECT_FALSE(m_reports.contains(kNoReference));
    struct Case {
        int32_t id;
        int32_t row;
    };
    // Ids outside the map's two ranges read nothing outside it.
    for (Case const c : {Case{1, 1}, Case{2, 2}, Case{16384, -2}, Case{16505, -2}, Case{0, -1}, Case{200, 0},
                         Case{125, 0}, Case{16383, 0}, Case{16506, 0}, Case{-5, 0}, Case{0x7FFF, 0},
                         Case{INT32_MIN, 0}, Case{INT32_MAX, 0}}) {
        int32_t const row = ClassIDToObjTableIdx(c.id);
        if (c.row == -2)
            EXPECT_GE(row, 0) << c.id;
        else
            EXPECT_EQ(row, c.row) << c.id;
    }
    DisposeTDTable();
    EXPECT_EQ(ClassIDToObjTableIdx(2), -1);
}

// Slots 125 and 246 hold the rows of ids 16384 and 16505.
TEST_F(ZBObjClassIDMapTest, HighIdsUseTheUpperSlots) {
    static char const text[] =
        "section InitTDTable1\n"
        "117: Refnum 8 class 16384\n"
        "73: Refnum 8 class 16505\n";
    SetTDTableDataText(text);
    ASSERT_EQ(InitTDTable(), mgNoErr);
    EXPECT_EQ(ClassIDToObjTableIdx(16384), 0);
    EXPECT_EQ(ClassIDToObjTableIdx(16505), 1);
    EXPECT_EQ(ClassIDToObjTableIdx(125), 0);
    EXPECT_EQ(m_reports.count(kDWarn), static_cast<size_t>(gNumZBObjs - 2));
}

TEST_F(ZBObjClassIDMapTest, ALaterRowWithTheSameIdOverwrites) {
    // Entries 73 (row 1) and 96 (row 2) carry the same class here.
    static char const text[] =
        "section InitTDTable1\n"
        "73: Refnum 8 class 2\n"
        "96: Refnum 8 \"again\" class 2\n";
    SetTDTableDataText(text);
    ASSERT_EQ(InitTDTable(), mgNoErr);
    EXPECT_EQ(ClassIDToObjTableIdx(2), 2);
    EXPECT_EQ(ClassIDToObjTableIdx(1), 0);
    EXPECT_TRUE(m_reports.contains(kNoReference));
}

// The object references of the whole table: entry 640 repeats the class of
// entry 96, every other class is one row's, the ids within 1 to 123 and
// 16384 to 16505.
TEST_F(ZBObjClassIDMapTest, TheTableHoldsOneReferencePerClass) {
    ASSERT_EQ(InitTDTable(), mgNoErr);
    std::map<uint16_t, std::vector<int32_t>> entriesOfClass;
    for (int32_t i = 0; i < kTDTableSize; ++i) {
        TDRZBObjRefnum const ref(GetBuiltInTD(i).GetTDImpPtr(), 1);
        if (!ref.IsEmpty())
            entriesOfClass[ref.GetClassId()].push_back(i);
    }
    EXPECT_EQ(entriesOfClass.size(), 233u);
    EXPECT_EQ(entriesOfClass[2], (std::vector<int32_t>{96, 640}));
    for (auto const& [id, entries] : entriesOfClass)
        EXPECT_TRUE((id >= 1 && id <= 123) || (id >= 16384 && id <= 16505)) << id << " of entry " << entries[0];
}

}  // namespace ZB_FILE_LOCAL
