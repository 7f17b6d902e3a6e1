// Queries of the object class table over the built-in type table: the
// selector ranges, the inheritance walk, holes, property lists, the class
// relation and the class lists, and the object managers' view of the table.
#include <gtest/gtest.h>

#include <string>

#include "objmgr/core/ObjMgrServices.h"
#include "server/base/ZBObjClassIDMap.h"
#include "server/base/ZBObjClassTable.h"
#include "server/base/ZBObjLookups.h"
#include "support/CapturedReports.h"
#include "support/ProcessZone.h"
#include "typedesc/builtin/TDTable.h"
#include "typedesc/core/descriptor/TDServices.h"
#include "typedesc/support/EngineTDServices.h"

namespace ZB_FILE_LOCAL {

// These are class ids, not table rows. The two agree for the application and the VI, but Generic
// is id 3 in row 0 and the polymorphic VI is id 101 in row 5, so an id must be mapped before it is
// used as a row.
constexpr int32_t kAppId = 1;
constexpr int32_t kVIId = 2;
constexpr int32_t kGenericId = 3;
constexpr int32_t kControlId = 6;
constexpr int32_t kGObjectId = 36;
constexpr int32_t kPolyVIId = 101;
constexpr int32_t kTargetId = 91;
constexpr int32_t kDiagramId = 16384;

// A count and its selectors as the requests hold them.
PropList const* List(int32_t const* words) {
    // The first word is the count and the rest are the links: {2, 99, 600} holds the two links 99
    // and 600. Nothing is copied, so the array must outlive the list.
    return reinterpret_cast<PropList const*>(words);
}

// Members are built in declaration order, so both service tables are copied before m_services is
// constructed and before SetUp installs anything. TearDown can then put back what was there before
// the test.
class ZBObjLookupsTest : public testing::Test {
protected:
    // The services go in before InitTDTable so that they are in place when the table is built.
    void SetUp() override {
        ASSERT_EQ(EnsureProcessZone(), mgNoErr);
        InstallClassIDMapServices();
        InstallZBObjClassServices();
        ASSERT_EQ(InitTDTable(), mgNoErr);
    }
    // The table is disposed of while the services are still installed; the saved ones come back
    // last.
    void TearDown() override {
        DisposeTDTable();
        SetTDTableClassIDMap(nullptr, nullptr);
        GetObjMgrServices() = m_om;
        GetTDServices() = m_td;
    }
    // The first byte is the length and the text follows it, without a terminator being needed. The
    // length can reach 255, hence the 256-byte buffers in the tests.
    std::string Name(unsigned char const* p) { return std::string(reinterpret_cast<char const*>(p + 1), p[0]); }

