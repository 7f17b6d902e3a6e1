// Clone numbers and names of call sites, clones handed out, parked and
// released, the set-up and take-down of a clone object, a failing clone
// creation, the renaming of clones and of callers, and reentrancy restored
// at load.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "linker/linkclass/VIPurgeProtection.h"
#include "linker/vilife/CloneFixture.h"
#include "linker/vilife/CloneNames.h"
#include "linker/vilife/VICloneRename.h"
#include "linker/vilife/VIClones.h"
#include "linker/vilife/VIRename.h"
#include "support/TextOccurrences.h"

namespace ZB_FILE_LOCAL {

// Follows the clones of one reentrant VI from the number a call site gets to the release of the
// clone. NewCloneName finds or makes the call site's entry in the source's map, NewCloneVI hands
// out a clone for that entry, and UnpatchCloneName takes it back, parking the clone in the entry
// or dropping the entry. The helpers fix the caller and its clone number 0, so objId alone picks
// the call site. The tests start without a map, which is why the first number given is 1.
class VIClonesTest : public CloneTest {
protected:
    // A mark of 1 leaves the entry patched and 0 leaves it unpatched. The number starts at -1 so
    // that a call that sets none is noticed.
    int32_t NumberFor(int32_t objId, int32_t mark = 1) {
        LinkIdentity id;
        int32_t n = -1;
        EXPECT_EQ(NewCloneName(m_source, &id, &n, m_caller, 0, objId, mark), mgNoErr);
        return n;
    }
    VirtualInstrument* CloneFor(int32_t objId) { return NewCloneVI(m_source, m_caller, 0, objId, nullptr); }
    // The call site's clone unpatched and parked.
    void Park(VirtualInstrument* clone, int32_t objId) {
        // The clone's own number is passed because it is checked against the entry's. The final 0
        // keeps the entry, which then holds the clone.
        EXPECT_EQ(UnpatchCloneName(m_source, clone->GetCNum(), m_caller, 0, objId, clone, 0), mgNoErr);
    }
};

TEST_F(VIClonesTest, CallSitesGetTheSmallestFreeNumber) {
    EXPECT_EQ(NumberFor(10), 1);
    EXPECT_EQ(NumberFor(20), 2);
    EXPECT_EQ(NumberFor(30), 3);
    EXPECT_EQ(NumberFor(20), 2) << "a call site keeps its number";
    // Dropping the entry of number 2 frees it for the next call site.
    EXPECT_EQ(UnpatchCloneName(m_source, 2, m_caller, 0, 20, nullptr, 1), mgNoErr);
    EXPECT_EQ(EntryOf(m_caller, 0, 20), nullptr);
    EXPECT_EQ(NumberFor(40), 2);
    // Number 2 was taken again by site 40, so 1 to 3 are held and the next is 4.
    EXPECT_EQ(NumberFor(50), 4);
    // Call sites differ by caller, caller's clone number and node.
    LinkIdentity id;
    int32_t n = 0;
    EXPECT_EQ(NewCloneName(m_source, &id, &n, Ident("Other.vi", A()), 0, 10, 1), mgNoErr);
    EXPECT_EQ(n, 5);
    EXPECT_EQ(NewCloneName(m_source, &id, &n, m_caller, 3, 10, 1), mgNoErr);
    EXPECT_EQ(n, 6);
    // Four nodes of the caller (10, 30, 40 and 50), one call site of another caller and one of the
    // caller's clone 3.
    EXPECT_EQ(Map()->Size(), 6);
}

TEST_F(VIClonesTest, NumbersHeldByEntriesReadFromAFileAreSkipped) {
    // The next number is the smallest positive one not held, whatever the order: 3, 1, 2 gives 4.
    // Zero and negative numbers do not count, so 0, -5, 1 gives 2. A number held twice is reported
    // and then skipped like the others.
    struct Case {
        std::vector<int32_t> held;
        int32_t next;
        bool duplicate;
    } const cases[] = {
        {{}, 1, false},      {{2, 3}, 1, false},    {{1, 3}, 2, false},   {{3, 1, 2}, 4, false},
        {{1, 1, 2}, 3, true}, {{0, -5, 1}, 2, false}, {{2, 2, 1}, 3, true},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.held));
        DisposeAllCloneMapEntries(m_source);
        auto* map = new CloneNameMap;
        int32_t objId = 100;
        for (int32_t held : c.held) {
            CloneNameMap::Entry e(new VINameMap);
            e->cNum = held;
            // Each entry gets a node of its own from 101 up, so none collides with another or with
            // node 1, which is asked for below.
            e->objId = ++objId;
            e->callerIdentity = m_caller;
            ASSERT_EQ(map->InsertSorted(std::move(e)), mgNoErr);
        }
        m_source->SetCloneNameMap(map);
        m_reports.clear();
        EXPECT_EQ(NumberFor(1), c.next);
        EXPECT_EQ(m_reports.contains("Duplicate cNum!!"), c.duplicate);
    }
}

