// Sessions of registered refnum kinds against the counting test driver:
// look-ups, names, disposal, cleanup, opening, closing and copying, event
// declarations and the registrations of the exported functions.
#include <gtest/gtest.h>

#include <map>
#include <utility>

#include "objmgr/generic/OMRCGenEvent.h"
#include "objmgr/sessions/RTCleanupProcs.h"
#include "objmgr/support/SessionTestSupport.h"
#include "support/SlotExpectations.h"

namespace ZB_FILE_LOCAL {

// Serves as the preset for outputs that a call must leave alone, and is what SessionOf is expected
// to give for a refnum that holds no session.
constexpr uint32_t kNone = 0xFFFFFFFFu;

// Stands in for the execution system's cleanup table while it lives: the
// mode each procedure is registered with for an argument.
class RecordedCleanups {
public:
    // The map is static, so entries of an earlier instance would still be there without the clear.
    // For the same reason two instances must not live at once: the second empties the table of the
    // first, and whichever ends first removes the registrar for both.
    RecordedCleanups() {
        s_modes.clear();
        SetRTCleanupRegistrar(Record);
    }
    ~RecordedCleanups() { SetRTCleanupRegistrar(nullptr); }
    // A copy's destructor would take the registrar away while the original still relies on it.
    RecordedCleanups(RecordedCleanups const&) = delete;
    RecordedCleanups& operator=(RecordedCleanups const&) = delete;
    // 0 for none.
    int32_t ModeOf(RTCleanupProc proc, uint32_t arg) const {
        // A find instead of operator[] keeps the method const and leaves no entry behind for a
        // pair that was merely asked about.
        auto const it = s_modes.find({proc, arg});
        return it == s_modes.end() ? 0 : it->second;
    }

private:
    // Static because the registrar is a plain function pointer. Mode 0 erases the pair and is not
    // stored, so a 0 from ModeOf means that no cleanup is registered; a repeated registration of
    // the same pair replaces its mode.
    static MgErr Record(RTCleanupProc proc, uint32_t arg, int32_t mode) {
        if (mode == 0)
            s_modes.erase({proc, arg});
        else
            s_modes[{proc, arg}] = mode;
        return mgNoErr;
    }
    static inline std::map<std::pair<RTCleanupProc, uint32_t>, int32_t> s_modes;
};

// The three look-ups treat missing input differently. A null refnum is no error for
// GMCookieToSesn, which gives session 0, but GMHandleToSesn refuses it and leaves the output
// alone. A null variable is refused by GMHandleToSesn, while UDCookieToSesn answers it with
// session 0 and no error.
TEST_F(SessionTest, LookupsWithNullRefnumsAndOutputs) {
    uint32_t live = 0;
    ASSERT_EQ(mgNoErr, Register("dev", 42, &live));
    uint32_t const zero = 0;
    struct Case {
        char const* what;
        // One signature for all three functions: GMHandleToSesn fits as it is, the others go
        // through lambdas without captures, which convert to this pointer type. The UD lambdas
        // ignore found.
        MgErr (*call)(uint32_t const* var, uint32_t* session, int32_t* found);
        uint32_t const* var;
        bool sessionOut, foundOut;
        MgErr result;
        uint32_t session;  // kNone: the output untouched
    } const cases[] = {
        {"cookie, null refnum", [](uint32_t const* v, uint32_t* s, int32_t* f) { return GMCookieToSesn(*v, s, f); },
         &zero, true, true, mgNoErr, 0},
        {"cookie, no found out", [](uint32_t const* v, uint32_t* s, int32_t* f) { return GMCookieToSesn(*v, s, f); },
         &live, true, false, mgArgErr, 0},
        {"cookie, no session out",
         [](uint32_t const* v, uint32_t* s, int32_t* f) { return GMCookieToSesn(*v, s, f); }, &live, false, true,
         mgArgErr, kNone},
        {"cookie, live", [](uint32_t const* v, uint32_t* s, int32_t* f) { return GMCookieToSesn(*v, s, f); }, &live,
         true, true, mgNoErr, 42},
        {"handle, null variable", GMHandleToSesn, nullptr, true, true, mgArgErr, kNone},
        {"handle, null refnum", GMHandleToSesn, &zero, true, true, mgArgErr, kNone},
        {"handle, live", GMHandleToSesn, &live, true, true, mgNoErr, 42},
        {"UD, null variable", [](uint32_t const* v, uint32_t* s, int32_t*) { return UDCookieToSesn(v, s); },
         nullptr, true, false, mgNoErr, 0},
        {"UD, null output", [](uint32_t const* v, uint32_t* s, int32_t*) { return UDCookieToSesn(v, s); }, &live,
         false, false, mgArgErr, kNone},
        {"UD, live", [](uint32_t const* v, uint32_t* s, int32_t*) { return UDCookieToSesn(v, s); }, &live, true,
         false, mgNoErr, 42},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        // The preset differs from both 0 and 42, so a cleared output can be told from an untouched
        // one. Without a found output, for example, the cookie look-up fails and still sets the
        // session to 0, although the refnum holds 42.
        uint32_t session = kNone;
        int32_t found = -1;
        EXPECT_EQ(c.result, c.call(c.var, c.sessionOut ? &session : nullptr, c.foundOut ? &found : nullptr));
        EXPECT_EQ(c.session, session);
    }
    // Starts null and is filled by the call; the handle then belongs to the test, which disposes
    // of it below.
    LStrHandle name = nullptr;
    EXPECT_EQ(mgNoErr, UDCookieToName(&name, &live)) << "the name variable comes first";
    EXPECT_EQ("dev", Text(name));
    DSDisposeHandle(reinterpret_cast<UHandle>(name));
}

TEST_F(SessionTest, ANameDesignatesOneRefnum) {
    uint32_t a = 0, b = 0;
    ASSERT_EQ(mgNoErr, Register("dev1", 11, &a));
    // Same name, so the record of the first call is found again and its session word goes from 11
    // to 12 without a second refnum being made.
    ASSERT_EQ(mgNoErr, Register("dev1", 12, &b));
    EXPECT_EQ(a, b);
    EXPECT_EQ(12u, SessionOf(a));
    // Another name into a variable holding a live refnum: the old record
    // loses its session, the variable names the new record.
    uint32_t v = a;
    ASSERT_EQ(mgNoErr, Register("dev2", 13, &v));
    EXPECT_NE(a, v);
    EXPECT_EQ(13u, SessionOf(v));
    EXPECT_EQ(kNone, SessionOf(a));
    EXPECT_NE(nullptr, RefObjFindIndex(a));
    EXPECT_EQ(mgArgErr, Register("x", 1, nullptr));
    // The null handle stands where the kind name belongs; without it the registration is refused.
    EXPECT_EQ(mgArgErr, UDRegisterSesn(L("x"), 1, nullptr, L("c"), &v, -1, L(kDrvPath), 1, L("o"), L("c")));
}

// Five records with the words 5 to 9 each go by a different route. Plain disposal takes the
// session from a named record but keeps the record, whereas UDRemoveSesnKind removes the record
// even if it has a name.
TEST_F(SessionTest, DisposalKeepsNamedRecordsAndRemovesUnnamedOnes) {
    uint32_t named = 0, unnamed = 0, removed = 0, traced = 0, unreg = 0;
    ASSERT_EQ(mgNoErr, Register("dev", 5, &named));
    ASSERT_EQ(mgNoErr, Register(nullptr, 6, &unnamed));
    ASSERT_EQ(mgNoErr, Register("gone", 7, &removed));
    ASSERT_EQ(mgNoErr, Register(nullptr, 8, &traced));
    ASSERT_EQ(mgNoErr, Register("unreg", 9, &unreg));
    EXPECT_TRUE(GMSesnIsOpen(named));

    EXPECT_EQ(mgNoErr, GMDisposeSesn(named));
    EXPECT_NE(nullptr, RefObjFindIndex(named));
    EXPECT_FALSE(GMSesnIsOpen(named));
    EXPECT_EQ(mgNoErr, GMDisposeSesn(unnamed));
    EXPECT_EQ(nullptr, RefObjFindIndex(unnamed));

    // The record is found by its session word 7 together with kind and class, not by refnum. That
    // is why the same call fails once the record is gone.
    EXPECT_EQ(mgNoErr, UDRemoveSesnKind(7, L("DrvKind"), L("Scope"), 21, 1));
    EXPECT_EQ(nullptr, RefObjFindIndex(removed)) << "removed although named";
    EXPECT_EQ(mgArgErr, UDRemoveSesnKind(7, L("DrvKind"), L("Scope"), 21, 1)) << "no refnum holds it now";

    // Emptied so that the texts looked for below can only come from the disposal that follows.
    m_reports.clear();
    uint32_t var = traced;
    EXPECT_EQ(mgNoErr, GMDisposeSesnPrivate(&var));
    EXPECT_EQ(0u, var);
    EXPECT_TRUE(m_reports.contains("Got into GMDisposeSesnPrivate.  refObjIn = 0x"));
    EXPECT_TRUE(m_reports.contains(".  session = 0x8"));
    EXPECT_TRUE(m_reports.contains("Released refObjIn.  "));
    EXPECT_TRUE(m_reports.contains(" elements remain"));

    // A copy is passed because the call sets its variable to 0; unreg keeps the refnum, which is
    // needed to show that the named record is still there.
    uint32_t uvar = unreg;
    EXPECT_EQ(mgNoErr, UDUnregisterSesn(&uvar));
    EXPECT_EQ(0u, uvar);
    EXPECT_NE(nullptr, RefObjFindIndex(unreg));
    EXPECT_FALSE(GMSesnIsOpen(unreg));
    EXPECT_EQ(0, Count(kDrvCloses)) << "disposal never closes";
}

// The table has to exist before the first registration, since it sees only what is registered
// while it lives. The order of the registrations matters too: the first one creates the class and
// thereby fixes the mode that a later mode 0 falls back on.
TEST_F(SessionTest, CleanupModes) {
    RecordedCleanups const table;
    uint32_t none = 0, three = 0, inherited = 0, orphan = 0;
    ASSERT_EQ(mgNoErr, Register(nullptr, 1, &none, "Modes", 2));
    // The class registered with mode 2: that is the open option mode 0 asks.
    ASSERT_EQ(mgNoErr, Register(nullptr, 1, &inherited, "Modes", 0));
    EXPECT_EQ(2, table.ModeOf(GMCloseSesn, inherited));
    ASSERT_EQ(mgNoErr, Register(nullptr, 1, &none, "Modes", -1));
    // A mode other than 0 goes before the one of the class: 3 is recorded here although the class
    // was registered with 2.
    ASSERT_EQ(mgNoErr, Register(nullptr, 1, &three, "Modes", 3));
    EXPECT_EQ(3, table.ModeOf(GMCloseSesn, three));
    EXPECT_EQ(mgNoErr, GMDisposeSesn(three));
    EXPECT_EQ(0, table.ModeOf(GMCloseSesn, three)) << "disposal removes the cleanup";

    uint32_t fresh = 0;
    // A variable that starts at 0 gives a new record, so no earlier registration can have left a
    // cleanup for its refnum.
    ASSERT_EQ(mgNoErr, Register(nullptr, 1, &fresh, "Modes", -1));
    EXPECT_EQ(0, table.ModeOf(GMCloseSesn, fresh)) << "-1 registers none";

    // Mode 0 without class or manager: the word is stored, the result 1.
    LStrHandle name = L("orphan");
    // The error does not mean that nothing happened: the record exists and holds 77 afterwards, so
    // a caller must not take the result as proof of an unchanged variable.
    EXPECT_EQ(mgArgErr, GMRegisterSesnPrivate(&name, 77, &orphan, nullptr, Type("X", "NoKind"), 0, nullptr));
    EXPECT_EQ(77u, SessionOf(orphan));
    EXPECT_EQ(mgArgErr, GMRegisterSesnPrivate(&name, 1, &orphan, nullptr, TDR(TDRInt32()), -1, nullptr))
        << "no refnum type";
    uint32_t untouched = 0;
    // Compare the calls in the copy test that also pass no name and a zero variable, but give an
    // out word: those do make a record.
    EXPECT_EQ(mgNoErr, GMRegisterSesnPrivate(nullptr, 1, &untouched, nullptr, Type(), -1, nullptr));
    EXPECT_EQ(0u, untouched) << "no name, no live refnum, no out word: nothing done";
}

TEST_F(SessionTest, OpeningThroughTheLibrary) {
    // The Pascal string is a temporary that lives to the end of the full expression, so its data()
    // may be used within the call but must not be kept.
    auto const P = [](char const* s) { return PStrOf(s); };
    uint32_t r = 0;
    m_reports.clear();
    EXPECT_EQ(mgArgErr, GMOpenSesnOfType(Type("Nothing", "NoKind"), P("NoKind").data(), P("Nothing").data(), 21,
                                         &r, 1));
    EXPECT_TRUE(m_reports.contains("There is not enough information to open a session"));
    EXPECT_EQ(mgArgErr, GMOpenSesnOfType(Type(), P("DrvKind").data(), P("Scope").data(), 21, nullptr, 1));

    // A class without open entry points, and an unnamed open of a class that
    // opens only by name: nothing opened, nothing registered, 1.
    ASSERT_EQ(mgNoErr, GMRegisterRCGenSessionInfo(P("Bare").data(), P("Bare").data(), kDrvPath, nullptr, nullptr, -1,
                                                  21, 1, nullptr, nullptr, nullptr));
    // Taken before the two refused opens. The later count may exceed it by one, for the seed
    // record, and by no more.
    int32_t const before = RefObjListCount(kRefObjGenericList);
    EXPECT_EQ(mgArgErr, GMOpenSesnOfType(Type("Bare", "Bare"), P("Bare").data(), P("Bare").data(), 21, &r, 1));
    uint32_t seed = 0;
    // Registers the class with its library and entry points; the opens below name that class and
    // find them there.
    ASSERT_EQ(mgNoErr, Register("seed", 1, &seed));
    EXPECT_EQ(mgArgErr, GMOpenSesnOfType(Type(), P("DrvKind").data(), P("Scope").data(), 21, &r, 0));
    EXPECT_EQ(0u, r);
    EXPECT_EQ(before + 1, RefObjListCount(kRefObjGenericList));
    EXPECT_EQ(0, Count(kDrvOpens));

    // Only the last argument differs from the refused call above, 1 instead of 0, and now the
    // library is reached.
    ASSERT_EQ(mgNoErr, GMOpenSesnOfType(Type(), P("DrvKind").data(), P("Scope").data(), 21, &r, 1));
    EXPECT_EQ(1, Count(kDrvOpens));
    EXPECT_TRUE(GMSesnIsOpen(r));

    // A registration that fails after the library opened: closed again.
    uint32_t failed = 0;
    // The integer type is no refnum type, so registering fails when the library session already
    // exists. Opens go from 1 to 2 and closes from 0 to 1: the new session is given back and the
    // caller's variable stays 0.
    EXPECT_EQ(mgArgErr,
              GMOpenSesnOfType(TDR(TDRInt32()), P("DrvKind").data(), P("Scope").data(), 21, &failed, 1));
    EXPECT_EQ(2, Count(kDrvOpens));
    EXPECT_EQ(1, Count(kDrvCloses));
    EXPECT_EQ(0u, failed);
}

TEST_F(SessionTest, CloseAndCopyCallTheLibraryOnce) {
    auto const P = [](char const* s) { return PStrOf(s); };
    uint32_t seed = 0, r = 0;
    ASSERT_EQ(mgNoErr, Register("seed", 1, &seed));
    ASSERT_EQ(mgNoErr, GMOpenSesnOfType(Type(), P("DrvKind").data(), P("Scope").data(), 21, &r, 1));
    // Read before the close, because the record is gone afterwards and the word could no longer be
    // looked up.
    uint32_t const session = SessionOf(r);
    EXPECT_EQ(mgNoErr, GMCloseSesn(r));
    // Closing a refnum that is already closed reports no error and does not reach the library, so
    // the count stays at 1.
    EXPECT_EQ(mgNoErr, GMCloseSesn(r));
    EXPECT_EQ(1, Count(kDrvCloses));
    EXPECT_EQ(session, Drv<uint32_t (*)()>("SesDrvLastClosed")());
    EXPECT_EQ(nullptr, RefObjFindIndex(r));

    // A class of its own is needed because the one made by Register has no copy entry point, as
    // the end of this test shows.
    GenClassNames copier;
    copier.libraryPath = kDrvPath;
    copier.open = "SesDrvOpen";
    copier.close = "SesDrvClose";
    copier.copy = "SesDrvCopy";
    copier.cleanupMode = -1;
    ASSERT_EQ(mgNoErr, GMRegisterGenClass(Id("Copier"), copier));
    TDR const type = Type("Copier");
    uint32_t src = 0, dst = 0;
    // The variable is passed a second time as the out word; with no name and a zero refnum, that
    // is what gets a new record made.
    ASSERT_EQ(mgNoErr, GMRegisterSesnPrivate(nullptr, 100, &src, &src, type, -1, nullptr));
    ASSERT_EQ(mgNoErr, GMRegisterSesnPrivate(nullptr, 200, &dst, &dst, type, -1, nullptr));
    EXPECT_EQ(mgNoErr, GMCopySesnByVal(type, &src, &dst));
    // The driver's copy adds 500000 to the source's word: 100 becomes 500100.
    EXPECT_EQ(500100u, SessionOf(dst));
    EXPECT_EQ(1, Count(kDrvCopies));
    EXPECT_EQ(2, Count(kDrvCloses)) << "the destination's old session closed first";
    EXPECT_EQ(200u, Drv<uint32_t (*)()>("SesDrvLastClosed")());

    uint32_t fresh = 0;
    EXPECT_EQ(mgNoErr, GMCopySesnByVal(type, &src, &fresh));
    EXPECT_EQ(500100u, SessionOf(fresh));
    EXPECT_EQ(2, Count(kDrvCloses)) << "a new destination has nothing to close";

    uint32_t empty = 0;
    // A zero source refnum is a valid request: the destination's session is closed and its
    // variable set to 0.
    EXPECT_EQ(mgNoErr, GMCopySesnByVal(type, &empty, &dst));
    EXPECT_EQ(0u, dst);
    EXPECT_EQ(3, Count(kDrvCloses)) << "copying no session closes the destination";
    EXPECT_EQ(mgArgErr, GMCopySesnByVal(type, nullptr, &dst));
    EXPECT_EQ(mgArgErr, GMCopySesnByVal(type, &src, nullptr));
    // No copy entry point: nothing copied.
    uint32_t scope = 0, other = 0;
    ASSERT_EQ(mgNoErr, Register(nullptr, 5, &scope));
    // A class without a copy entry point is no error either. The result is mgNoErr, so a caller
    // has to look at the destination to learn that it is still 0.
    EXPECT_EQ(mgNoErr, GMCopySesnByVal(Type(), &scope, &other));
    EXPECT_EQ(0u, other);
    EXPECT_EQ(2, Count(kDrvCopies));
}

TEST_F(SessionTest, EventDeclarations) {
    uint32_t r = 0;
    // Creates the class; an event can only be declared for a class that is already registered.
    ASSERT_EQ(mgNoErr, Register(nullptr, 1, &r));
    auto const kind = PStrOf("DrvKind");
    auto const cls = PStrOf("Scope");
    // The first field chooses the type and the second whether it is passed by pointer: 9 with 0
    // gives an Int32 element, 9 with 1 a pointer. The expected codes below stand in the same
    // order.
    GMEventParam const params[] = {
        {0x40000000, 0, "c"}, {0x20000000, 0, "p"}, {0x60000000, 0, nullptr}, {9, 0, "n"}, {9, 1, "byRef"},
    };
    // The high bits are no part of the event's number: 0x40000005 is found as event 5, and
    // 0x20000005 further down counts as a second declaration of the same event.
    ASSERT_EQ(mgNoErr, GMAddRCGenEventInfo(21, kind.data(), cls.data(), 5, params, 0x40000005));
    auto* event = dynamic_cast<OMRCGenEvent*>(OMGetEventForId(Id(), 5));
    ASSERT_NE(nullptr, event);
    TDRCluster type{TDImpPtr()};
    ASSERT_EQ(mgNoErr, event->GetParamType(&type));
    // Asserted before the loop, which asks for elements 0 to 4 by index.
    ASSERT_EQ(5, type.GetNumElts());
    TDTypeCode const codes[] = {TDRCStr().GetTypeCode(), TDRPStr().GetTypeCode(), TDRCStr().GetTypeCode(),
                                TDRInt32().GetTypeCode(), TDPtrToImp::kCode};
    for (int32_t i = 0; i < 5; ++i)
        EXPECT_EQ(codes[i], type.GetEltTD(static_cast<uint32_t>(i)).GetTypeCode()) << i;
    EXPECT_EQ("c", PText(type.GetEltTD(0).GetName()));

    int32_t const count = GenClass(Id())->EventList().Count();
    EXPECT_EQ(mgNoErr, GMAddRCGenEventInfo(21, kind.data(), cls.data(), 1, params, 0x20000005));
    EXPECT_EQ(count, GenClass(Id())->EventList().Count()) << "a second declaration adds nothing";
    GMEventParam const unknown[] = {{77, 0, "x"}};
    EXPECT_EQ(mgArgErr, GMAddRCGenEventInfo(21, kind.data(), cls.data(), 1, unknown, 6)) << "no such built-in type";
    // The refused parameter type leaves no half-declared event behind.
    EXPECT_EQ(nullptr, OMGetEventForId(Id(), 6));
    auto const nobody = PStrOf("Nobody");
    EXPECT_EQ(kOMNoManagerOrClass, GMAddRCGenEventInfo(21, nobody.data(), cls.data(), 1, params, 7));
    TDR out;
    EXPECT_EQ(mgArgErr, GMBuildEventParamCluster(nullptr, 1, &out));
}

TEST_F(SessionTest, RegistrationsOfTheExportedFunctions) {
    uint32_t r = 0;
    // For this kind the caller's library and call option do not count: the class ends up with
    // kImageSessionLibrary and 1 instead of other.so and 5, and with flatten procedures that were
    // not passed.
    ASSERT_EQ(mgNoErr, UDRegisterSesn(L("img"), 1, L("PICTRAImage Kind"), L("Img"), &r, -1, L("other.so"), 5,
                                      L("SesDrvOpen"), L("SesDrvClose")));
    OMRCGenClass* image = GenClass(Id("Img", "PICTRAImage Kind", 29));
    ASSERT_NE(nullptr, image);
    RCGenSessionInfo& rec = image->GetSessionInfo();
    EXPECT_STREQ("ZB_ImageDTFlatten", rec.Text(RCGenText::kSaveProc));
    EXPECT_STREQ("ZB_ImageDTUnFlatten", rec.Text(RCGenText::kRestoreProc));
    EXPECT_STREQ(kImageSessionLibrary, rec.Text(RCGenText::kLibraryName));
    EXPECT_EQ(1, rec.Word(RCGenWord::kCallOption));
    EXPECT_EQ(21, image->GetKind()) << "user-defined registrations use kind 21";

    uint32_t daq = 0;
    // Here the kind name adds an event-unregister procedure that the call has no argument for.
    ASSERT_EQ(mgNoErr, UDRegisterSesnKind(L("dev"), 2, L("DIDOZ"), L("Task"), 21, &daq, -1, L(kDrvPath), 1,
                                          L("SesDrvOpen"), L("SesDrvClose")));
    ASSERT_NE(nullptr, GenClass(Id("Task", "DIDOZ")));
    EXPECT_STREQ("DAQUnregisterEvent", GenClass(Id("Task", "DIDOZ"))->GetSessionInfo().Text(RCGenText::kEventUnregProc));

    // A registered class is never changed by a later registration.
    uint32_t s = 0;
    ASSERT_EQ(mgNoErr, Register(nullptr, 3, &s));
    // Everything but the session word differs from what the class holds and is ignored; the word
    // itself is taken, so s goes from 3 to 4.
    ASSERT_EQ(mgNoErr, UDRegisterSesnFlatten(nullptr, 4, L("DrvKind"), L("Scope"), 21, &s, 7, L("else/b.so"), 9,
                                             L("OtherOpen"), L("OtherClose"), L("OtherSave"), L("OtherRestore")));
    RCGenSessionInfo& scope = GenClass(Id())->GetSessionInfo();
    EXPECT_STREQ("SesDrvOpen", scope.Text(RCGenText::kOpenProc));
    EXPECT_STREQ("SesDrvRestore", scope.Text(RCGenText::kRestoreProc));
    EXPECT_EQ(1, scope.Word(RCGenWord::kCallOption));
    EXPECT_EQ(4u, SessionOf(s));
}

TEST_F(SessionTest, CallbackSlots) {
    ASSERT_EQ(mgNoErr, InstallGenericSessionGenCallbacks());
    // Each row pairs a slot number with the function expected there, so the rows hold only after
    // the installer has run.
    ExpectInstalledSlotRows({ZB_EXPECTED_SLOT(368, GMCopyRufnumByVal), ZB_EXPECTED_SLOT(739, GMCookieToSesn),
                             ZB_EXPECTED_SLOT(740, GMRegisterSesn), ZB_EXPECTED_SLOT(741, GMDisposeSesn),
                             ZB_EXPECTED_SLOT(744, GMRegisterRCGenSessionInfo), ZB_EXPECTED_SLOT(745, GMOpenSesn),
                             ZB_EXPECTED_SLOT(746, GMAddRCGenEventInfo),
                             ZB_EXPECTED_SLOT(829, GMDisposeSesnPrivate)});
}

// A refnum once disposed of names nothing again, however many records are
// made after it.
TEST_F(SessionTest, AStaleRefnumNeverReachesALaterSession) {
    uint32_t stale = 0;
    // Registered without a name, so the disposal removes the record itself and not just its
    // session.
    ASSERT_EQ(mgNoErr, Register(nullptr, 1, &stale));
    ASSERT_EQ(mgNoErr, GMDisposeSesn(stale));
    // Rounds with i divisible by 3 keep their record, the others dispose of it: 2000 stay and 4000
    // go, so removal and growth are mixed. The words run from 1000 to 6999 and cannot be mistaken
    // for the stale record's 1.
    for (int i = 0; i < 6000; ++i) {
        uint32_t r = 0;
        ASSERT_EQ(mgNoErr, Register(nullptr, 1000u + static_cast<uint32_t>(i), &r));
        ASSERT_NE(stale, r);
        if (i % 3)
            GMDisposeSesn(r);
    }
    EXPECT_EQ(nullptr, RefObjFindIndex(stale));
    EXPECT_EQ(kNone, SessionOf(stale));
    EXPECT_FALSE(GMSesnIsOpen(stale));
    // Reports no error, yet the count below shows that the library was not asked to close
    // anything.
    EXPECT_EQ(mgNoErr, GMCloseSesn(stale));
    EXPECT_EQ(0, Count(kDrvCloses));
}

}  // namespace ZB_FILE_LOCAL
