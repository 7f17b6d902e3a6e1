// The flat interface: the seven managers in order, lookups that no manager
// or class answers, name lookups, class names of a family, and events of
// registered kinds.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "manager/memory/MemoryManager.h"
#include "objmgr/core/OMFixedClassMgrs.h"
#include "objmgr/support/ObjMgrTestSupport.h"
#include "typedesc/refnum/TDUserDefinedRIDo.h"

namespace ZB_FILE_LOCAL {

// Drives object ids through the flat OM functions, which find the manager of the id's kind and
// then the class that manager holds. The checks tell the failures apart: no manager, a manager
// without the class, or a bad argument. Managers a test makes with new are handed to OMAddManager,
// and the collection g_ObjectMgrs owns them from then on. Counters such as s_blockOps and the
// statics of CountedMgr outlive a test, so the tests that use them set them to zero first. Outputs
// are often preset to a value the call would not give, so that a write can be told from no write.
class OMInterfaceTest : public ObjMgrTest {};

// A manager of kind 14 that claims ids after the VISA manager.
class SecondVisaMgr final : public OMKindClassMgr {
public:
    // Answers a kind that one of the seven start-up managers already has, so a lookup by kind has
    // two candidates once this one is added.
    SecondVisaMgr() : OMKindClassMgr(14, 7) {}
};

OMClassMgr* const kNoMgr = nullptr;

TEST_F(OMInterfaceTest, StartUpAddsTheSevenManagersInOrder) {
    std::vector<OMClassMgr*> const mgrs = g_ObjectMgrs->GetManagers();
    ASSERT_EQ(mgrs.size(), 7u);
    // Listed in the order of the managers, so index i ties kind, manager and name together: index
    // 1 is kind 14, mgrs[1] and "VISA".
    short const kinds[] = {8, 14, 11, 23, 15, 13, 25};
    std::vector<std::string> names;
    for (size_t i = 0; i < mgrs.size(); ++i) {
        EXPECT_TRUE(mgrs[i]->EqualsKind(kinds[i])) << i;
        // Comparing pointers also shows that no earlier manager in the list answers the same kind.
        EXPECT_EQ(OMGetMgrByKind(kinds[i]), mgrs[i]);
        names.push_back(mgrs[i]->Name());
    }
    EXPECT_EQ(names, (std::vector<std::string>{"VI Server", "VISA", "Image", "Event Registration", "IVI",
                                               "Shared Variable", "User Event"}));
    EXPECT_EQ(g_ObjectMgrs->FindManagerByName(PStrOf("VISA").data()), mgrs[1]);
    EXPECT_EQ(g_ObjectMgrs->FindManagerByName(PStrOf("visa").data()), nullptr) << "byte for byte";
    EXPECT_NE(Builtin()->GetLinkerMgr(), nullptr);
    EXPECT_EQ(OMGetMgrByKind(14)->GetLinkerMgr(), nullptr);
    EXPECT_EQ(OMGetClassPropListIds(), mgNotSupported);
}

TEST_F(OMInterfaceTest, ManagerNamesFallBackWhenTheListHasNoItem) {
    SecondVisaMgr mgr;
    // SetName takes the number of a list item. A number without an item is no error: the call
    // succeeds and the number goes into the fallback text.
    ASSERT_EQ(mgr.SetName(40), mgNoErr);
    EXPECT_STREQ(mgr.Name(), "Unknown Manager (40)");
    // Without a resource file no item can be read, so even the low number 2 ends in the fallback
    // text.
    GetObjMgrServices().appResFile = nullptr;
    ASSERT_EQ(mgr.SetName(2), mgNoErr);
    EXPECT_STREQ(mgr.Name(), "Unknown Manager (2)");
}

TEST_F(OMInterfaceTest, IdsNoManagerClaimsGiveTheirCodes) {
    // Two ways to have no manager: an id of kind 6, which none of the seven answers, and an id
    // that holds nothing. Both must give the same codes below.
    TDROMId const unknown(TDRIOOMId(6, "x"));
    TDROMId const none;
    for (TDROMId const& id : {unknown, none}) {
        EXPECT_EQ(OMGetMgr(id), kNoMgr);
        EXPECT_EQ(OMGetClass(id, nullptr, nullptr), nullptr);
        EXPECT_EQ(OMFindClass(id, nullptr), nullptr);
        EXPECT_EQ(OMAddClass(id, U("a"), U("a"), U("a")), kOMNoManager);
        EXPECT_EQ(OMRemoveClass(id), kOMNoManager);
        EXPECT_EQ(OMAddParent(id, id, 0), kOMNoManager);
        char const* name = nullptr;
        EXPECT_EQ(OMGetMgrName(id, &name), kOMNoManager);
        TDROMId out;
        EXPECT_EQ(OMGetFirstParentId(id, &out), kOMNoManager);
        std::vector<TDROMId> ids;
        EXPECT_EQ(OMGetAncestorIds(id, &ids), kOMNoManager);
        unsigned char buffer[256];
        // This call uses one code for both misses. A VISA id without a class gets the same
        // kOMNoManagerOrClass, although its manager exists.
        EXPECT_EQ(OMGetClassDataName(id, buffer), kOMNoManagerOrClass);
        OMClassMgr* mgr = nullptr;
        // The buffer's address serves as a marker and is never dereferenced. A null would not do,
        // because a null written by the call would look the same as no write at all.
        OMClass* cls = reinterpret_cast<OMClass*>(&buffer);
        EXPECT_EQ(OMGetMgrAndClassFromId(id, &mgr, &cls), fnfErr);
        EXPECT_EQ(cls, reinterpret_cast<OMClass*>(&buffer)) << "the class is left unwritten";
        // Without a manager an id is not even in the same class as itself. VISA ids without a
        // class are treated differently: there two misses count as the same class.
        EXPECT_FALSE(OMIdsSameClass(id, id));
        EXPECT_FALSE(RIDoIsParent(id, id));
        EXPECT_FALSE(OMCommonAncestorId(id, id).HasRIDo());
    }
    // Kind 0 is no kind an id holds: a manager of kind 0 claims no null id.
    EXPECT_EQ(g_ObjectMgrs->FindManager(none), kNoMgr);
    TDROMId out;
    EXPECT_EQ(OMGetClassIdFromName(PStrOf("nobody").data(), PStrOf("x").data(), &out), kOMNoManagerOrClass);
    EXPECT_EQ(OMGetClassIdFromKindAndName(&out, PStrOf("x").data(), 6), kOMNoManager);
    // Drops earlier reports so that the checks below read what the two null calls produced.
    m_reports.clear();
    OMClassMgr* mgr = nullptr;
    // The id has a manager, so the error comes from the null pointers alone. One missing output is
    // enough, as the next call shows.
    EXPECT_EQ(OMGetMgrAndClassFromId(VisaId("a"), nullptr, nullptr), bogusError);
    EXPECT_EQ(OMGetMgrAndClassFromId(VisaId("a"), &mgr, nullptr), bogusError);
    EXPECT_TRUE(m_reports.contains("OMGetMgrAndClassFromId : NEVER pass NULL to OMGetMgrAndClassFromId"));
    // The file and line of the report are part of the expected result, so a change to either
    // breaks this test.
    EXPECT_EQ(m_reports.last().file, "objmgr/objmgr");
    EXPECT_EQ(m_reports.last().line, 496);
    EXPECT_EQ(m_reports.last().level, kDWarn);
}

TEST_F(OMInterfaceTest, ClassesByIdAndByName) {
    // Three different names show which one is used where: GetName and OMGetClassDataName both
    // return the third, "Instr".
    ASSERT_EQ(OMAddClass(VisaId("INSTR"), U("first"), U("second"), U("Instr")), mgNoErr);
    // Adding an id that already has a class succeeds but changes nothing, so the name read below
    // is still "Instr" and not "x".
    EXPECT_EQ(OMAddClass(VisaId("INSTR"), U("x"), U("x"), U("x")), mgNoErr) << "the class stays";
    OMClassMgr* mgr = nullptr;
    OMClass* cls = nullptr;
    ASSERT_EQ(OMGetMgrAndClassFromId(VisaId("INSTR"), &mgr, &cls), mgNoErr);
    EXPECT_EQ(mgr, OMGetMgrByKind(14));
    EXPECT_EQ(PText(cls->GetName()), "Instr");
    // With a manager but no class, the class output is set to null. It still held the INSTR class
    // from the call before, so the null proves the write. Without a manager it is left alone.
    EXPECT_EQ(OMGetMgrAndClassFromId(VisaId("RAW"), &mgr, &cls), mgArgErr) << "a known kind without class";
    EXPECT_EQ(cls, nullptr);
    unsigned char buffer[256];
    ASSERT_EQ(OMGetClassDataName(VisaId("INSTR"), buffer), mgNoErr);
    EXPECT_EQ(PText(buffer), "Instr");
    EXPECT_EQ(OMGetClassDataName(VisaId("RAW"), buffer), kOMNoManagerOrClass);
    TDROMId out;
    ASSERT_EQ(OMGetClassIdFromName(PStrOf("VISA").data(), PStrOf("iNSTR").data(), &out), mgNoErr)
        << "the class name ignores case";
    // Compares the implementation pointers: equal ids share one implementation object.
    EXPECT_EQ(out.GetTDOMIdImpPtr(), VisaId("INSTR").GetTDOMIdImpPtr());
    // The output still holds the INSTR id from the lookup above, so a failed call that left it
    // alone would be noticed.
    EXPECT_EQ(OMGetClassIdFromKindAndName(&out, PStrOf("none").data(), 14), mgArgErr);
    EXPECT_FALSE(out.HasRIDo()) << "cleared first";
    m_reports.clear();
    EXPECT_EQ(mgr->GetClassFromName(PStrOf("Instr").data(), nullptr), bogusError);
    EXPECT_TRUE(m_reports.contains("OMClassMgr::GetClassFromName : Do not pass NULL to OMClassMgr::GetClassFromName"));
    EXPECT_EQ(m_reports.last().line, 1422);
    char const* name = nullptr;
    ASSERT_EQ(OMGetMgrName(VisaId("INSTR"), &name), mgNoErr);
    // Compares addresses, not characters. The caller gets the manager's text without a copy and
    // must not free it.
    EXPECT_EQ(name, mgr->Name()) << "the manager's own text";
    EXPECT_TRUE(OMIdsSameClass(VisaId("RAW"), VisaId("SOCKET"))) << "two ids without class";
    EXPECT_FALSE(OMIdsSameClass(VisaId("RAW"), VisaId("INSTR")));
    EXPECT_TRUE(OMIdsSameClass(VisaId("INSTR"), VisaId("instr"))) << "ids that compare equal";
    EXPECT_EQ(OMRemoveClass(VisaId("INSTR")), mgNoErr);
    // The manager is known but the class is gone, hence mgArgErr and not kOMNoManager.
    EXPECT_EQ(OMRemoveClass(VisaId("INSTR")), mgArgErr);
    // A null class object is answered as if no manager were found, whereas OMAddManager answers a
    // null manager with mgArgErr.
    EXPECT_EQ(OMAddClassObject(nullptr), kOMNoManager);
}

TEST_F(OMInterfaceTest, TheFirstManagerOfAKindWinsEveryLookup) {
    ASSERT_EQ(OMAddClass(VisaId("A"), U("A"), U("A"), U("A")), mgNoErr);
    // Made with new because the collection deletes its managers. The raw pointer stays usable here
    // as long as the collection lives.
    auto* second = new SecondVisaMgr;
    ASSERT_EQ(OMAddManager(second), mgNoErr);
    EXPECT_EQ(OMGetMgrByKind(14), g_ObjectMgrs->GetManagers()[1]);
    EXPECT_EQ(OMGetMgr(VisaId("A")), g_ObjectMgrs->GetManagers()[1]);
    EXPECT_EQ(OMAddClass(VisaId("B"), U("B"), U("B"), U("B")), mgNoErr);
    // Class B went to the first manager of kind 14, so the second one stays empty although it
    // answers the same kind.
    EXPECT_EQ(second->ClassCount(), 0);
    EXPECT_EQ(OMAddManager(nullptr), mgArgErr);
}

// A manager that counts its Init calls and its deletions and allocates
// nothing in the zone.
class CountedMgr final : public OMClassMgr {
public:
    ~CountedMgr() override { ++s_deleted; }
    // Counts the calls so that a test can see that a manager is initialised after the list has
    // taken it, and not before.
    MgErr Init() override {
        ++s_inits;
        return mgNoErr;
    }
    bool EqualsKind(short kind) override { return kind == 21; }
    bool ProviderExists(TDROMId const&) override { return false; }
    bool LinkerMgrExists() override { return false; }
    MgErr AddClass(TDROMId const&, unsigned char const*, unsigned char const*, unsigned char const*) override {
        return mgArgErr;
    }
    MgErr CreateCacheForId(TDROMId const&) override { return mgArgErr; }

