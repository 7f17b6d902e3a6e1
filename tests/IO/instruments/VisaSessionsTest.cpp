// VISA sessions on refnums: implicit and explicit open, numbered duplicates,
// registered and unknown sessions, close, the remote flag, GPIB boards and
// resource searches.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "IO/instruments/OpenSessionFlags.h"
#include "IO/instruments/VisaAccess.h"
#include "IO/instruments/VisaFind.h"
#include "IO/instruments/VisaOps.h"
#include "IO/instruments/VisaServerInterface.h"
#include "IO/instruments/VisaTestSupport.h"
#include "execsupp/values/RefObjArrays.h"

namespace ZB_FILE_LOCAL {

using namespace visa_test;

using VisaSessionsTest = VisaTest;

TEST_F(VisaSessionsTest, AnOperationOnARefnumNeverOpenedOpensItWithAccessModeFourAndNoTimeOut) {
    uint32_t const refnum = Ref(kSerial);
    // Making a refnum does not open a session; that happens at the first operation.
    EXPECT_EQ(VIsSesnOpen(refnum), 0);
    EXPECT_EQ(VisaClear(refnum, &m_map, kVisaEntry), kViSuccess);
    EXPECT_EQ(Count("viOpen ASRL1::INSTR mode=4 tmo=0"), 1);
    EXPECT_EQ(VIsSesnOpen(refnum), 1);
    EXPECT_EQ(VisaClear(refnum, &m_map, kVisaEntry), kViSuccess);
    // The second search starts one character after the first match, so it finds a further open of
    // this resource in any mode. There must be none, as the second clear uses the session of the
    // first.
    EXPECT_EQ(Journal().find("viOpen ASRL1::INSTR", Journal().find("viOpen ASRL1::INSTR") + 1), std::string::npos);
}

TEST_F(VisaSessionsTest, AnIviRefnumIsNeverOpenedImplicitly) {
    // The refnum is made as an IVI one and used through the IVI entry. The operation fails on it,
    // and the journal must not show an open of any kind.
    uint32_t const refnum = Ref("DMM", true);
    EXPECT_EQ(VisaClear(refnum, &m_map, kIVIEntry), kViErrorInvObject);
    EXPECT_EQ(Journal().find("viOpen "), std::string::npos);
}

TEST_F(VisaSessionsTest, UnknownAndNullRefnumsAreInvalidObjects) {
    EXPECT_EQ(VisaClear(0, &m_map, kVisaEntry), kViErrorInvObject);
    EXPECT_EQ(VisaClear(0x7654321u, &m_map, kVisaEntry), kViErrorInvObject);
    uint32_t out = 5;
    // Opening an unknown refnum is an argument error, unlike an operation on one, which answers
    // invalid object. A null output pointer is refused in the same way even when the refnum is
    // good.
    EXPECT_EQ(VisaOpen(0x7654321u, 0, 0, &m_map, kVisaEntry, &out, 0), mgArgErr);
    EXPECT_EQ(VisaOpen(Ref(kSerial), 0, 0, &m_map, kVisaEntry, nullptr, 0), mgArgErr);
}

TEST_F(VisaSessionsTest, OnlyARefnumWithAnOpenSessionHasAnOpenRecordAndNoneIsOpenedForIt) {
    uint32_t const unopened = Ref(kSerial);
    uint32_t const opened = Open(kGpib5);
    // The lookup hands out pointers into the registry, so the lock is held for as long as the
    // records are looked at.
    RefObjLock const lock;
    VisaSessionRecord stale{};
    for (uint32_t refnum : {0u, unopened}) {
        // The pointer starts out non-null so that the check shows a failed lookup clearing it.
        VisaSessionRecord* rec = &stale;
        EXPECT_EQ(VFindOpenSesnRecord(refnum, &rec), kViErrorInvObject) << refnum;
        EXPECT_EQ(rec, nullptr);
    }
    EXPECT_EQ(Journal().find("viOpen ASRL1"), std::string::npos);
    VisaSessionRecord* rec = nullptr;
    ASSERT_EQ(VFindOpenSesnRecord(opened, &rec), kViSuccess);
    EXPECT_EQ(rec, VRecordOf(opened));
    ASSERT_NE(rec, nullptr);
    EXPECT_NE(rec->session, 0u);
}

TEST_F(VisaSessionsTest, OpeningTwiceWithoutTheDuplicateFlagGivesTheSameRefnumAndOneSession) {
    uint32_t const refnum = Ref(kSerial);
    // Without the duplicate flag, opening an open refnum is harmless: it returns the same refnum
    // and does not go to the driver again.
    EXPECT_EQ(Open(kSerial, 0, refnum), refnum);
    EXPECT_EQ(Open(kSerial, 0, refnum), refnum);
    EXPECT_EQ(Count("viOpen ASRL1::INSTR mode=0 tmo=2000"), 1);
}

TEST_F(VisaSessionsTest, DuplicatesAreNumberedFromOneAndAFreedNumberIsTakenAgain) {
    uint32_t const first = Open(kSerial);
    uint32_t const one = Open(kSerial, 1, first);
    uint32_t const two = Open(kSerial, 1, first);
    EXPECT_EQ(NameOf(one), "ASRL1::INSTR (1)");
    EXPECT_EQ(NameOf(two), "ASRL1::INSTR (2)");
    EXPECT_EQ(Record(two).parent, first);
    // A duplicate made from a duplicate still belongs to the original name: it becomes (3), not a
    // number added to "ASRL1::INSTR (2)".
    EXPECT_EQ(Open(kSerial, 1, two), Ref("ASRL1::INSTR (3)"));
    // Closing number 1 leaves 2 and 3 in use. The next duplicate takes the lowest free number, 1,
    // and not 4.
    EXPECT_EQ(VisaClose(one), kViSuccess);
    uint32_t const again = Open(kSerial, 1, first);
    EXPECT_EQ(NameOf(again), "ASRL1::INSTR (1)");
    // Each duplicate is a driver session of its own: the first open, three duplicates and the one
    // made after the close give five.
    EXPECT_EQ(Count("viOpen ASRL1::INSTR mode=0 tmo=2000"), 5);
    {
        RefObjLock const lock;
        // Four duplicates were made and one was closed, so the original counts three. The lock
        // covers the use of the pointer from RefObjFindIndex.
        EXPECT_EQ(RefObjFindIndex(first)->secondCount.load(), 3);
    }
}

TEST_F(VisaSessionsTest, ASessionOpenedElsewhereIsRegisteredOnItsNameAndASecondOneIsNumbered) {
    uint32_t refnum = 0;
    // The session number is simply recorded, with no open in the driver. The first one takes the
    // plain resource name, and the second, finding it taken, gets a number.
    ASSERT_EQ(VNewSesn(L(kGpib5), 0x4444, &refnum, &m_map, kVisaEntry), kViSuccess);
    EXPECT_EQ(NameOf(refnum), kGpib5);
    ViSession session = 0;
    EXPECT_EQ(VCookieToSesn(refnum, &session), kViSuccess);
    EXPECT_EQ(session, 0x4444u);
    uint32_t second = 0;
    ASSERT_EQ(VNewSesn(L(kGpib5), 0x4445, &second, &m_map, kVisaEntry), kViSuccess);
    EXPECT_EQ(NameOf(second), "GPIB0::5::INSTR (1)");
    // Session 0 means no session, so it cannot be registered, and the output is cleared instead of
    // keeping the refnum of the call before.
    EXPECT_EQ(VNewSesn(L(kGpib5), 0, &second, &m_map, kVisaEntry), mgArgErr);
    EXPECT_EQ(second, 0u);
    EXPECT_EQ(VDisposeSesn(refnum), kViSuccess);
    EXPECT_EQ(VCookieToSesn(refnum, &session), kViErrorInvObject);
    EXPECT_EQ(session, 0u);
    EXPECT_EQ(VDisposeSesn(refnum), kViErrorInvObject);
}

TEST_F(VisaSessionsTest, RefnumToSessionChecksItsArguments) {
    ViSession session = 9;
    // The null refnum maps to session 0 without an error, whereas a refnum that has lost its
    // session answers invalid object.
    EXPECT_EQ(VCookieToSesn(0, &session), mgNoErr);
    EXPECT_EQ(session, 0u);
    EXPECT_EQ(VCookieToSesn(0, nullptr), mgArgErr);
    EXPECT_EQ(VCookieToSesn(Ref(kSerial), nullptr), mgArgErr);
}

TEST_F(VisaSessionsTest, UnknownSessionsGetTempRefnumsNumberedInTurnAndAKnownOneItsOwn) {
    TDR const visa = TDRVisaRefnum();
    uint32_t a = 0;
    uint32_t again = 0;
    uint32_t b = 0;
    ASSERT_EQ(SesnToCookieCore(0x9001, visa, &a, 0), kViSuccess);
    ASSERT_EQ(SesnToCookieCore(0x9001, visa, &again, 0), kViSuccess);
    ASSERT_EQ(SesnToCookieCore(0x9002, visa, &b, 0), kViSuccess);
    EXPECT_EQ(again, a);
    std::string const first = NameOf(a);
    std::string const second = NameOf(b);
    ASSERT_EQ(first.rfind("temp (", 0), 0u) << first;
    // The prefix "temp (" is six characters long, so the number starts at index 6, and stoi stops
    // at the closing bracket. The test relies only on the second number following the first, not
    // on where counting starts.
    int const n = std::stoi(first.substr(6));
    EXPECT_EQ(second, "temp (" + std::to_string(n + 1) + ")");
    uint32_t const opened = Open(kSerial);
    uint32_t found = 0;
    // A session that already has a refnum gives that one back and no new temp entry is made.
    EXPECT_EQ(SesnToCookieCore(Record(opened).session, visa, &found, 0), kViSuccess);
    EXPECT_EQ(found, opened);
    EXPECT_EQ(SesnToCookieCore(1, TDR(), &found, 0), mgArgErr);
}

TEST_F(VisaSessionsTest, ClosingARefnumWithoutASessionIsTheNullObjectWarning) {
    // With nothing to close the answer is a warning, not an error, so closing twice does no harm.
    // The journal confirms that only one close reaches the driver.
    EXPECT_EQ(VisaClose(Ref(kSerial)), kViWarnNullObject);
    EXPECT_EQ(VisaClose(0), kViWarnNullObject);
    uint32_t const refnum = Open(kSerial);
    EXPECT_EQ(VisaClose(refnum), kViSuccess);
    EXPECT_EQ(VisaClose(refnum), kViWarnNullObject);
    EXPECT_EQ(Count("viClose ASRL1::INSTR"), 1);
}

TEST_F(VisaSessionsTest, OpenAndCloseMarkTheOpenSessionListForAnUpdate) {
    // The flag is cleared before each step so that a set flag can only come from the open or the
    // close just made.
    ModifyRefNumOpenSesnFlag(kClearOpenSesnFlag, kVisaSesnKind);
    uint32_t const refnum = Open(kSerial);
    EXPECT_EQ(ModifyRefNumOpenSesnFlag(kQueryOpenSesnFlag, kVisaSesnKind), 1);
    ModifyRefNumOpenSesnFlag(kClearOpenSesnFlag, kVisaSesnKind);
    EXPECT_EQ(VisaClose(refnum), kViSuccess);
    EXPECT_EQ(ModifyRefNumOpenSesnFlag(kQueryOpenSesnFlag, kVisaSesnKind), 1);
    ModifyRefNumOpenSesnFlag(kClearOpenSesnFlag, kVisaSesnKind);
}

TEST_F(VisaSessionsTest, AResourceNameBeginningWithTheRemotePrefixInAnyCaseMarksTheSessionRemote) {
    EXPECT_EQ(Record(Open(kRemote)).remote, 1);
    EXPECT_EQ(Record(Open(kSerial)).remote, 0);
    // The session is opened under its usual USB name, but its name attribute now has the prefix in
    // lower case. The remote mark therefore follows the name the session reports, not the one it
    // was opened with.
    ASSERT_EQ(Sim<int (*)(char const*, ViAttr, ViAttrState)>("zbsim_visa_set_attr")(
                  kUsb, kViAttrRsrcName, reinterpret_cast<ViAttrState>("visa://h/USB0::INSTR")),
              0);
    EXPECT_EQ(Record(Open(kUsb)).remote, 1);
}

TEST_F(VisaSessionsTest, GpibAndGpibVxiSessionsCarryTheirBoard) {
    VisaSessionRecord const gpib = Record(Open(kGpib5));
    EXPECT_EQ(gpib.flags & 0xFFu, kVisaFlagGpib);
    EXPECT_EQ(gpib.flags >> 24, 0u);
    ASSERT_EQ(Sim<int (*)(char const*, ViAttr, ViAttrState)>("zbsim_visa_set_attr")(kGpib6, kViAttrIntfNum, 3), 0);
    // The flags word holds the kind of session in its low byte and the board in its top byte.
    // Board 3 gives kVisaFlagGpib | 0x03000000.
    EXPECT_EQ(Record(Open(kGpib6)).flags, kVisaFlagGpib | (3u << 24));
    EXPECT_EQ(Record(Open(kGpibVxi)).flags, kVisaFlagGpib | (2u << 24));
    EXPECT_EQ(Record(Open(kSerial)).flags, 0u);
    int32_t board = 0;
    uint32_t made = 0;
    // Called with a name instead of a refnum, the function finds or makes the refnum for it and
    // returns it as well as the board.
    EXPECT_EQ(VisaCallNeedsUnitAccess(0, &made, L(kGpibVxi), &board, &m_map, kVisaEntry), kViSuccess);
    EXPECT_EQ(board, 2);
    EXPECT_EQ(made, Ref(kGpibVxi));
    // The name says GPIB0, but the session was opened with interface number 3, so the board of the
    // open session wins over the one in the name.
    EXPECT_EQ(VisaCallNeedsUnitAccess(Ref("GPIB0::6::INSTR"), nullptr, nullptr, &board, &m_map, kVisaEntry),
              kViSuccess);
    EXPECT_EQ(board, 3);
    EXPECT_EQ(VisaCallNeedsUnitAccess(Ref(kSerial), nullptr, nullptr, &board, &m_map, kVisaEntry), kViSuccess);
    // Minus one means that no GPIB board is involved; 0 could not say that, being a real board.
    EXPECT_EQ(board, -1);
    EXPECT_EQ(VisaCallNeedsUnitAccess(0, nullptr, nullptr, &board, &m_map, kVisaEntry), kViErrorInvObject);
}

TEST_F(VisaSessionsTest, AnUnopenedGpibResourceHasItsBoardFromItsName) {
    // Board 0 is the expected answer, so the variable starts at 7 to show that it was really
    // written.
    int32_t board = 7;
    EXPECT_EQ(VisaCallNeedsUnitAccess(Ref(kGpib5), nullptr, nullptr, &board, &m_map, kVisaEntry), kViSuccess);
    EXPECT_EQ(board, 0);
}

TEST_F(VisaSessionsTest, AnEmptyPatternSearchesEveryResourceUnderTheGivenFindMode) {
    DSHandle names = nullptr;
    int32_t count = 0;
    // The null pattern is sent to the library as ?*, which matches every resource.
    EXPECT_EQ(VisaFindRsrc(nullptr, &names, &count, 3), kViSuccess);
    EXPECT_EQ(count, 7);
    ASSERT_NE(names, nullptr);
    EXPECT_EQ(*reinterpret_cast<int32_t*>(*names), 7);
    EXPECT_EQ(NameAt(names, 0), kSerial);
    EXPECT_EQ(NameAt(names, 6), kUsb);
    EXPECT_EQ(Count("viFindRsrc ?* mode=3"), 1);
    EXPECT_EQ(Count("viSetAttribute 0x3FFF0190 1"), 1);  // the mode restored
    EXPECT_EQ(Count("viClose find"), 1);
    // The array is emptied before its handle is disposed, as its elements are strings with handles
    // of their own.
    EXPECT_EQ(ResizeStrArray(&names, 0), mgNoErr);
    DSDisposeHandle(names);
    // The names are optional: a null array gives just the count, here the two matches.
    EXPECT_EQ(VisaFindRsrc(L("GPIB?::*"), nullptr, &count, 1), kViSuccess);
    EXPECT_EQ(count, 2);
}

TEST_F(VisaSessionsTest, ASearchFindingNothingAnswersZeroWithNoNames) {
    DSHandle names = nullptr;
    int32_t count = 9;
    EXPECT_EQ(VisaFindRsrc(L("PXI*"), &names, &count, 1), kViSuccess);
    EXPECT_EQ(count, 0);
    // No names may be either a null handle or an array of length zero; both are accepted.
    EXPECT_EQ(names ? *reinterpret_cast<int32_t*>(*names) : 0, 0);
    DSDisposeHandle(names);
    // When neither names nor count are wanted there is nothing to search for. The journal still
    // shows only the search made before.
    EXPECT_EQ(VisaFindRsrc(L("PXI*"), nullptr, nullptr, 1), kViSuccess);
    EXPECT_EQ(Count("viFindRsrc PXI* mode=1"), 1);
}

TEST_F(VisaSessionsTest, AFailedNextNameEndsTheSearchWithItsStatus) {
    // The first match comes from the find call itself and viFindNext supplies the rest. The
    // failure therefore comes after one name, which is kept in the array along with the error.
    Inject("viFindNext", kViErrorTmo);
    DSHandle names = nullptr;
    int32_t count = 0;
    EXPECT_EQ(VisaFindRsrc(L("GPIB*"), &names, &count, 1), kViErrorTmo);
    ASSERT_NE(names, nullptr);
    EXPECT_EQ(NameAt(names, 0), kGpib5);
    EXPECT_EQ(ResizeStrArray(&names, 0), mgNoErr);
    DSDisposeHandle(names);
}

TEST_F(VisaSessionsTest, TheOpenSessionsAreListed) {
    uint32_t const a = Open(kSerial);
    uint32_t const b = Open(kGpib5);
    // This refnum exists but has no session, so it must not appear among the two listed.
    Ref(kUsb);
    // The list starts with no bytes at all, so the function has to size the handle itself. It
    // holds a count followed by that many refnums.
    UHandle list = DSNewHandle(0);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(VGetAllOpenSessions(list), mgNoErr);
    auto const* words = reinterpret_cast<uint32_t const*>(*list);
    ASSERT_EQ(words[0], 2u);
    // The order of the list is not fixed, so either one is accepted.
    EXPECT_TRUE((words[1] == a && words[2] == b) || (words[1] == b && words[2] == a));
    DSDisposeHandle(list);
    EXPECT_EQ(VGetAllOpenSessions(nullptr), mgArgErr);
}

}  // namespace ZB_FILE_LOCAL