TEST_F(VIClonesTest, ACloneIsNamedAsItsSourceWithItsNumberAsOneMoreSegment) {
    LinkIdentity id;
    int32_t n = 0;
    // Twelve call sites take the number to two digits; id and n keep the values of the last call.
    for (int32_t objId = 1; objId <= 12; ++objId)
        ASSERT_EQ(NewCloneName(m_source, &id, &n, m_caller, 0, objId, 1), mgNoErr);
    EXPECT_EQ(n, 12);
    EXPECT_EQ(NameOf(id), "R.vi:12");
    // The number is a segment of its own, not text added to "R.vi".
    EXPECT_EQ(id.GetName().Count(), 2);
    EXPECT_EQ(id.GetContext(), m_source->GetContext());

    Path_t** path = NewPath(fAbsPath, {"c", "vis", "M.vi"});
    // The first byte of each name is its length: 7 for "L.zblib" and 4 for "M.vi".
    unsigned char const lib[] = "\x07" "L.zblib";
    unsigned char const member[] = "\x04" "M.vi";
    CPStrList names;
    ASSERT_EQ(names.Insert(lib, -1), mgNoErr);
    ASSERT_EQ(names.Insert(member, -1), mgNoErr);
    LinkIdentity const source(names, A(), path, LinkIdentity::kNotArchiveMember);
    ASSERT_EQ(MakeCloneIdentity(source, 7, &id), mgNoErr);
    EXPECT_EQ(NameOf(id), "L.zblib:M.vi:7");
    EXPECT_TRUE(FPathEqual(id.GetPath(), path));
    EXPECT_EQ(id.GetContext(), A());
    FDisposePath(path);
}

TEST_F(VIClonesTest, ANewCloneIsLinkedNumberedProtectedAndOnTheTestSet) {
    VirtualInstrument* first = CloneFor(10);
    VirtualInstrument* second = CloneFor(20);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    for (auto [clone, number] : {std::pair{first, 1}, std::pair{second, 2}}) {
        EXPECT_TRUE(clone->IsClone());
        EXPECT_EQ(clone->CloneSource(), m_source);
        EXPECT_EQ(clone->GetCNum(), number);
        EXPECT_EQ(NameOf(clone->Identity()), "R.vi:" + std::to_string(number));
        ASSERT_NE(clone->GetLinkObj(), nullptr);
        EXPECT_EQ(clone->GetLinkObj()->GetVI(), clone);
        EXPECT_EQ(clone->GetPurgeProtection(), 1);
        EXPECT_NE(clone->GetDataBlock(), m_source->GetDataBlock());
        // The clone's data space is its own, and the link object of the source's main data space
        // must list it.
        EXPECT_GE(m_dsObj->GetMultiPubList().Find(clone->GetDataBlock()), 0);
        EXPECT_EQ(IsValidVI(clone), 1);
    }
    EXPECT_EQ(TestSetCount(A()), 2);
    EXPECT_EQ(CloneCount(), 2);
    EXPECT_EQ(EntryOf(m_caller, 0, 10)->patched, 1);
    // Only a parked clone stands in the entry; one handed out belongs to its call site.
    EXPECT_EQ(EntryOf(m_caller, 0, 20)->cachedClone, nullptr);
}