    // Static, because a refused manager is already deleted when OMAddManager returns and could no
    // longer be asked for its counts.
    static inline int s_inits = 0;
    static inline int s_deleted = 0;
};

TEST_F(OMInterfaceTest, AManagerTheListCannotTakeIsDeletedUninitialised) {
    CountedMgr::s_inits = 0;
    CountedMgr::s_deleted = 0;
    size_t const before = g_ObjectMgrs->GetManagers().size();
    // Counts the refused manager too, so made - 1 managers are in the list. If the fourth append
    // fails, made is 4 and three were initialised. The bound of 64 ends the loop should no append
    // fail, and the assertion after it then stops the test.
    int made = 0;
    MgErr err = mgNoErr;
    // Only a list that must grow asks the zone; the first such append fails.
    while (err == mgNoErr && made < 64) {
        // Armed anew for each append and disarmed right after it. An append that fits the room
        // already there leaves the failure unused, and it would otherwise hit some later
        // allocation.
        MemInjectAllocFailures(1);
        err = OMAddManager(new CountedMgr);
        MemInjectAllocFailures(0);
        ++made;
    }
    // A list that cannot grow is reported as mgArgErr, not as mFullErr.
    ASSERT_EQ(err, mgArgErr);
    EXPECT_EQ(CountedMgr::s_deleted, 1) << "the refused manager is deleted";
    EXPECT_EQ(CountedMgr::s_inits, made - 1) << "and never initialised";
    EXPECT_EQ(g_ObjectMgrs->GetManagers().size(), before + static_cast<size_t>(made - 1));
    // The list still grows once the zone has memory again.
    ASSERT_EQ(OMAddManager(new CountedMgr), mgNoErr);
    EXPECT_EQ(g_ObjectMgrs->GetManagers().size(), before + static_cast<size_t>(made));
    OMDisposeObjManagers();
    // One refused, made - 1 taken in the loop and one added afterwards: with made at 4 that is 1 +
    // 3 + 1 = 5 deletions.
    EXPECT_EQ(CountedMgr::s_deleted, made + 1) << "every other manager goes with the collection, once";
}

TEST_F(OMInterfaceTest, ClassesAreBuiltOnTheFirstLookup) {
    auto* ud = new BuildingUDClassMgr;
    ASSERT_EQ(OMAddManager(ud), mgNoErr);
    TDROMId const id(TDRUserDefinedRIDo(21, "Kind", "Cls"));
    // Starts at neither 0 nor 1, so either result shows that the call wrote it.
    int32_t created = -1;
    OMClass* const first = OMGetClass(id, nullptr, &created);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(created, 1);
    // The second lookup returns the class built by the first, so created drops to 0 and the
    // manager's build count stays at 1.
    EXPECT_EQ(OMGetClass(id, nullptr, &created), first);
    EXPECT_EQ(created, 0);
    EXPECT_EQ(ud->builds, 1);
    // A manager that builds nothing still marks the lookup that tried.
    EXPECT_EQ(OMGetMgrByKind(14)->GetClass(VisaId("none"), nullptr, &created), nullptr);
    // A created of 1 does not promise a class: callers must test the returned pointer as well.
    EXPECT_EQ(created, 1);
    EXPECT_EQ(OMGetMgrByKind(14)->GetClass(TDROMId(), nullptr, &created), nullptr);
    EXPECT_EQ(created, 0);
}

TEST_F(OMInterfaceTest, ClassNamesOfAFamily) {
    int32_t count = -1;
    unsigned char** names = nullptr;
    ASSERT_EQ(OMGetClassNames(14, &count, &names), mgNoErr);
    EXPECT_EQ(count, 0);
    // A family without classes still gets an array, which the caller must dispose of like a filled
    // one.
    ASSERT_NE(names, nullptr);
    DSDisposePtr(reinterpret_cast<UPtr>(names));
    // Kind 6 has no manager, yet the code here is mgArgErr, the same as for a null count pointer.
    EXPECT_EQ(OMGetClassNames(6, &count, &names), mgArgErr);
    EXPECT_EQ(OMGetClassNames(14, nullptr, &names), mgArgErr);
    for (char const* n : {"One", "Two", "Three"})
        ASSERT_EQ(OMAddClass(VisaId(n), U(n), U(n), U(n)), mgNoErr);
    ASSERT_EQ(OMGetClassNames(14, &count, &names), mgNoErr);
    ASSERT_EQ(count, 3);
    std::vector<std::string> got;
    for (int32_t i = 0; i < count; ++i) {
        got.push_back(PText(names[i]));
        // Each name is a block of its own, so the names go first and the array that holds their
        // pointers last.
        DSDisposePtr(names[i]);
    }
    DSDisposePtr(reinterpret_cast<UPtr>(names));
    // The order is that of adding; sorted by text, "Three" would come before "Two".
    EXPECT_EQ(got, (std::vector<std::string>{"One", "Two", "Three"}));
}

// After the array and the first name are made and the name is copied, the
// next allocation fails.
std::atomic<int> s_blockOps{0};
// Called by the memory manager through SetMemoryCheckFunc. It arms a single failure on its first
// call and does nothing on later ones, so the injected failure is not renewed.
void FailAfterFirstCopy() {
    if (++s_blockOps == 1)
        MemInjectAllocFailures(1);
}

TEST_F(OMInterfaceTest, AFailedNameFreesEverySlot) {
    for (char const* n : {"One", "Two", "Three"})
        ASSERT_EQ(OMAddClass(VisaId(n), U(n), U(n), U(n)), mgNoErr);
    MemStatsRecord before{};
    MemStatsRecord after{};
    int32_t count = -1;
    unsigned char** names = nullptr;
    // Taken after the three classes exist, so that their own blocks are in both counts and the
    // difference is what OMGetClassNames left behind.
    DSMemStats(&before);
    s_blockOps = 0;
    SetMemoryCheckFunc(FailAfterFirstCopy);
    MgErr const err = OMGetClassNames(14, &count, &names);
    // The hook and the injected failure are both taken away before anything is checked, so they
    // cannot disturb later allocations.
    SetMemoryCheckFunc(nullptr);
    MemInjectAllocFailures(0);
    DSMemStats(&after);
    EXPECT_EQ(err, mFullErr);
    // On failure both outputs are reset, count from its -1 to 0, so the caller has nothing to
    // free.
    EXPECT_EQ(names, nullptr);
    EXPECT_EQ(count, 0);
    // One hook call means the failure struck after the first name was copied, so there was an
    // array and a name to free.
    EXPECT_EQ(s_blockOps.load(), 1);
    EXPECT_EQ(after.nPointers, before.nPointers) << "every block made was freed";
}

struct Fired {
    // Stands in for the fireEvent service and keeps what it was given. The result 77 is a value of
    // the test's own, so getting it back from OMEventFired shows that the service's result is
    // passed on unchanged.
    static MgErr Fire(OMEvent* e, uint32_t session, TDROMId const& id, void*) {
        s_code = e->Code();
        s_session = session;
        s_kind = id.GetRIDoKind();
        return 77;
    }
    static inline int32_t s_code = 0;
    static inline uint32_t s_session = 0;
    static inline int32_t s_kind = 0;
};

TEST_F(OMInterfaceTest, EventsOfRegisteredKinds) {
    auto* ud = new BuildingUDClassMgr;
    ASSERT_EQ(OMAddManager(ud), mgNoErr);
    // Builds a counted string: the 32-bit count followed by the bytes, without a terminating zero.
    // "Kind" takes 4 + 4 = 8 bytes. The caller owns the handle and disposes of it.
    auto lstr = [](char const* s) {
        auto h = reinterpret_cast<LStrHandle>(DSNewHandle(static_cast<uint32_t>(sizeof(int32_t) + std::strlen(s))));
        (*h)->cnt = static_cast<int32_t>(std::strlen(s));
        std::memcpy((*h)->str, s, std::strlen(s));
        return h;
    };
    LStrHandle const kind = lstr("Kind");
    LStrHandle const cls = lstr("Cls");
    // 256 is the first length that does not fit the single count byte of a Pascal string.
    LStrHandle const longName = lstr(std::string(256, 'x').c_str());
    int const builds = ud->builds;
    EXPECT_EQ(OMEventFired2(7, 14, kind, cls, 1, nullptr), mgArgErr) << "kind 14 is not user-defined";
    EXPECT_EQ(ud->builds, builds) << "no id built, no class";
    EXPECT_EQ(OMEventFired2(0, 21, kind, cls, 1, nullptr), mgArgErr);
    EXPECT_EQ(OMEventFired2(7, 21, nullptr, cls, 1, nullptr), mgArgErr);
    EXPECT_EQ(OMEventFired2(7, 21, kind, longName, 1, nullptr), mgArgErr) << "longer than 255 bytes";
    EXPECT_EQ(OMEventFired2(7, 20, kind, cls, 1, nullptr), kOMNoManagerOrClass) << "no manager of kind 20";
    // No kind is passed, yet the class of kind 21 is reached, as the recorded kind below confirms.
    // The class is built on demand but has no event with code 1 so far.
    EXPECT_EQ(OMEventFired(7, kind, cls, 1, nullptr), bogusError) << "the class has no event 1";
    OMRefHolder<OMEvent> const ev(new CodeEvent(1));
    TDROMId const id(TDRUserDefinedRIDo(21, "Kind", "Cls"));
    ASSERT_EQ(OMGetClass(id, nullptr, nullptr)->AddEvent(ev.get()), mgNoErr);
    GetObjMgrServices().fireEvent = Fired::Fire;
    EXPECT_EQ(OMEventFired(7, kind, cls, 1, nullptr), 77);
    EXPECT_EQ(Fired::s_code, 1);
    EXPECT_EQ(Fired::s_session, 7u);
    EXPECT_EQ(Fired::s_kind, 21);
    // Flushing makes the same kind check as firing: 14 is refused and 21 is accepted, even though
    // nothing is pending by name here.
    EXPECT_EQ(OMFlushPendingEvents(7, 14, kind, cls), mgArgErr);
    EXPECT_EQ(OMFlushPendingEvents(7, 21, kind, cls), mgNoErr);
    for (LStrHandle h : {kind, cls, longName})
        DSDisposeHandle(reinterpret_cast<UHandle>(h));
}

TEST_F(OMInterfaceTest, AttributeWordsAndPaletteNamesOfRegisteredKinds) {
    // a, b and c are the expected results of the functions for words A, B and C. The usual answer
    // is 1, 1, 4. Two rows share kind 20 and differ in the kind name, so it is the name "DIDOZ"
    // that turns word A to 0.
    struct Case {
        char const* what;
        TDROMId id;
        int32_t a, b, c;
    } const cases[] = {
        {"not user-defined", VisaId("x"), 1, 1, 4},
        {"data acquisition without class or manager", TDROMId(TDRUserDefinedRIDo(20, "DIDOZ", "c")), 0, 1, 4},
        {"another user-defined id", TDROMId(TDRUserDefinedRIDo(20, "Other", "c")), 1, 1, 4},
        {"no id", TDROMId(), 1, 1, 4},
    };
    for (Case const& c : cases) {
        EXPECT_EQ(OMGetUDKindWordA(c.id), c.a) << c.what;
        EXPECT_EQ(OMGetUDKindWordB(c.id), c.b) << c.what;
        EXPECT_EQ(OMGetUDKindWordC(c.id), c.c) << c.what;
    }
    m_reports.clear();
    EXPECT_EQ(OMGetPaletteName(TDR(), nullptr), mgArgErr);
    EXPECT_TRUE(m_reports.contains("The paletteName parameter needs to be preallocated."));
    // A Pascal string of length 3. The old text makes the cleared count byte visible after the
    // next call.
    unsigned char buffer[256] = {3, 'o', 'l', 'd'};
    EXPECT_EQ(OMGetPaletteName(TDR(), buffer), mgNoErr);
    EXPECT_EQ(buffer[0], 0);
    // An empty descriptor is accepted and gives an empty name, but a refnum that is not
    // user-defined is an error and is reported.
    EXPECT_EQ(OMGetPaletteName(TDR(TDRZBObjRefnum(2)), buffer), mgArgErr);
    EXPECT_TRUE(m_reports.contains("This is only valid for user defined refnums/tags."));
}

}  // namespace ZB_FILE_LOCAL
