// The fixed managers of session families: their kinds and class types, the
// one event-registration class made once in each start, the user-event
// manager's answer for any id of its kind, and the procedures of
// user-defined class instances with their reports.
#include <gtest/gtest.h>

#include <string>
#include <typeinfo>
#include <vector>

#include "objmgr/core/OMFixedClassMgrs.h"
#include "objmgr/sessions/UDClassProcs.h"
#include "objmgr/support/ObjMgrTestSupport.h"
#include "support/SlotExpectations.h"

namespace ZB_FILE_LOCAL {

class OMFixedClassMgrsTest : public ObjMgrTest {};

// Builds a new id on each call, so a look-up that succeeds with a second one has matched by
// content.
TDROMId KindId(int32_t kind, char const* cls) {
    return TDROMId(TDRIOOMId(kind, cls));
}

TEST_F(OMFixedClassMgrsTest, EachManagerTakesItsOwnKindAndClassType) {
    OMVisaClassMgr visa;
    OMIVIClassMgr ivi;
    OMPictraClassMgr pictra;
    OMEventRegClassMgr eventReg;
    OMSharewireClassMgr sharewire;
    OMUserEventClassMgr userEvent;
    // One row for each manager: the kind it accepts, whether it reports a provider, and the
    // dynamic type of the classes it makes. The managers are local to the test and separate from
    // the registered ones, so each starts without classes.
    struct {
        OMKindClassMgr* mgr;
        short kind;
        bool provider;
        char const* classType;
    } const rows[] = {
        {&visa, 14, false, typeid(OMRCVisaClass).name()},  {&ivi, 15, false, typeid(OMRCIVIClass).name()},
        {&pictra, 11, false, typeid(OMRCClass).name()},    {&eventReg, 23, true, typeid(OMRCClass).name()},
        {&sharewire, 13, false, typeid(OMClass).name()},   {&userEvent, 25, false, typeid(OMClass).name()},
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.kind);
        // 8 and 21 belong to none of the rows, so every manager must refuse them along with the
        // kinds of the other five.
        for (short k : {8, 11, 13, 14, 15, 23, 25, 21})
            EXPECT_EQ(k == row.kind, row.mgr->EqualsKind(k)) << k;
        EXPECT_EQ(row.provider, row.mgr->ProviderExists(TDROMId()));
        EXPECT_FALSE(row.mgr->LinkerMgrExists());
        TDROMId const id = KindId(row.kind, "Instr");
        ASSERT_EQ(mgNoErr, row.mgr->AddClass(id, U("First"), U("Second"), U("Third")));
        ASSERT_EQ(1, row.mgr->ClassCount());
        OMClass* cls = row.mgr->ClassAt(0);
        // The type is taken from the object and not from the pointer, so a manager that made a
        // plain OMClass in place of its own type would fail here.
        EXPECT_STREQ(row.classType, typeid(*cls).name());
        // Adding under an equal id succeeds but changes nothing: the class keeps the name "Third"
        // from the first call.
        EXPECT_EQ(mgNoErr, row.mgr->AddClass(KindId(row.kind, "Instr"), U("x"), U("x"), U("x")));
        EXPECT_EQ(1, row.mgr->ClassCount()) << "an id with a class adds nothing";
        EXPECT_EQ("Third", PText(cls->GetName()));
        EXPECT_EQ(mgNoErr, row.mgr->CreateCacheForId(KindId(row.kind, "Other")));
    }
    // An id of kind 15 is refused by the manager of kind 14, so a class cannot land in the wrong
    // family.
    EXPECT_EQ(mgArgErr, visa.AddClass(KindId(15, "Wrong"), U("a"), U("a"), U("a")));
}