TEST_F(VIClonesTest, APatchAfterParkingHandsOutTheSameCloneAndNumber) {
    VirtualInstrument* clone = CloneFor(10);
    ASSERT_NE(clone, nullptr);
    Park(clone, 10);
    // The pointer is kept across the parking and the second patch, as both change this entry in
    // place.
    VINameMap* entry = EntryOf(m_caller, 0, 10);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->patched, 0);
    EXPECT_EQ(entry->cachedClone, clone);
    EXPECT_NE(clone->GetVIFlags3() & kParkedCloneFlag, 0u);

    EXPECT_EQ(CloneFor(10), clone);
    EXPECT_EQ(clone->GetCNum(), 1);
    EXPECT_EQ(entry->patched, 1);
    EXPECT_EQ(entry->cachedClone, nullptr);
    EXPECT_EQ(clone->GetVIFlags3() & kParkedCloneFlag, 0u);
    EXPECT_EQ(CloneCount(), 1) << "no new clone was made";
    EXPECT_FALSE(m_reports.contains("already patched"));
}

TEST_F(VIClonesTest, AnUnpatchWithoutACloneKeepsTheNumberUnlessDropped) {
    VirtualInstrument* clone = CloneFor(10);
    ASSERT_NE(clone, nullptr);
    // With no clone passed and no drop asked for, only the patched mark goes. The entry still
    // holds 1, so site 20 gets 2.
    EXPECT_EQ(UnpatchCloneName(m_source, 1, m_caller, 0, 10, nullptr, 0), mgNoErr);
    ASSERT_NE(EntryOf(m_caller, 0, 10), nullptr);
    EXPECT_EQ(EntryOf(m_caller, 0, 10)->patched, 0);
    EXPECT_EQ(NumberFor(20), 2);
    EXPECT_EQ(NumberFor(10), 1) << "kept for its call site";
    // A call site without a node is dropped at once.
    EXPECT_EQ(NumberFor(0), 3);
    EXPECT_TRUE(m_reports.contains("why is this called with kNoObj?"));
    // The final 0 would keep the entry of any node in use; objId 0 names none, so its entry goes
    // all the same.
    EXPECT_EQ(UnpatchCloneName(m_source, 3, m_caller, 0, 0, nullptr, 0), mgNoErr);
    EXPECT_EQ(EntryOf(m_caller, 0, 0), nullptr);
}

TEST_F(VIClonesTest, InconsistentUnpatchesAreReportedAndChangeNothingElse) {
    VirtualInstrument* clone = CloneFor(10);
    ASSERT_NE(clone, nullptr);
    // The cases share one entry and depend on their order. Number 5 does not match the entry's 1
    // and is reported, yet the patched mark is taken off, which is why the third case finds the
    // entry not patched.
    struct Case {
        int32_t cNum;
        int32_t objId;
        char const* report;
    } const cases[] = {
        {1, 99, "UnpatchCloneName: didn't find clone for "},
        {5, 10, "UnpatchCloneName: m_cNum != cNum"},
        {1, 10, "UnpatchCloneName: not patched"},
    };
    for (Case const& c : cases) {
        m_reports.clear();
        EXPECT_EQ(UnpatchCloneName(m_source, c.cNum, m_caller, 0, c.objId, nullptr, 0), mgNoErr);
        EXPECT_TRUE(m_reports.contains(c.report)) << c.report;
        EXPECT_EQ(m_reports.last().level, kDWarn);
    }
    EXPECT_EQ(Map()->Size(), 1);
    // No clone was passed in any case, so the one made above is still counted.
    EXPECT_EQ(CloneCount(), 1);
}

