// The object info table: its records, their order and end, the ids it
// holds, its agreement with the class table, and look-ups of every 16-bit
// id that stay inside it.
#include <gtest/gtest.h>

#include <cstring>
#include <map>

#include "server/base/ZBObjClassIDMap.h"
#include "server/base/ZBObjClassTable.h"
#include "server/base/ZBObjLookups.h"
#include "support/ProcessZone.h"
#include "typedesc/builtin/TDTable.h"
#include "typedesc/support/EngineTDServices.h"

namespace ZB_FILE_LOCAL {

constexpr int32_t kControlRow = 47;

bool InRanges(uint32_t id) {
    return (id >= 1 && id <= 123) || (id >= 16384 && id <= 16505);
}

TEST(ZBObjInfoTableTest, RecordsAreSortedByIdAndEndInAZeroRecord) {
    ASSERT_EQ(kZBObjInfoCount, 255);
    ZBObjInfo const zero{};
    EXPECT_EQ(std::memcmp(&gZBObjInfo[kZBObjInfoCount - 1], &zero, sizeof zero), 0);
    std::map<uint32_t, int> records;
    for (int32_t i = 0; i + 1 < kZBObjInfoCount; ++i) {
        ZBObjInfo const& r = gZBObjInfo[i];
        EXPECT_TRUE(InRanges(r.classId)) << i;
        if (i > 0) {
            EXPECT_LE(gZBObjInfo[i - 1].classId, r.classId) << i;
            // A repeated id repeats its record.
            if (gZBObjInfo[i - 1].classId == r.classId) {
                EXPECT_EQ(std::memcmp(&gZBObjInfo[i - 1], &r, sizeof r), 0) << r.classId;
            }
        }
        EXPECT_EQ(r.reserved1 | r.reserved2 | r.reserved3 | r.reserved4, 0u) << r.classId;
        EXPECT_EQ(r.flags & ~kZBObjInfoControl, 0u) << r.classId;
        ++records[r.classId];
    }
    // Every id of both ranges, once but for 5, 6 and 118.
    EXPECT_EQ(records.size(), 245u);
    for (auto const& [id, n] : records)
        EXPECT_EQ(n, id == 5 || id == 6 || id == 118 ? 4 : 1) << id;
}

TEST(ZBObjInfoTableTest, ControlClassesAndParents) {
    struct Case {
        uint16_t classId;
        uint16_t parentId;
        bool control;
    } const cases[] = {
        {1, 0, false},      // Application
        {2, 0, false},      // VI
        {3, 0, false},      // Generic
        {101, 2, false},    // PolymorphicVI
        {6, 36, true},      // Control
        {8, 6, true},       // Boolean
        {32, 33, true},     // Knob
        {55, 53, true},     // TabControl
        {31, 36, false},    // Panel
        {54, 3, false},     // Page
        {5, 4, false},      // Text
        {118, 112, false},  // SceneMesh
        {16505, 16418, false},  // Constructor
        {45, 0, false},     // no class
    };
    for (Case const& c : cases) {
        ZBObjInfo const* const info = GetZBObjInfos(c.classId);
        ASSERT_NE(info, nullptr) << c.classId;
        EXPECT_EQ(info->classId, c.classId);
        EXPECT_EQ(info->parentId, c.parentId) << c.classId;
        EXPECT_EQ(ZBObjInfoIsControl(c.classId), c.control) << c.classId;
    }
    // Before the class-id map exists the relation follows the records.
    EXPECT_TRUE(ZBObjClassIsA(101, 2));
    EXPECT_TRUE(ZBObjClassIsA(32, 36));
    EXPECT_FALSE(ZBObjClassIsA(2, 101));
    EXPECT_FALSE(ZBObjClassIsA(31, 6));
}

TEST(ZBObjInfoTableTest, EveryIdLooksUpInsideTheTable) {
    for (uint32_t id = 0; id <= 0xFFFF; ++id) {
        ZBObjInfo const* const info = GetZBObjInfos(static_cast<uint16_t>(id));
        EXPECT_EQ(info != nullptr, InRanges(id)) << id;
        if (!info)
            continue;
        EXPECT_GE(info, gZBObjInfo);
        EXPECT_LT(info, gZBObjInfo + kZBObjInfoCount - 1);
        EXPECT_EQ(info->classId, id);
    }
    EXPECT_FALSE(ZBObjInfoIsControl(0));
    EXPECT_FALSE(ZBObjInfoIsControl(0xFFFF));
}

TEST(ZBObjInfoTableTest, ARegisteredClassComesBeforeTheTable) {
    ASSERT_EQ(AddZBObjClass({6, 0, 0}), mgNoErr);
    EXPECT_FALSE(ZBObjInfoIsControl(6));
    ASSERT_EQ(AddZBObjClass({700, 6, kZBObjInfoControl}), mgNoErr);
    EXPECT_TRUE(ZBObjInfoIsControl(700));
    EXPECT_EQ(AddZBObjClass({0, 0, 0}), mgArgErr);
    RemoveZBObjClass(6);
    RemoveZBObjClass(700);
    EXPECT_TRUE(ZBObjInfoIsControl(6));
    EXPECT_EQ(GetZBObjInfos(700), nullptr);
}

// The records agree with the rows of the class table over the built-in
// types: each row's class has a record naming its parent's class, marked a
// control exactly when the row descends from Control.
TEST(ZBObjInfoTableTest, RecordsAgreeWithTheClassTable) {
    ASSERT_EQ(EnsureProcessZone(), mgNoErr);
    EngineTDServices const services;
    InstallClassIDMapServices();
    ASSERT_EQ(InitTDTable(), mgNoErr);
    int controls = 0;
    for (int32_t row = 0; row < gNumZBObjs; ++row) {
        int32_t const id = ZBObjClassIdOfRow(row);
        ZBObjInfo const* const info = GetZBObjInfos(static_cast<uint16_t>(id));
        ASSERT_NE(info, nullptr) << gZBObjs[row].name;
        int32_t const parent = gZBObjs[row].parent;
        EXPECT_EQ(info->parentId, parent < 0 ? 0 : ZBObjClassIdOfRow(parent)) << gZBObjs[row].name;
        bool const control = ObjTableIdxIsA(row, kControlRow);
        EXPECT_EQ(ZBObjInfoIsControl(static_cast<uint16_t>(id)), control) << gZBObjs[row].name;
        controls += control;
    }
    EXPECT_EQ(controls, 58);
    // An id no row claims has a root record and is no control.
    for (int32_t i = 0; i + 1 < kZBObjInfoCount; ++i) {
        ZBObjInfo const& r = gZBObjInfo[i];
        if (ClassIDToObjTableIdx(r.classId) == 0 && r.classId != ZBObjClassIdOfRow(0)) {
            EXPECT_EQ(r.parentId | r.flags, 0u) << r.classId;
        }
    }
    DisposeTDTable();
    SetTDTableClassIDMap(nullptr, nullptr);
}

}  // namespace ZB_FILE_LOCAL