TEST_F(OMFixedClassMgrsTest, TheEventRegistrationClassIsMadeOnceInEachStartOfTheManagers) {
    // The second round shows that the once-only mark is cleared by the shutdown: without that, the
    // restarted manager would have no class.
    for (int start = 1; start <= 2; ++start) {
        SCOPED_TRACE(start);
        OMClassMgr* mgr = OMGetMgrByKind(23);
        ASSERT_NE(nullptr, mgr);
        ASSERT_EQ(1, mgr->ClassCount());
        OMClass* cls = mgr->ClassAt(0);
        EXPECT_EQ("EventReg", PText(cls->GetName()));
        EXPECT_EQ("EventReg", PText(cls->GetNames()->First()));
        EXPECT_EQ("EventRegister", PText(cls->GetNames()->Second()));
        EXPECT_EQ(23, cls->GetId().GetRIDoKind());
        EXPECT_STREQ("Event Registration", mgr->Name());
        // Running Init again on the same manager succeeds and adds no second class.
        EXPECT_EQ(mgNoErr, mgr->Init());
        EXPECT_EQ(1, mgr->ClassCount());
        // The mark is shared between managers and not kept in each one. Another manager
        // initialised in the same start therefore succeeds but stays empty.
        OMEventRegClassMgr second;
        EXPECT_EQ(mgNoErr, second.Init());
        EXPECT_EQ(0, second.ClassCount());
        // Shutdown and a new start.
        OMDisposeObjManagers();
        ASSERT_EQ(OMInitObjManagers(), mgNoErr);
    }
}

// A start that finds no built-in table: the class is refused, and the flag
// keeps a later run from retrying.
class EventRegWithoutTableTest : public ObjMgrTest {
protected:
    // Keeps the fixture from starting the managers. A normal start would already have made the
    // class, and the first Init below would then have nothing to attempt.
    bool StartManagers() const override { return false; }
};

TEST_F(EventRegWithoutTableTest, AMissingTypeIdLeavesTheManagerWithoutClasses) {
    // Without the built-in table no type id can be had for the class, so Init fails. The manager
    // still has its name afterwards.
    GetTDServices().builtInTD = nullptr;
    OMEventRegClassMgr first;
    EXPECT_EQ(mgArgErr, first.Init());
    EXPECT_EQ(0, first.ClassCount());
    EXPECT_STREQ("Event Registration", first.Name());
    OMEventRegClassMgr second;
    // The failed attempt counts as the one for this start, so a second manager reports success
    // while it too has no class.
    EXPECT_EQ(mgNoErr, second.Init());
    EXPECT_EQ(0, second.ClassCount());
}

TEST_F(OMFixedClassMgrsTest, FlaggedParentsCountOnlyBitZeroOfDirectLinks) {
    OMClassMgr* visa = OMGetMgrByKind(14);
    for (char const* name : {"Child", "Plain", "Flagged", "Grand"})
        ASSERT_EQ(mgNoErr, visa->AddClass(VisaId(name), U(name), U(name), U(name)));
    // The last argument is the link's flags. 1 sets bit 0, 2 sets bit 1 alone, and the 3 used
    // further down sets both.
    ASSERT_EQ(mgNoErr, visa->AddParentById(VisaId("Plain"), VisaId("Grand"), 1));
    ASSERT_EQ(mgNoErr, visa->AddParentById(VisaId("Child"), VisaId("Plain"), 2));
    // Gives null both for a missing class and for one that is not an OMRCClass, so the ASSERT that
    // follows covers either case.
    auto rc = [&](char const* name) { return dynamic_cast<OMRCClass*>(visa->RIDoExists(VisaId(name), nullptr)); };
    ASSERT_NE(nullptr, rc("Child"));
    EXPECT_FALSE(rc("Child")->HasFlaggedParent()) << "bit 1 only, and the flagged link is not direct";
    EXPECT_FALSE(rc("Grand")->HasFlaggedParent());
    EXPECT_TRUE(rc("Plain")->HasFlaggedParent());
    // A second parent linked with 3 has bit 0 set, and one such direct link is enough to turn the
    // answer to true.
    ASSERT_EQ(mgNoErr, visa->AddParentById(VisaId("Child"), VisaId("Flagged"), 3));
    EXPECT_TRUE(rc("Child")->HasFlaggedParent());
    EXPECT_EQ(nullptr, rc("Child")->Functions().GetPath());
    // A null text is refused with an error, whereas a real one is stored and can be read back.
    EXPECT_EQ(mgArgErr, rc("Child")->Functions().SetText1(nullptr));
    EXPECT_EQ(mgNoErr, rc("Child")->Functions().SetText2("two"));
    EXPECT_STREQ("two", rc("Child")->Functions().Text2());
}