TEST_F(VIClonesTest, DeletingAnEntryReleasesTheCloneItParks) {
    VirtualInstrument* clone = CloneFor(10);
    ASSERT_NE(clone, nullptr);
    Park(clone, 10);
    EXPECT_EQ(clone->GetPurgeProtection(), 1) << "a parked clone keeps its protection";
    // No clone is passed here: the one to release is found through the entry that is dropped.
    EXPECT_EQ(UnpatchCloneName(m_source, 1, m_caller, 0, 10, nullptr, 1), mgNoErr);
    EXPECT_EQ(Map()->Size(), 0);
    EXPECT_EQ(CloneCount(), 0) << "the clone went with its data space";
    EXPECT_EQ(m_dsObj->GetMultiPubList().Size(), 0);
    EXPECT_EQ(TestSetCount(A()), 0);
}

TEST_F(VIClonesTest, ParkingOverAnotherParkedCloneReleasesTheOldOne) {
    VirtualInstrument* first = CloneFor(10);
    ASSERT_NE(first, nullptr);
    Park(first, 10);
    // A second clone for the same number, as a caller holding a stale one would.
    VirtualInstrument* second = CloneFor(20);
    ASSERT_NE(second, nullptr);
    // This drops the entry of site 20 while its clone lives on, since that clone was handed out
    // and not parked.
    ASSERT_EQ(UnpatchCloneName(m_source, 2, m_caller, 0, 20, nullptr, 1), mgNoErr);
    // The number must agree with the entry of site 10, or the unpatch would be reported as a
    // mismatch.
    second->SetCNum(1);
    EXPECT_EQ(UnpatchCloneName(m_source, 1, m_caller, 0, 10, second, 0), mgNoErr);
    EXPECT_TRUE(m_reports.contains("UnpatchCloneName :overwriting cached clone"));
    EXPECT_EQ(EntryOf(m_caller, 0, 10)->cachedClone, second);
    EXPECT_EQ(CloneCount(), 1);
    // Index 0 in a list of one: the second clone is left and the first has gone.
    EXPECT_EQ(m_source->Clones()->Find(second), 0);
}

TEST_F(VIClonesTest, AParkedCloneDisposedElsewhereTakesItsEntryAlong) {
    VirtualInstrument* clone = CloneFor(10);
    ASSERT_NE(clone, nullptr);
    Park(clone, 10);
    EXPECT_EQ(NumberFor(20), 2);
    // The clone is disposed directly, not through UnpatchCloneName, so the disposal itself has to
    // remove the entry that points at it.
    DisposeVI(clone);
    EXPECT_EQ(CloneCount(), 0);
    EXPECT_EQ(EntryOf(m_caller, 0, 10), nullptr) << "no entry names the freed clone";
    EXPECT_EQ(Map()->Size(), 1);
    VirtualInstrument* again = CloneFor(10);
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again->GetVIFlags3() & VirtualInstrument::kCloneFlag, 0u);
    // The entry went with the clone, so 1 is free again although site 20 still holds 2.
    EXPECT_EQ(again->GetCNum(), 1);
}

TEST_F(VIClonesTest, DisposingTheSourceReleasesItsParkedClones) {
    VirtualInstrument* parked = CloneFor(10);
    ASSERT_NE(parked, nullptr);
    Park(parked, 10);
    ASSERT_EQ(TestSetCount(A()), 1);
    // The link object goes before the source, in the same order as in the fixture's TearDown. Both
    // members are then cleared, because TearDown would otherwise dispose them a second time.
    m_dsObj->RemoveNoRecurse();
    m_dsObj = nullptr;
    DisposeVI(m_source);
    m_source = nullptr;
    EXPECT_EQ(TestSetCount(A()), 0) << "the parked clone went before its source";
}

