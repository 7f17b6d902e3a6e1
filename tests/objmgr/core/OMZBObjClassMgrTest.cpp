// The built-in classes over the fixture table: their names, flags and
// parents, the classes built on demand, visibility, external classes and
// the texts read from the engine's resource file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "manager/memory/MemoryManager.h"
#include "objmgr/core/OMZBObjClassMgr.h"
#include "objmgr/support/ObjMgrTestSupport.h"
#include "typedesc/support/FlatTestSupport.h"

namespace ZB_FILE_LOCAL {

using flat::Function;
using flat::I32;

// Checks the built-in class manager, which makes its classes from a table of records and builds
// further ones when an id asks for them. RecordClass reaches a class by its record index and ZBId
// makes an id from a class id, two numberings that must not be mixed: record 5 has class id 123.
// Ids that also carry a type lead to classes built on the first lookup and linked to the class of
// a record. External classes are added by hand instead and live by a use count. Some tests replace
// service functions to steer single answers.
class OMZBObjClassMgrTest : public ObjMgrTest {};

TEST_F(OMZBObjClassMgrTest, EachRecordGetsANamedClassLinkedToItsParent) {
    OMClassMgr* const mgr = Builtin();
    EXPECT_EQ(mgr->ClassCount(), kFixtureRecords - 1) << "the record without object id is skipped";
    OMClass* const five = RecordClass(5);
    ASSERT_NE(five, nullptr);
    EXPECT_EQ(PText(five->GetNames()->First()), "ZBObj5");
    EXPECT_EQ(PText(five->GetNames()->Second()), "ZBObj5");
    EXPECT_EQ(PText(five->GetName()), "ZBObj5");
    EXPECT_EQ(five->GetFlags(), OMClass::kFlagBit1) << "class id 123";
    EXPECT_EQ(RecordClass(4)->GetFlags(), 0);
    ASSERT_EQ(five->ParentList().Count(), 1);
    // Record 4 has class id 73, which is why RIDoGetParent gives id 73 for class 123 below.
    EXPECT_EQ(five->ParentList().Get(0)->Parent(), RecordClass(4));
    EXPECT_EQ(RecordClass(0)->ParentList().Count(), 0);
    // Classes 30 and 71 are not the direct parent of 123, so these answers need the walk up the
    // chain. The reversed pair and class 2 show that neither direction nor mere presence is
    // enough.
    EXPECT_TRUE(RIDoIsParent(ZBId(30), ZBId(123)));
    EXPECT_TRUE(RIDoIsParent(ZBId(71), ZBId(123)));
    EXPECT_FALSE(RIDoIsParent(ZBId(123), ZBId(71)));
    EXPECT_FALSE(RIDoIsParent(ZBId(2), ZBId(123)));
    TDROMId parent;
    EXPECT_EQ(RIDoGetParent(ZBId(123), &parent), mgNoErr);
    EXPECT_EQ(parent.GetTDOMIdImpPtr(), ZBId(73).GetTDOMIdImpPtr());
    EXPECT_EQ(RIDoGetParent(TDROMId(TDRIOOMId(6, "x")), &parent), kOMNoManager);
    EXPECT_EQ(mgr->Init(), mgNoErr) << "a second Init";
    EXPECT_EQ(mgr->ClassCount(), kFixtureRecords - 1) << "adds no classes";
}

TEST_F(OMZBObjClassMgrTest, HiddenClassesAreLeftOutOfTheClassList) {
    OMClass* const hidden = RecordClass(6);
    ASSERT_NE(hidden, nullptr);
    EXPECT_FALSE(hidden->IsClassAvailable());
    EXPECT_FALSE(hidden->IsClassVisible());
    EXPECT_TRUE(RecordClass(0)->IsClassVisible());
    OMRefList<OMClass*> list;
    ASSERT_EQ(Builtin()->GetClassList(&list), mgNoErr);
    // Two records are missing from the list: the one without an object id, which has no class at
    // all, and the hidden one, whose class exists.
    EXPECT_EQ(list.Count(), kFixtureRecords - 2);
    EXPECT_EQ(list.IndexOf(hidden), -1);
}

TEST_F(OMZBObjClassMgrTest, VIInterfaceTypesAreNamedInSequence) {
    // Both ids have class id 2 but different function types, so each gets a class of its own.
    TDROMId const a = ZBId(2, FromFlat(Function({I32()})));
    TDROMId const b = ZBId(2, FromFlat(Function({I32(), I32()})));
    ASSERT_TRUE(a.IsZBObjStrictVIOMId());
    int32_t created = 0;
    OMClass* const ca = OMGetClass(a, nullptr, &created);
    ASSERT_NE(ca, nullptr);
    EXPECT_EQ(created, 1);
    OMClass* const cb = OMGetClass(b, nullptr, nullptr);
    ASSERT_NE(cb, nullptr);
    std::string const na = PText(ca->GetName());
    std::string const nb = PText(cb->GetName());
    // rfind with position 0 tests whether the text starts with the prefix.
    ASSERT_EQ(na.rfind("Interface #", 0), 0u) << na;
    // The prefix "Interface #" is 11 characters long, so substr(11) is the number: "Interface #4"
    // must be followed by "Interface #5". The step is checked and not the first number, so the
    // test does not depend on names given out earlier.
    EXPECT_EQ(std::stoi(nb.substr(11)), std::stoi(na.substr(11)) + 1);
    EXPECT_EQ(PText(ca->GetNames()->First()), na);
    EXPECT_EQ(ca->ParentList().Get(0)->Parent(), RecordClass(1)) << "the VI class's record";
    EXPECT_TRUE(RIDoIsParent(ZBId(30), a));
    // Without the resource the format is the built-in one.
    GetObjMgrServices().appResFile = nullptr;
    unsigned char name[256];
    GetUniqueVITypeName(name);
    EXPECT_EQ(PText(name).rfind("VI Interface Type ", 0), 0u);
    // A null buffer is accepted; the check is that the call returns.
    GetUniqueVITypeName(nullptr);
}

TEST_F(OMZBObjClassMgrTest, StrictControlClassesDeriveFromTheirBase) {
    TDROMId const strict = ZBId(72, FromFlat(I32()));
    ASSERT_TRUE(strict.IsZBObjStrictControlRIDo());
    OMClass* const cls = OMGetClass(strict, nullptr, nullptr);
    ASSERT_NE(cls, nullptr);
    // The name is made from that of the base class, record 3, with " (strict)" behind it. The
    // first of the names stays empty, so the two differ here, unlike in the classes of plain
    // records.
    EXPECT_EQ(PText(cls->GetName()), "ZBObj3 (strict)");
    EXPECT_EQ(PText(cls->GetNames()->First()), "");
    EXPECT_EQ(cls->ParentList().Get(0)->Parent(), RecordClass(3));
    EXPECT_FALSE(cls->IsClassVisible()) << "only class 71 shows its strict controls";
    OMClass* const seventyOne = OMGetClass(ZBId(71, FromFlat(I32())), nullptr, nullptr);
    ASSERT_NE(seventyOne, nullptr);
    EXPECT_TRUE(seventyOne->IsClassVisible());
    // A control class without a record has no base class.
    GetTDServices().zbObjInfoIsControl = [](uint16_t) { return true; };
    // Starts at -1 so that the 0 below is known to be written. The refused build counts as not
    // created, unlike the VISA manager's lookup that builds nothing and still gives 1.
    int32_t created = -1;
    EXPECT_EQ(OMGetClass(ZBId(400, FromFlat(I32())), nullptr, &created), nullptr);
    EXPECT_EQ(created, 0);
    EXPECT_EQ(Builtin()->CreateCacheForId(ZBId(400, FromFlat(I32()))), mgArgErr);
    // A table class already exists, so there is nothing to build and the call succeeds.
    EXPECT_EQ(Builtin()->CreateCacheForId(ZBId(30)), mgNoErr) << "a class of the table";
}

TEST_F(OMZBObjClassMgrTest, ExternalClassesLeaveWithTheirChildrenAtTheirLastUse) {
    // One list serves both ids: base is made while it holds "Lib", child after "Child" has been
    // inserted as well. The leading byte of each literal is the length of the Pascal string.
    CPStrList name;
    ASSERT_EQ(name.Insert(reinterpret_cast<unsigned char const*>("\x03Lib"), -1), mgNoErr);
    TDROMId const base(TDRZBObjRIDo(30, TDR(), 0x4C56434C, name));
    // The literal is split because C is a hex digit: written in one piece, the escape would run on
    // into the name.
    ASSERT_EQ(name.Insert(reinterpret_cast<unsigned char const*>("\x05" "Child"), -1), mgNoErr);
    TDROMId const child(TDRZBObjRIDo(30, TDR(), 0x4C56434C, name));
    ASSERT_EQ(OMAddClass(base, U("Lib"), U("Lib"), nullptr), mgNoErr);
    ASSERT_EQ(OMAddClass(child, U("Child"), U("Child"), nullptr), mgNoErr);
    ASSERT_EQ(OMAddParent(child, base, 0), mgNoErr);
    auto* const external = dynamic_cast<OMZBExternalClass*>(OMFindClass(base, nullptr));
    ASSERT_NE(external, nullptr);
    ASSERT_NE(dynamic_cast<OMZBExternalClass*>(OMFindClass(child, nullptr)), nullptr);
    EXPECT_EQ(PText(external->GetName()), "Lib") << "the third name defaults to the second";
    // The result 2 shows that adding the class already counted as one use.
    EXPECT_EQ(external->AddUse(), 2);
    EXPECT_EQ(external->ReleaseUse(), 1);
    EXPECT_NE(OMFindClass(base, nullptr), nullptr);
    // The last use removes the class and, with it, the child, whose own uses nobody released. The
    // pointer must not be used after this, so the checks that follow look up by id.
    EXPECT_EQ(external->ReleaseUse(), 0);
    EXPECT_EQ(OMFindClass(base, nullptr), nullptr);
    EXPECT_EQ(OMFindClass(child, nullptr), nullptr);
    EXPECT_EQ(OMAddClass(ZBId(999), U("x"), U("x"), U("x")), mgArgErr) << "a class id without record";
}

TEST_F(OMZBObjClassMgrTest, LongStringsAndRestrictionNotes) {
    LStrHandle text = nullptr;
    ASSERT_EQ(LStrFromSTRGRes(s_appResFile, 15005, &text), mgNoErr);
    ASSERT_NE(text, nullptr);
    // The text is counted and not terminated, so the string is built from cnt.
    EXPECT_EQ(std::string(reinterpret_cast<char const*>((*text)->str), (*text)->cnt), "hello");
    DSDisposeHandle(reinterpret_cast<UHandle>(text));
    // The variable still holds the value of the disposed handle, so the null afterwards proves
    // that a failed read clears the output.
    EXPECT_EQ(LStrFromSTRGRes(s_appResFile, 15006, &text), mgArgErr) << "a count past the bytes";
    EXPECT_EQ(text, nullptr);
    EXPECT_NE(LStrFromSTRGRes(s_appResFile, 15007, &text), mgNoErr);
    EXPECT_EQ(text, nullptr);
    m_reports.clear();
    EXPECT_EQ(LStrFromSTRGRes(s_appResFile, 15005, nullptr), mgArgErr);
    EXPECT_TRUE(m_reports.contains("LStrFromSTRGRes: NULL lStr!"));
    EXPECT_EQ(m_reports.last().line, 58);

    // Makes class 3 a descendant of class 2 and relates every other class to itself alone. Class 9
    // therefore gets no rows meant for class 2.
    GetObjMgrServices().zbObjClassIsA = [](int32_t a, int32_t b) { return a == b || (a == 3 && b == 2); };
    // Treats the selector itself as the member's flag bits, so a case picks rows by its selector:
    // 0x8 matches masks that contain that bit, and 0 matches none.
    GetObjMgrServices().zbObjMemberFlagsAny = [](int32_t, int32_t selector, uint64_t mask, bool) {
        return (static_cast<uint64_t>(selector) & mask) != 0;
    };
    // Starts from a cleared handle, which is an empty string with count 0. DescribeRestrictions
    // writes its text through the handle, and the copy is made before the handle is disposed of.
    auto describe = [](int32_t classId, int32_t selector, uint32_t flags, bool isProperty) {
        LStrHandle h = reinterpret_cast<LStrHandle>(DSNewHClr(sizeof(int32_t)));
        DescribeRestrictions(classId, selector, flags, h, isProperty);
        std::string const out(reinterpret_cast<char const*>((*h)->str), (*h)->cnt);
        DSDisposeHandle(reinterpret_cast<UHandle>(h));
        return out;
    };
    // The text is the whole output, heading included. When no row applies it is empty, so the
    // heading depends on there being at least one row.
    struct Case {
        char const* what;
        int32_t classId;
        int32_t selector;
        uint32_t flags;
        bool isProperty;
        char const* text;
    } const cases[] = {
        {"no row applies", 9, 0, 1, false, ""},
        {"a row for every class", 9, 0x8, 1, false, "\n\nRestrictions:\n - Not on this target"},
        {"rows of class 2 by descent, row 0 when its bit is clear", 3, 0x2, 1, false,
         "\n\nRestrictions:\n - Not while running\n - Only in edit mode\n - Not in run-time\n - Not in built "
         "apps\n - Not for subVIs"},
        {"a property leads with item 3, and row 0 drops", 3, 0, 0, true,
         "\n\nRestrictions:\n - Writable only while idle\n - Not in run-time\n - Not in built apps\n - Not for "
         "subVIs"},
        {"a property with flag bit 2 leads with item 2", 9, 0, 4, true, "\n\nRestrictions:\n - Readable only while idle"},
    };
    for (Case const& c : cases)
        EXPECT_EQ(describe(c.classId, c.selector, c.flags, c.isProperty), c.text) << c.what;
}

}  // namespace ZB_FILE_LOCAL