// A simple manager as it is before a family sets its kind and name.
class BareSimpleMgr final : public OMSimpleClassMgr {
public:
    MgErr Init() override { return mgNoErr; }
};

TEST_F(OMFixedClassMgrsTest, SimpleManagers) {
    BareSimpleMgr bare;
    // Until a family sets them, the kind is 0 and the name is empty, so an ordinary kind such as
    // 13 does not match.
    EXPECT_TRUE(bare.EqualsKind(0));
    EXPECT_FALSE(bare.EqualsKind(13));
    EXPECT_EQ("", PText(bare.SimpleName()));
    // The three build steps succeed even for a null id, so a simple family need not supply its
    // own.
    EXPECT_EQ(mgNoErr, bare.BuildProps(TDROMId()));
    EXPECT_EQ(mgNoErr, bare.BuildMethods(TDROMId()));
    EXPECT_EQ(mgNoErr, bare.BuildEvents(TDROMId()));

    OMSharewireClassMgr sharewire;
    EXPECT_EQ("Sharewire", PText(sharewire.SimpleName()));
    // Only the first text is given, and the missing second one is filled from it.
    ASSERT_EQ(mgNoErr, sharewire.AddClass(KindId(13, "Conn"), U("Connection"), nullptr, nullptr));
    OMName const* names = sharewire.ClassAt(0)->GetNames();
    EXPECT_EQ("Connection", PText(names->First()));
    EXPECT_EQ("Connection", PText(names->Second()));

    OMUserEventClassMgr userEvent;
    EXPECT_EQ("User Event", PText(userEvent.SimpleName()));
    // The manager can answer for any id of its kind only once it has a class; before that the
    // result is null.
    EXPECT_EQ(nullptr, userEvent.RIDoExists(KindId(25, "Any"), nullptr));
    ASSERT_EQ(mgNoErr, userEvent.AddClass(KindId(25, "First"), U("First"), U("First"), U("First")));
    OMClass* first = userEvent.ClassAt(0);
    EXPECT_EQ(first, userEvent.RIDoExists(KindId(25, "Another"), nullptr));
    // Even an id whose class text is null finds the first class, because the kind alone decides.
    // An id of kind 13 still finds nothing.
    EXPECT_EQ(first, userEvent.RIDoExists(TDROMId(TDRIOOMId(25, nullptr)), nullptr));
    EXPECT_EQ(nullptr, userEvent.RIDoExists(KindId(13, "First"), nullptr));
    // The new id already resolves to the first class, so the call succeeds and "Second" is never
    // added.
    EXPECT_EQ(mgNoErr, userEvent.AddClass(KindId(25, "Second"), U("Second"), U("Second"), U("Second")));
    EXPECT_EQ(1, userEvent.ClassCount()) << "every id of the kind has the first class";
}