TEST_F(VIClonesTest, AFailedCloneCreationAlertsAndLeavesNoPatchedEntry) {
    // The alert is written to standard output, so that is captured around both failures.
    testing::internal::CaptureStdout();
    SetCloneCreationFailsForTest(true);
    EXPECT_EQ(CloneFor(10), nullptr);
    EXPECT_EQ(EntryOf(m_caller, 0, 10), nullptr) << "the entry made for the call goes";
    // An entry from before stays as it was.
    EXPECT_EQ(NumberFor(20, 0), 1);
    // Site 20 had an unpatched entry before this call, unlike site 10, so the failure must put the
    // entry back as it was and not remove it.
    EXPECT_EQ(CloneFor(20), nullptr);
    // Switched off before the first ASSERT below, which could leave the test and let later clone
    // creations fail.
    SetCloneCreationFailsForTest(false);
    std::string const out = testing::internal::GetCapturedStdout();
    using text_occurrences::Occurrences;
    EXPECT_EQ(Occurrences(out, "Error Message =Reentrant data space could not be Cloned!!\n"), 2u) << out;
    // The shorter text is counted too, so that an alert in another form would show as a third
    // occurrence.
    EXPECT_EQ(Occurrences(out, "could not be Cloned"), 2u) << "one alert per failure: " << out;
    ASSERT_NE(EntryOf(m_caller, 0, 20), nullptr);
    EXPECT_EQ(EntryOf(m_caller, 0, 20)->patched, 0);
    EXPECT_EQ(EntryOf(m_caller, 0, 20)->cNum, 1);
    EXPECT_EQ(CloneCount(), 0);
    VirtualInstrument* clone = CloneFor(20);
    ASSERT_NE(clone, nullptr);
    // The new clone takes the number its entry kept through the failure.
    EXPECT_EQ(clone->GetCNum(), 1);
}

TEST_F(VIClonesTest, ACloneHasHandlesOfItsOwnAndGoesWithoutFreeingTheSources) {
    unsigned char const name[] = "display";
    UHandle display = DSNewHandle(sizeof name);
    UHandle extra = DSNewHClr(8);
    ASSERT_NE(display, nullptr);
    ASSERT_NE(extra, nullptr);
    std::memcpy(*display, name, sizeof name);
    m_source->SetDisplayNameHandle(display);
    m_source->SetExtraHandle(extra);
    // The clone's flags are compared as a whole below: kRemoteVI is passed on, 0x1000 is not, and
    // kCloneFlag is added.
    m_source->SetVIFlags3(m_source->GetVIFlags3() | VirtualInstrument::kRemoteVI | 0x1000);
    m_source->SetVIInstrState(m_source->GetVIInstrState() | 0x1000);
    VirtualInstrument* clone = CloneFor(10);
    ASSERT_NE(clone, nullptr);
    EXPECT_TRUE(m_reports.contains("Cloning:  \"R.vi\""));
    EXPECT_EQ(clone->GetVIFlags3(), VirtualInstrument::kRemoteVI | VirtualInstrument::kCloneFlag);
    ASSERT_NE(clone->GetDisplayName(), nullptr);
    EXPECT_NE(clone->GetDisplayName(), display);
    EXPECT_EQ(std::memcmp(*clone->GetDisplayName(), name, sizeof name), 0);
    EXPECT_NE(clone->GetExtraHandle(), extra);
    EXPECT_EQ(DSGetHandleSize(clone->GetExtraHandle()), 8);
    // A handle shared with the source would be freed here, so the source's name is checked for
    // size and content after the clone has gone.
    DisposeVI(clone);
    EXPECT_EQ(m_source->GetDisplayName(), display);
    EXPECT_EQ(DSGetHandleSize(display), static_cast<int32_t>(sizeof name)) << "still the source's";
    EXPECT_EQ(std::memcmp(*display, name, sizeof name), 0);
    // Takes off the state bit set above before the fixture disposes the source.
    m_source->SetVIInstrState(m_source->GetVIInstrState() & ~0x1000u);
}

