// Refnum objects: the copy of an object's name, the look-up by name, the
// order of the lists, name comparisons and the names that flattened refnum
// tags carry.
#include "execsupp/values/RefObjList.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "data/flatten/RefnumFlattenHooks.h"
#include "manager/app/GenCallbackSlots.h"
#include "manager/format/BinDataWriter.h"
#include "manager/memory/MemoryManager.h"
#include "manager/memory/OutputBuf.h"
#include "manager/numeric/ByteOrder.h"
#include "manager/text/StringLStr.h"
#include "manager/text/ZBSubString.h"
#include "objmgr/core/GenericRefObject.h"
#include "objmgr/sessions/GenericSessions.h"
#include "objmgr/sessions/RefObjRegistry.h"
#include "support/CapturedReports.h"
#include "support/MemoryTestSupport.h"
#include "typedesc/core/descriptor/TDServices.h"
#include "typedesc/refnum/TDIORefnumKinds.h"
#include "typedesc/refnum/TDUserDefinedRefnumKinds.h"

namespace ZB_FILE_LOCAL {

// These tests find or create named refnum objects, then check how they are compared, listed,
// copied, flattened and removed. RefObjFindByName gives a refnum for a name, a type and a context;
// the other routines take that refnum and look the object up again, so a removed object is noticed
// at the next call. The objects live in shared lists that outlast the calls which made them, which
// is why tests remove their refnums at the end. Pointers to objects are used under RefObjLock, and
// the last test runs finding, copying and removing from several threads.
class RefObjListTest : public MemoryTest {};

// Owns one string handle for the length of a scope. Copying is deleted because two owners would
// dispose of the same handle twice.
struct Name {
    LStrHandle h = nullptr;
    explicit Name(char const* text) { LStrHAppendCStr(&h, text); }
    ~Name() { DSDisposeHandle(reinterpret_cast<UHandle>(h)); }
    Name(Name const&) = delete;
    Name& operator=(Name const&) = delete;
};

std::string Text(LStrHandle h) {
    return h ? std::string(reinterpret_cast<char const*>(LStrBuf(*h)), static_cast<size_t>(LHStrLen(h))) : "";
}

// The position of the refnum's object in the list, -1 when not there.
int32_t PositionOf(uint32_t refnum, int32_t selector) {
    // Held over both the look-up and the walk, so that the object stays alive and the positions
    // don't shift while they are compared. With no object for the refnum, obj is null, matches no
    // listed item and the result is -1.
    RefObjLock const lock;
    GenericRefObject const* const obj = RefObjFindIndex(refnum);
    for (int32_t i = 0, n = RefObjListCount(selector); i < n; ++i)
        if (RefObjListItem(i, selector) == obj)
            return i;
    return -1;
}

TEST_F(RefObjListTest, WithoutAnObjectTheDestinationIsFreedAndCleared) {
    MagicCookie_t const refnum = 0x100001;
    // A destination that already holds a block shows that the old handle is released and cleared,
    // not left with stale content when there is no object to name.
    LStrHandle name = reinterpret_cast<LStrHandle>(DSNewHClr(8));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(CopyRsrcObjNameToStr(&refnum, &name, -1), mgNoErr);
    EXPECT_EQ(name, nullptr);
    // The destination is null by now, and a length limit makes no difference when there is no
    // object.
    EXPECT_EQ(CopyRsrcObjNameToStr(&refnum, &name, 4), mgNoErr);
    // An unknown refnum is no error, but a missing refnum address or a missing destination is.
    EXPECT_EQ(CopyRsrcObjNameToStr(nullptr, &name, -1), mgArgErr);
    EXPECT_EQ(CopyRsrcObjNameToStr(&refnum, nullptr, -1), mgArgErr);
    TDServices const saved = GetTDServices();
    InstallRefObjListServices();
    EXPECT_EQ(GetTDServices().copyRefObjName, &CopyRsrcObjNameToStr);
    GetTDServices() = saved;
}

TEST_F(RefObjListTest, ANameFindsOneObjectOfItsKindAndContext) {
    TDR const generic = TDRUserDefinedTagRefnum();
    Name const a("dev/a");
    Name const b("dev/b");
    Name const upper("DEV/A");
    uint32_t first = 0, again = 0, caseOnly = 0, second = 0, otherContext = 0;
    ASSERT_EQ(RefObjFindByName(a.h, &first, generic, nullptr), mgNoErr);
    ASSERT_EQ(RefObjFindByName(a.h, &again, generic, nullptr), mgNoErr);
    ASSERT_EQ(RefObjFindByName(upper.h, &caseOnly, generic, nullptr), mgNoErr);
    ASSERT_EQ(RefObjFindByName(b.h, &second, generic, nullptr), mgNoErr);
    // The address of a local serves as a second, distinct context value. It is no real context, so
    // this works only while the look-up compares contexts and does not read through them.
    auto* const context = reinterpret_cast<ZBContext*>(&first);
    ASSERT_EQ(RefObjFindByName(a.h, &otherContext, generic, context), mgNoErr);
    EXPECT_NE(first, 0u);
    EXPECT_EQ(again, first);
    EXPECT_EQ(caseOnly, first) << "user-defined names compare ignoring case";
    EXPECT_NE(second, first);
    EXPECT_NE(otherContext, first) << "one object per context";
    // The object must be in the list of its own kind and absent from the instrument list.
    EXPECT_GE(PositionOf(first, kRefObjGenericList), 0);
    EXPECT_EQ(PositionOf(first, kRefObjVisaList), -1);
    // No name: refnum 0; a type of another kind: 1, the slot unchanged.
    uint32_t slot = 7;
    EXPECT_EQ(RefObjFindByName(nullptr, &slot, generic, nullptr), mgNoErr);
    EXPECT_EQ(slot, 0u);
    slot = 7;
    EXPECT_EQ(RefObjFindByName(a.h, &slot, TDR(), nullptr), mgArgErr);
    EXPECT_EQ(slot, 7u);
    // Three refnums are enough: again and caseOnly equal first, and removing the same refnum twice
    // would fail.
    for (uint32_t r : {first, second, otherContext})
        EXPECT_EQ(RefObjRemove(r), mgNoErr);
}

// A refnum tag flattens as the name of the object it designates, a long
// string; a refnum without an object, an unnamed task or no datum as the
// empty one.
TEST_F(RefObjListTest, AFlattenedTagCarriesTheNameOfItsObject) {
    // Installing the services also replaces the flatten hooks, which are global, so they are saved
    // here and set back below.
    RefnumFlattenHooks const saved = GetRefnumFlattenHooks();
    InstallRefObjListServices();
    EXPECT_EQ(GetRefnumFlattenHooks().nameLength, &refobj::RefObjNameLength);
    Name const name("dev/tag");
    Name const task("_UNNAMEDtask<7>");
    uint32_t refnum = 0, unnamedTask = 0;
    ASSERT_EQ(RefObjFindByName(name.h, &refnum, TDRUserDefinedTagRefnum(), nullptr), mgNoErr);
    ASSERT_EQ(RefObjFindByName(task.h, &unnamedTask, TDRVisaRefnum(), nullptr), mgNoErr);
    uint32_t const none = 0x7FFFF1;
    // The length counts the text alone: "dev/tag" has 7 characters, without the 4-byte length that
    // precedes it when written.
    EXPECT_EQ(RefObjNameLength(&refnum), 7);
    EXPECT_EQ(RefObjNameLength(&none), 0);
    EXPECT_EQ(RefObjNameLength(nullptr), 0);
    // This refnum has an object with a text, yet it flattens as empty, so a zero length does not
    // mean that there is no object.
    EXPECT_EQ(RefObjNameLength(&unnamedTask), 0);

    uint8_t bytes[32] = {};
    StaticOutputBuf out(bytes, sizeof bytes);
    // The byte order decides how the lengths are written: 7 becomes 00 00 00 07.
    BinDataWriter writer(&out, kBigEndianizer);
    RefObjWriteName(&refnum, &writer);
    RefObjWriteName(&none, &writer);
    RefObjWriteName(&unnamedTask, &writer);
    std::string const written(reinterpret_cast<char const*>(bytes), out.GetBytesWritten());
    // 4 + 7 bytes for the tag and 4 zero bytes for each of the two empty names make 19. The size
    // is passed explicitly because the text holds zero bytes, at which a plain C string would end.
    EXPECT_EQ(written, std::string("\0\0\0\7dev/tag\0\0\0\0\0\0\0\0", 19));

    // The name copy keeps an unnamed task's text.
    LStrHandle copy = nullptr;
    ASSERT_EQ(CopyRsrcObjNameToStr(&unnamedTask, &copy, -1), mgNoErr);
    EXPECT_EQ(Text(copy), "_UNNAMEDtask<7>");
    // The handle still holds the task's name and is replaced, not appended to. A limit of 3 cuts
    // "dev/tag" to "dev", while -1 above copied the whole name.
    ASSERT_EQ(CopyRsrcObjNameToStr(&refnum, &copy, 3), mgNoErr);
    EXPECT_EQ(Text(copy), "dev");
    DSDisposeHandle(reinterpret_cast<UHandle>(copy));

    // An object registered without a name has the empty one.
    uint32_t unnamed = 0;
    ASSERT_EQ(GMRegisterSesnPrivate(nullptr, 5, nullptr, &unnamed, TDRUserDefinedTagRefnum(), -1, nullptr), mgNoErr);
    // Registering without a name still gives a real refnum, unlike RefObjFindByName, which answers
    // a null name with refnum 0.
    ASSERT_NE(unnamed, 0u);
    EXPECT_EQ(RefObjNameLength(&unnamed), 0);
    SetRefnumFlattenHooks(saved);
    for (uint32_t r : {refnum, unnamedTask})
        RefObjRemove(r);
}

TEST_F(RefObjListTest, InstrumentNamesFollowTheirKindsRules) {
    Name const visa("ASRL1::INSTR");
    Name const lower("asrl1::instr");
    uint32_t a = 0, again = 0, ivi = 0, iviLower = 0;
    ASSERT_EQ(RefObjFindByName(visa.h, &a, TDRVisaRefnum(), nullptr), mgNoErr);
    ASSERT_EQ(RefObjFindByName(lower.h, &again, TDRVisaRefnum(), nullptr), mgNoErr);
    EXPECT_EQ(again, a) << "VISA names compare ignoring case";
    {
        // The lock covers the use of the object pointers, since another thread could otherwise
        // remove the object in between. The block ends it before the next look-up by name.
        RefObjLock const lock;
        ASSERT_NE(RefObjFindIndex(a), nullptr);
        // One creation and one repeated look-up leave a count of 3, not 2; a change in how
        // look-ups count shows up here.
        EXPECT_EQ(RefObjOpenCount(RefObjFindIndex(a)), 3);
        EXPECT_EQ(RefObjFindIndex(a)->kind, kRefObjVisaKind);
    }
    // The same text under another type makes a second object, though both kinds are kept in the
    // same list.
    ASSERT_EQ(RefObjFindByName(visa.h, &ivi, TDRIVIRefnum(), nullptr), mgNoErr);
    ASSERT_EQ(RefObjFindByName(lower.h, &iviLower, TDRIVIRefnum(), nullptr), mgNoErr);
    EXPECT_NE(ivi, a) << "one object per kind";
    EXPECT_NE(iviLower, ivi) << "IVI names compare with their case";
    EXPECT_LT(PositionOf(ivi, kRefObjVisaList), PositionOf(a, kRefObjVisaList)) << "IVI before VISA";
    // Within one kind the name decides, with its case for IVI: 'A' (0x41) sorts before 'a' (0x61).
    EXPECT_LT(PositionOf(ivi, kRefObjVisaList), PositionOf(iviLower, kRefObjVisaList));

    // The list stays in name order.
    {
        RefObjLock const lock;
        // Strictly greater, so two neighbours may not compare equal either: a duplicate entry
        // would fail here as well as a misplaced one.
        for (int32_t i = 1, n = RefObjListCount(kRefObjVisaList); i < n; ++i)
            EXPECT_GT(RefObjCompare(*RefObjListItem(i, kRefObjVisaList), *RefObjListItem(i - 1, kRefObjVisaList)), 0);
    }

    // Sessions are attached to instrument objects only.
    EXPECT_EQ(RefObjSetSession(a, 12), mgNoErr);
    {
        RefObjLock const lock;
        ASSERT_NE(RefObjFindIndex(a)->session, nullptr);
        EXPECT_EQ(*RefObjFindIndex(a)->session, 12u);
    }
    // A refnum that has no object is refused, so no session can be stored for it.
    EXPECT_EQ(RefObjSetSession(0xFFFFFFF0, 1), mgArgErr);
    EXPECT_EQ(RefObjSetSession(a, 0), mgNoErr);

    CapturedReports reports;
    // Positions run from 0 to count - 1, so count itself is the first invalid one. Both bad
    // positions give null and one warning each, hence the 2 below.
    int32_t const count = RefObjListCount(kRefObjVisaList);
    EXPECT_EQ(RefObjListItem(count, kRefObjVisaList), nullptr);
    EXPECT_EQ(RefObjListItem(-1, kRefObjVisaList), nullptr);
    EXPECT_TRUE(reports.contains("Invalid position in list"));
    EXPECT_EQ(reports.count(kDWarn), 2u);

    // A removed object's refnum names nothing any more, and a later object
    // does not take its id.
    for (uint32_t r : {a, ivi, iviLower})
        ASSERT_EQ(RefObjRemove(r), mgNoErr);
    // Looking up a removed refnum gives null, while removing it again is an argument error.
    EXPECT_EQ(RefObjFindIndex(a), nullptr);
    EXPECT_EQ(RefObjRemove(a), mgArgErr);
    uint32_t later = 0;
    ASSERT_EQ(RefObjFindByName(visa.h, &later, TDRVisaRefnum(), nullptr), mgNoErr);
    // The same name gets a new refnum, so a holder of the old one can't reach the new object by
    // accident.
    EXPECT_NE(later, a);
    LStrHandle copy = nullptr;
    EXPECT_EQ(CopyRsrcObjNameToStr(&a, &copy, -1), mgNoErr);
    EXPECT_EQ(copy, nullptr);
    RefObjRemove(later);
}

TEST_F(RefObjListTest, NamesCompareWithObjectsStringsAndSubstrings) {
    Name const alpha("Alpha"), beta("beta"), alphaLower("alpha");
    uint32_t a = 0, b = 0;
    ASSERT_EQ(RefObjFindByName(alpha.h, &a, TDRVisaRefnum(), nullptr), mgNoErr);
    ASSERT_EQ(RefObjFindByName(beta.h, &b, TDRVisaRefnum(), nullptr), mgNoErr);
    // The third argument asks for case to count and the fourth reverses the sign: "Alpha" comes
    // before "beta", giving -1, and 1 when reversed.
    EXPECT_EQ(ResourceObjNameCmp(a, b, 1, 0), -1);
    EXPECT_EQ(ResourceObjNameCmp(a, b, 1, 1), 1);
    EXPECT_EQ(ResourceObjNameCmp(a, a, 0, 0), 0);
    EXPECT_EQ(ResourceObjNameCmp(a, 0xFFFFFFF0, 1, 0), 1) << "no object: the empty name";
    EXPECT_EQ(ResourceObjNameStrCmp(a, alphaLower.h, 0, 0), 0);
    EXPECT_NE(ResourceObjNameStrCmp(a, alphaLower.h, 1, 0), 0);
    // A null string compares as the empty name, so an object with a name comes after it.
    EXPECT_EQ(ResourceObjNameStrCmp(a, nullptr, 0, 0), 1);
    // The substring covers the first 5 characters, "ALPHA"; the rest of the literal must not take
    // part in the comparison.
    ZBSubString const sub("ALPHA and more", 5);
    EXPECT_EQ(ResourceObjNameSubStrCmp(a, &sub, 0, 0), 0);
    // The first letters are equal, then 'l' (0x6C) is greater than 'L' (0x4C), which gives 1.
    EXPECT_EQ(ResourceObjNameSubStrCmp(a, &sub, 1, 0), 1) << "\"Alpha\" after \"ALPHA\" with case";
    EXPECT_EQ(ResourceObjNameSubStrCmp(a, &sub, 1, 1), -1);
    EXPECT_EQ(ResourceObjNameSubStrCmp(a, nullptr, 0, 1), -1);
    RefObjRemove(a);
    RefObjRemove(b);
}

TEST_F(RefObjListTest, TheSlotsHoldTheNameRoutines) {
    ASSERT_EQ(InstallRefObjGenCallbacks(), mgNoErr);
    EXPECT_EQ(GenCallbackSlotRoutine(360), reinterpret_cast<uintptr_t>(&CopyRsrcObjNameToStr));
    // Slot 361 holds FindRefObj, not the RefObjFindByName that the tests above call.
    EXPECT_EQ(GenCallbackSlotRoutine(361), reinterpret_cast<uintptr_t>(&FindRefObj));
    EXPECT_EQ(GenCallbackSlotRoutine(371), reinterpret_cast<uintptr_t>(&ResourceObjNameSubStrCmp));
}

// Threads finding, adding and removing objects of a few shared names at once.
TEST_F(RefObjListTest, ThreadsFindAddAndRemoveAtOnce) {
    constexpr int kThreads = 8;
    std::vector<std::thread> threads;
    // One counter per thread, each written by its own thread, so the counters need no lock. They
    // are checked after the joins.
    std::vector<int> failures(kThreads, 0);
    for (int t = 0; t < kThreads; ++t) {
        // The thread number is captured by value because the loop changes t while the threads run;
        // failures outlives them, as they are joined below.
        threads.emplace_back([t, &failures] {
            for (int i = 0; i < 200; ++i) {
                // The offset t makes the threads start at different names but meet on the same
                // five: thread 3 starts at race3, and so does thread 0 in its fourth pass.
                std::string const text = "TCPIP::race" + std::to_string((t + i) % 5) + "::INSTR";
                LStrHandle name = nullptr;
                LStrHAppendCStr(&name, text.c_str());
                uint32_t refnum = 0;
                // Odd passes ask for a VISA object and even ones for an IVI object, so up to ten
                // objects are contested. The explicit TDR gives both branches of the conditional
                // one type.
                if (RefObjFindByName(name, &refnum, i % 2 ? TDR(TDRVisaRefnum()) : TDR(TDRIVIRefnum()), nullptr) ||
                    !refnum)
                    ++failures[static_cast<size_t>(t)];
                LStrHandle copy = nullptr;
                CopyRsrcObjNameToStr(&refnum, &copy, -1);
                // A null copy is no failure, since another thread may have removed the object
                // since the look-up. A copy that does arrive must hold this name, because ids are
                // not given to later objects.
                if (copy && Text(copy) != text)
                    ++failures[static_cast<size_t>(t)];
                if (copy)
                    DSDisposeHandle(reinterpret_cast<UHandle>(copy));
                // Passes 0, 3, 6 and so on remove the object. The result is ignored because
                // another thread may have removed it first.
                if (i % 3 == 0)
                    RefObjRemove(refnum);
                // The object may stay listed after this, so it can't depend on the caller's string
                // handle.
                DSDisposeHandle(reinterpret_cast<UHandle>(name));
            }
        });
    }
    // Joining comes first so that the counters are final and the list no longer changes when it is
    // walked.
    for (std::thread& th : threads)
        th.join();
    for (int f : failures)
        EXPECT_EQ(f, 0);
    RefObjLock const lock;
    // After all the interleaved inserts and removals the list must still be strictly ordered,
    // without duplicates.
    for (int32_t i = 1, n = RefObjListCount(kRefObjVisaList); i < n; ++i)
        EXPECT_GT(RefObjCompare(*RefObjListItem(i, kRefObjVisaList), *RefObjListItem(i - 1, kRefObjVisaList)), 0);
}

}  // namespace ZB_FILE_LOCAL