namespace ZB_FILE_LOCAL {

// While the driver opens, another thread reaches the refnums: the open holds
// no registry lock across the driver call. The wait has a deadline.
// The thread is joined after the open, so that a held lock fails the test
// instead of hanging it.
std::atomic<bool> s_reached{false};
// Holds whether the other thread got the lock before the hook returned. s_reached alone would
// prove nothing, as the thread also gets in once the open has finished.
std::atomic<bool> s_reachedInTime{false};
std::thread s_other;

// The simulator calls this on the opening thread, in the middle of the driver's open. If that
// thread still held the lock, the new one would block and the wait would run to its two-second
// limit.
void ReachRefnumsMeanwhile() {
    s_other = std::thread([] {
        RefObjLock const lock;
        s_reached = true;
    });
    auto const deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (!s_reached && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    s_reachedInTime = s_reached.load();
}

TEST_F(VisaSessionsTest, TheRefnumLockIsFreeWhileTheDriverOpens) {
    // The flag must be reset before each open; if it were still true, the wait in the hook would
    // end at once and prove nothing.
    s_reached = false;
    Sim<void (*)(void (*)())>("zbsim_visa_set_open_hook")(ReachRefnumsMeanwhile);
    uint32_t const refnum = Open(kSerial);
    // The join must come before the next open, because assigning a new thread over one that is
    // still joinable ends the program.
    s_other.join();
    EXPECT_TRUE(s_reachedInTime);
    EXPECT_EQ(VIsSesnOpen(refnum), 1);
    s_reached = false;
    // The same check for the implicit open, where the operation itself opens a refnum that has no
    // session yet.
    EXPECT_EQ(VisaClear(Ref(kGpib5), &m_map, kVisaEntry), kViSuccess);
    s_other.join();
    EXPECT_TRUE(s_reachedInTime);
    // The hook is removed so that opens in later tests do not start a thread that nobody joins.
    Sim<void (*)(void (*)())>("zbsim_visa_set_open_hook")(nullptr);
}

}  // namespace ZB_FILE_LOCAL

namespace ZB_FILE_LOCAL {

TEST_F(VisaSessionsTest, TheServerInterfaceMapsNamesRefnumsAndSessions) {
    uint32_t refnum = 7;
    TDR const visa = TDRVisaRefnum();
    // A null name is the null refnum and not an error, and the old 7 is overwritten.
    EXPECT_EQ(VNameToCookie(nullptr, &visa, &refnum), mgNoErr);
    EXPECT_EQ(refnum, 0u);
    EXPECT_EQ(VNameToCookie(L(kSerial), &visa, &refnum), mgNoErr);
    EXPECT_EQ(refnum, Ref(kSerial));
    LStrHandle name = nullptr;
    EXPECT_EQ(VCookieToName(&name, refnum), mgNoErr);
    EXPECT_EQ(Text(name), kSerial);
    DSDisposeHandle(reinterpret_cast<UHandle>(name));
    Open(kSerial, 0, refnum);
    ViSession session = 0;
    EXPECT_EQ(VKindCookieToSesn(refnum, &session, &visa), kViSuccess);
    EXPECT_EQ(session, Record(refnum).session);
    // Disposing through the server interface ends the session but leaves the refnum's value alone,
    // so it can still be asked whether it is open.
    EXPECT_EQ(VKindDisposeSesn(&visa, &refnum), kViSuccess);
    EXPECT_EQ(VIsSesnOpen(refnum), 0);
    EXPECT_EQ(VKindDisposeSesn(&visa, nullptr), mgArgErr);
}

}  // namespace ZB_FILE_LOCAL