TEST_F(VIClonesTest, RenamingTheSourceRenamesItsClones) {
    VirtualInstrument* first = CloneFor(10);
    VirtualInstrument* second = CloneFor(20);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    ASSERT_EQ(ChangeVIName(m_source, Ident("New.vi", A()), 1, 0), mgNoErr);
    EXPECT_EQ(NameOf(first->Identity()), "New.vi:1");
    EXPECT_EQ(NameOf(second->Identity()), "New.vi:2");
    // The identity is held by the clone and by its link object, and a rename must reach both.
    EXPECT_EQ(first->GetLinkObj()->Identity(), first->Identity());
    EXPECT_TRUE(m_reports.contains("RenameClones of vi "));
    EXPECT_TRUE(m_reports.contains(", has 2 clones"));
}

TEST_F(VIClonesTest, ACallersNewIdentityReachesThePatchedEntriesOfItsCallees) {
    LinkIdentity const other = Ident("Other.vi", A());
    LinkIdentity const renamed = Ident("A0.vi", A());
    EXPECT_EQ(NumberFor(10), 1);
    // The mark 0 leaves this entry unpatched, which is what keeps the first rename from touching
    // it.
    EXPECT_EQ(NumberFor(20, 0), 2);
    LinkIdentity id;
    int32_t n = 0;
    ASSERT_EQ(NewCloneName(m_source, &id, &n, other, 0, 10, 1), mgNoErr);
    RenameCallerInCloneMap(m_source, m_caller, renamed);
    EXPECT_EQ(EntryOf(renamed, 0, 10)->cNum, 1);
    EXPECT_EQ(EntryOf(m_caller, 0, 20)->cNum, 2) << "not patched: left";
    EXPECT_EQ(EntryOf(other, 0, 10)->cNum, 3);
    // Each key must be strictly less than the next, which also rules out two entries for one call
    // site.
    for (int32_t i = 1; i < Map()->Size(); ++i)
        EXPECT_LT(VINMCallerVIAndNodeCompare(*Map()->At(i - 1), *Map()->At(i), true), 0) << "sorted again";
    // A remotely executed VI takes every entry.
    m_source->SetVIFlags3(m_source->GetVIFlags3() | VirtualInstrument::kRemoteVI);
    // The same rename once more: only the unpatched entry of node 20 is still under the old
    // caller, and now it moves too.
    RenameCallerInCloneMap(m_source, m_caller, renamed);
    EXPECT_EQ(EntryOf(renamed, 0, 20)->cNum, 2);
}

TEST_F(VIClonesTest, ReentrancyComesBackAtLoadUnlessRemoteOrReservedForRunning) {
    // 0x1000000 in the flags asks for reentrancy. It is not restored when the flags also have
    // 0x10000, or when the state has 0x1000 or 0x10000.
    struct Case {
        uint32_t flags;
        uint32_t instrState;
        bool restored;
    } const cases[] = {
        {0x1000000, 0, true},
        {0x1000000 | 0x10000, 0, false},
        {0x1000000, 0x1000, false},
        {0x1000000, 0x10000, false},
        {0, 0, false},
    };
    for (Case const& c : cases) {
        // The whole word is replaced, which also clears the kReentrant flag the fixture set, so
        // the flag seen below comes from RestoreReentrancy.
        m_source->SetVIFlags(c.flags);
        m_source->SetVIInstrState(c.instrState);
        RestoreReentrancy(m_source);
        EXPECT_EQ((m_source->GetVIFlags() & VirtualInstrument::kReentrant) != 0, c.restored) << std::hex << c.flags;
        // Restoring uses the request up. The bit must remain when it was set but reentrancy was
        // held back, and must be clear otherwise.
        EXPECT_EQ((m_source->GetVIFlags() & 0x1000000) != 0, !c.restored && (c.flags & 0x1000000));
    }
    // The last cases leave state bits to be cleared before the fixture disposes the source.
    m_source->SetVIInstrState(0);
}

}  // namespace ZB_FILE_LOCAL