TEST_F(OMFixedClassMgrsTest, UserDefinedClassProceduresReportAndReturnAtOnce) {
    constexpr char kWhy[] = "Why calling this function when not supported?";
    uint8_t a[8] = {}, b[8] = {};
    // Wrapping each procedure in a lambda gives all of them one call shape despite their different
    // parameters. A null report means the call must be silent. Both buffers hold eight zero bytes,
    // yet NotEqual answers 1, so its result does not depend on the contents.
    struct {
        char const* name;
        MgErr (*call)(uint8_t*, uint8_t*);
        MgErr result;
        char const* report;
    } const rows[] = {
        {"Copy", [](uint8_t* x, uint8_t* y) { return UDClassInstCopy(x, y); }, mgNotSupported, kWhy},
        {"Separate", [](uint8_t* x, uint8_t*) { return UDClassInstSeparateFromDefaultDefault(x); }, mgNotSupported,
         kWhy},
        {"DataSeparate",
         [](uint8_t* x, uint8_t*) { return DataContainingUDClassInstSeparateFromDefaultDefault(nullptr, 0, x); },
         mgNoErr, nullptr},
        {"Downcast", [](uint8_t* x, uint8_t* y) { return UDClassInstCompareDowncast(x, y); }, mgNotSupported, kWhy},
        {"Deflate",
         [](uint8_t* x, uint8_t*) {
             // This procedure returns nothing, so the row supplies mgNoErr itself and only the
             // report is really tested.
             UDClassInstDeflate(nullptr, 0, x);
             return MgErr{mgNoErr};
         },
         mgNoErr, kWhy},
        {"Reset",
         [](uint8_t* x, uint8_t* y) {
             UDClassInstResetForZeroIteration(x, y);
             return MgErr{mgNoErr};
         },
         mgNoErr, "Why calling UDClassInstResetForZeroIteration when not supported?"},
        {"NotEqual", [](uint8_t* x, uint8_t* y) { return MgErr{UDClassInstNotEqualTest(x, y)}; }, 1, kWhy},
        {"Reserve", [](uint8_t* x, uint8_t*) { return UDClassReserveIdx(x, 1, 2, 3); }, mgNotSupported, kWhy},
        {"History", [](uint8_t*, uint8_t*) { return ZBClassGetListOfKnownHistories(); }, mgNotSupported, nullptr},
        {"ToQanto", [](uint8_t*, uint8_t*) { return ZBClassAnyMutationHistoryToQanto(); }, mgNotSupported, nullptr},
        {"FromQanto", [](uint8_t*, uint8_t*) { return ZBClassAnyMutationHistoryFromQanto(); }, mgNotSupported,
         nullptr},
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.name);
        // Reports are dropped before each call, so the counts below belong to this row alone.
        m_reports.clear();
        EXPECT_EQ(row.result, row.call(a, b));
        if (!row.report) {
            EXPECT_EQ(0u, m_reports.count());
            continue;
        }
        // Stops the test when there is no report, since the lines below read the last one.
        ASSERT_EQ(1u, m_reports.count());
        EXPECT_EQ(kDWarn, m_reports.last().level);
        EXPECT_EQ(row.report, m_reports.last().text);
        EXPECT_NE(std::string::npos, m_reports.last().file.find("UDClassProcs"));
    }
    // The procedure writes no result: 77 is still there afterwards, so a caller must set the index
    // before the call.
    int32_t index = 77;
    UDClassInstGetDispatchIndex(a, U("m"), &index);
    EXPECT_EQ(77, index);
    uint8_t* data = a;
    // The call fails and leaves the caller's data pointer as it was.
    EXPECT_EQ(mgNotSupported, UDClassInstGetDispatchReservedDSH(a, 0, &data));
    EXPECT_EQ(a, data);
}

TEST_F(OMFixedClassMgrsTest, TheProceduresStandInTheirSlots) {
    // The slots are read back below, so the installation has to succeed first.
    ASSERT_EQ(mgNoErr, InstallUDClassGenCallbacks());
    GenCallbackSlot const rows[] = {
        ZB_EXPECTED_SLOT(802, UDClassInstCopy),
        ZB_EXPECTED_SLOT(803, UDClassInstSeparateFromDefaultDefault),
        ZB_EXPECTED_SLOT(804, DataContainingUDClassInstSeparateFromDefaultDefault),
        ZB_EXPECTED_SLOT(805, UDClassInstCompareDowncast),
        ZB_EXPECTED_SLOT(806, UDClassInstDeflate),
        ZB_EXPECTED_SLOT(807, UDClassInstResetForZeroIteration),
        ZB_EXPECTED_SLOT(808, UDClassInstNotEqualTest),
        ZB_EXPECTED_SLOT(809, UDClassInstGetDispatchIndex),
        ZB_EXPECTED_SLOT(810, UDClassReserveIdx),
        ZB_EXPECTED_SLOT(811, UDClassInstGetDispatchReservedDSH),
    };
    for (GenCallbackSlot const& row : rows) {
        // Compares the routine found in each slot with the expected procedure, so two entries
        // exchanged by mistake would show up under their slot numbers.
        EXPECT_EQ(row.address, GenCallbackSlotRoutine(row.slot)) << row.slot;
        EXPECT_EQ(mgNoErr, InstallOneSlot(row.slot, row.name, 0)) << row.name;
    }
}

}  // namespace ZB_FILE_LOCAL