    ObjMgrServices const m_om = GetObjMgrServices();
    TDServices const m_td = GetTDServices();
    EngineTDServices m_services;
    CapturedReports m_reports;
};

// Checks both ends of each range and the selector just beyond each end. The VI's ranges agree with
// its row's counts: 500 to 647 is 148 properties, and 1000 to 1105 is 106 methods.
TEST_F(ZBObjLookupsTest, TheApplicationAndVIRangesAreExact) {
    struct Range {
        int32_t classId;
        bool property;
        int32_t first;
        int32_t last;
    };
    for (Range const r : {Range{kAppId, true, 0, 161}, Range{kAppId, false, 2000, 2194},
                          Range{kVIId, true, 500, 647}, Range{kVIId, false, 1000, 1105}}) {
        auto const found = [&](int32_t selector) {
            return r.property ? FindPropInfoByClassId(r.classId, selector, nullptr) != nullptr
                              : FindMethInfoByClassId(r.classId, selector) != nullptr;
        };
        EXPECT_TRUE(found(r.first)) << r.first;
        EXPECT_TRUE(found(r.last)) << r.last;
        EXPECT_FALSE(found(r.first - 1)) << r.first;
        EXPECT_FALSE(found(r.last + 1)) << r.last;
    }
}

TEST_F(ZBObjLookupsTest, AChildFindsItsParentsSelectors) {
    int32_t const poly = ClassIDToObjTableIdx(kPolyVIId);
    ASSERT_EQ(poly, 5);
    // Row 5 has row 2 as its parent, so the walk ends at the same record, not at a copy of it.
    EXPECT_EQ(FindPropInfo(poly, 600), FindPropInfo(2, 600));
    EXPECT_NE(FindMethInfo(poly, 1000), nullptr);
    unsigned char name[256] = {};
    // The result is the row of the class that owns the selector, not the class asked about. It is
    // a row, not an id: the method below belongs to the polymorphic VI itself and yields 5, not
    // 101.
    EXPECT_EQ(FindPropClassName(kPolyVIId, 600, nullptr, name), 2);
    EXPECT_EQ(Name(name), "VI");
    EXPECT_EQ(FindMethOwnerClass(kPolyVIId, 555494400, name), 5);
    EXPECT_EQ(Name(name), "PolymorphicVI");
    // Selector 2000 is a method of the application, which is no ancestor of the polymorphic VI.
    // The name buffer still holds the previous answer, so the zero length shows that a failed
    // search clears it.
    EXPECT_EQ(FindMethOwnerClass(kPolyVIId, 2000, name), -1);
    EXPECT_EQ(name[0], 0);
    // Generic's members reach every class; none of the VI's reach Generic.
    EXPECT_NE(FindMethInfoByClassId(kDiagramId, 103969792), nullptr);
    EXPECT_EQ(FindPropInfoByClassId(kGenericId, 500, nullptr), nullptr);
    // Rows outside the table end the walk.
    for (int32_t row : {-1, 233, INT32_MIN, INT32_MAX})
        EXPECT_EQ(FindPropInfo(row, 0), nullptr) << row;
}

// Selector 64 lies inside the application's range of 0 to 161 but has type index -1. Looking it up
// by row still returns the record, so a caller must check the type index, while the flag tests
// fail even with every mask bit set.
TEST_F(ZBObjLookupsTest, AHoleHasNoFlagsAndIsNotFoundInTableOrder) {
    ZBPropInfo const* const hole = FindPropInfo(1, 64);
    ASSERT_NE(hole, nullptr);
    EXPECT_EQ(hole->typeIndex, -1);
    EXPECT_FALSE(ZBPropTestFlag(kAppId, 64, nullptr, ~uint64_t{0}));
    EXPECT_FALSE(PropTestFlags(kAppId, 64, nullptr, ~0u, ~0u));
    EXPECT_TRUE(GetPropTD(kAppId, 64, nullptr).IsEmpty());
    EXPECT_EQ(FindPropInfoAnyClass(64), nullptr);
    EXPECT_EQ(ClassIdOfProperty(64), -1);
    // Starts from a real type, so an empty result proves that the call cleared it.
    TDR td = GetBuiltInTD(73);
    GetSelectorClassTD(&td, 64, true);
    EXPECT_TRUE(td.IsEmpty());
    GetSelectorClassTD(&td, 2000, false);
    EXPECT_FALSE(td.IsEmpty());
}

// The flag becomes 1 for a property and 0 for a method. A result of 0 does not mean the selector
// was found: row 2 with selector 99 returns 0 and leaves the flag alone, so a caller has to preset
// it. A row outside the table returns 1.
TEST_F(ZBObjLookupsTest, SelectorIsPropertyLeavesTheFlagForAnUnknownSelector) {
    struct Case {
        int32_t row;
        int32_t selector;
        int32_t result;
        int32_t flag;
    };
    for (Case const c : {Case{2, 600, 0, 1}, Case{5, 1000, 0, 0}, Case{2, 99, 0, 7}, Case{-1, 600, 1, 7}}) {
        // 7 is neither answer, so finding it afterwards shows that the flag was not written.
        int32_t flag = 7;
        EXPECT_EQ(SelectorIsProperty(c.row, c.selector, &flag), c.result) << c.selector;
        EXPECT_EQ(flag, c.flag) << c.selector;
    }
}

TEST_F(ZBObjLookupsTest, PropertyListsResolveLinkByLink) {
    int32_t const empty[] = {0, 0};
    // The row is passed by address because resolving may move it along the links; a single link of
    // the VI itself leaves it at 2.
    int32_t row = 2;
    EXPECT_EQ(ResolvePropList(&row, List(empty)), -1);
    int32_t const one[] = {1, 600};
    EXPECT_EQ(ResolvePropList(&row, List(one)), 600);
    EXPECT_EQ(row, 2);
    // A missing link reports and stops.
    int32_t const missing[] = {2, 99, 600};
    EXPECT_EQ(ResolvePropList(&row, List(missing)), -1);
    EXPECT_TRUE(m_reports.contains("Property not found for the class"));
    EXPECT_FALSE(ZBPropTestFlag(kVIId, 0, List(missing), ~uint64_t{0}));
    EXPECT_EQ(FindPropInfoByClassId(kVIId, 0, List(missing)), nullptr);
    // Preset to a three-letter name, so the zero length below shows that the failure emptied it.
    unsigned char name[256] = {3, 'a', 'b', 'c'};
    EXPECT_EQ(FindPropClassName(kVIId, 0, List(missing), name), -1);
    EXPECT_EQ(name[0], 0);
}

// Id 0 stands for no class: it is related to itself but not to Generic in either direction, and it
// is the parent id of a class without a parent. Class names match by exact case, and an unknown or
// empty name gives -1.
TEST_F(ZBObjLookupsTest, ClassRelationAndLists) {
    EXPECT_TRUE(ZBObjClassIsA(kPolyVIId, kVIId));
    EXPECT_FALSE(ZBObjClassIsA(kVIId, kPolyVIId));
    EXPECT_TRUE(ZBObjClassIsA(kControlId, kGObjectId));
    EXPECT_TRUE(ZBObjClassIsA(kControlId, kGenericId));
    EXPECT_TRUE(ZBObjClassIsA(0, 0));
    EXPECT_FALSE(ZBObjClassIsA(0, kGenericId));
    EXPECT_FALSE(ZBObjClassIsA(kGenericId, 0));
    // An unclaimed id behaves as Generic.
    EXPECT_TRUE(ZBObjClassIsA(kControlId, 200));
    EXPECT_FALSE(ZBObjClassIsA(200, kControlId));
    EXPECT_EQ(ZBObjClassParentId(kPolyVIId), kVIId);
    EXPECT_EQ(ZBObjClassParentId(kAppId), 0);
    EXPECT_EQ(ClassIdByName("VI"), kVIId);
    EXPECT_EQ(ClassIdByName("ZBTarget"), kTargetId);
    EXPECT_EQ(ClassIdByName("vi"), -1);
    EXPECT_EQ(ClassIdByName(""), -1);
    unsigned char name[256] = {};
    // Takes a row, not an id; 232 is the last of the 233 rows.
    GetObjClassPName(name, 232);
    EXPECT_EQ(Name(name), "Constructor");
    EXPECT_TRUE(GetClassRefnumTD(0).IsEmpty());
    EXPECT_FALSE(GetClassRefnumTD(kVIId).IsEmpty());
    EXPECT_TRUE(GetMethParamTD(kVIId, 1000, -1).IsEmpty());
}

// The unclaimed id 200 gets the same answer as Generic, and the polymorphic VI the same as the VI.
TEST_F(ZBObjLookupsTest, NonProjectClassesFollowTheirAncestors) {
    // Classes that are or descend from the listed ids (and 85) are not.
    for (int32_t id : {1, 80, 84, 85, 93, 99, 104, 110, 118})
        EXPECT_FALSE(IsNonProjectZBObjClass(static_cast<uint16_t>(id))) << id;
    for (int32_t id : {kVIId, kGenericId, kControlId, kPolyVIId, kDiagramId, 200})
        EXPECT_TRUE(IsNonProjectZBObjClass(static_cast<uint16_t>(id))) << id;
}

// Word 0 of a row is its type table entry and word 7 its parent row, -1 for none; a row past the
// end reads as 0. The id lookup is stricter here than ClassIDToObjTableIdx: the unclaimed id 200
// gives -1 instead of Generic's row 0, which is reached through Generic's own id 3.
TEST_F(ZBObjLookupsTest, TheObjectManagersSeeOnlyClaimedRows) {
    ObjMgrServices const& om = GetObjMgrServices();
    ASSERT_NE(om.numZBObjs, nullptr);
    EXPECT_EQ(om.numZBObjs(), 233);
    EXPECT_EQ(om.zbObjWord(2, 0), 96);
    EXPECT_EQ(om.zbObjWord(5, 7), 2);
    EXPECT_EQ(om.zbObjWord(0, 7), -1);
    EXPECT_EQ(om.zbObjWord(233, 0), 0);
    EXPECT_EQ(om.classIdToObjTableIdx(kPolyVIId), 5);
    EXPECT_EQ(om.classIdToObjTableIdx(200), -1);
    EXPECT_EQ(om.classIdToObjTableIdx(0), -1);
    EXPECT_EQ(om.classIdToObjTableIdx(kGenericId), 0);
    // 602 is a hole in the VI's properties, so no mask finds a flag on it.
    EXPECT_FALSE(om.zbObjMemberFlagsAny(kVIId, 602, ~uint64_t{0}, true));
}

}  // namespace ZB_FILE_LOCAL
