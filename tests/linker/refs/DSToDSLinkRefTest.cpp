// The references that put a called VI's data space into its caller's data:
// every offset of the main and the parallel data spaces, the proxy
// caller's header word, a clone of its own for each call site of a
// reentrant callee, the failure to make one, and the records they read
// and write.

#include <gtest/gtest.h>

#include <set>

#include "linker/records/SavedRecordBytes.h"
#include "linker/records/TypedLinkSaveInfo.h"
#include "linker/refs/DSRefFixture.h"
#include "linker/refs/DSToDSLinkRef.h"
#include "linker/vilife/VIClones.h"
#include "support/CapturedReports.h"
#include "support/TextOccurrences.h"

namespace ZB_FILE_LOCAL {

// The tests make a caller with a data space in SetUp and a callee in the test body, join them with
// a reference and compare raw words of the caller's data space. CallTo goes through the
// find-or-add functions, which also patch when the callee exists, so the words can be checked as
// soon as it returns. From there Patch with null unpatches and Patch with the callee's object
// patches again. Read enters from the other side, turning a record's bytes into a reference. The
// shared reports member tells a silent refusal from a warned one, so its counts are part of the
// expected result.
constexpr uint32_t kVersion = 0x10001000;
// The stride between call sites is the whole pair of data-space word and call-site id, so Site(0)
// and Site(1) share no byte. The test that wants an overlap adds a smaller distance itself.
constexpr int32_t kSite = static_cast<int32_t>(sizeof(SubVICallSite));

// Tests keep references to their sides while they add more of them, for example callee while other
// is made, so the fixture's sides must not move when one is added.
class DSToDSLinkRefTest : public DSRefTest {
protected:
    // The caller needs what the base class sets up, so the base goes first. Clearing comes last:
    // whatever was reported while the caller was made must not count in a test that expects zero
    // reports.
    void SetUp() override {
        DSRefTest::SetUp();
        caller = &WithDataSpace("Caller.vi");
        reports.clear();
    }
    // The result is a byte offset into a data space and not an address, so the same value serves
    // for the main and for a parallel data space.
    int32_t Site(int32_t i) const { return caller->data + i * kSite; }
    // The site is the start of the pair, as Site(i) gives it; the distance to the id inside the
    // pair is added here.
    void SetObjId(int32_t site, int32_t id) {
        SetWord(caller->ds, site + static_cast<int32_t>(offsetof(SubVICallSite, objId)), id);
    }
    // The list must hold at least one offset, since at(0) throws on an empty one. The first offset
    // makes or finds the reference and the rest are inserted in the order given, which is the
    // order a saved record shows later.
    DataSpaceLinkRef* CallTo(DSSide const& callee, std::vector<int32_t> const& offsets,
                             uint32_t code = kLinkRefDSToDS) {
        MgErr err = mgNoErr;
        // Both functions share one signature, so the rest of the helper serves both kinds. A code
        // other than kLinkRefDSToDS selects the static VI kind.
        auto const add = code == kLinkRefDSToDS ? FindOrAddDSToDSLinkRef : FindOrAddDSToStaticVILinkRef;
        DataSpaceLinkRef* ref = add(&err, callee.vi->Identity(), caller->obj, offsets.at(0));
        EXPECT_EQ(err, mgNoErr);
        for (size_t i = 1; i < offsets.size(); ++i)
            EXPECT_EQ(ref->InsertOffset(offsets[i]), -1);
        return ref;
    }
    // The bytes of a saved record of the code with the offsets, after its
    // code, read by the kind's reader.
    MgErr Read(MgErr (*unflatten)(ZBDataReader*, LinkObj*, LoadState*), uint32_t code,
               std::vector<int32_t> const& offsets, std::string const& name = "Callee.vi") {
        OffsetLinkSaveInfo record(code);
        SetNames(record, {name.c_str()});
        for (int32_t o : offsets)
            record.m_offsets.Insert(o, GenericList<int32_t>::kEnd);
        // The record is written and read with the same version; the reader is told the version
        // because the bytes are laid out for it.
        RecordBytes bytes = Flattened(record, kVersion);
        MemInputBuf input(bytes.data(), uint32_t(bytes.size()));
        ZBDataReader reader(&input, kVersion, nullptr, 0, kBigEndianizer);
        // The kind's reader starts behind the code word, so the word is taken off here. Left in
        // place, it would be read as the first field of the record.
        reader.ReadU32();
        return unflatten(&reader, caller->obj, nullptr);
    }

    // Set in SetUp and owned by the fixture; tests use it but do not delete it.
    DSSide* caller = nullptr;
    // As a member it exists before SetUp runs, so it also captures what the making of the caller
    // reports.
    CapturedReports reports;
};

// Two sites in two data spaces make four words to check. Site(1) is left out, so the offsets are
// not neighbours.
TEST_F(DSToDSLinkRefTest, ANonReentrantCalleesDataSpaceGoesToEveryOffsetOfEveryDataSpace) {
    DSSide& callee = WithDataSpace("Callee.vi");
    DataSpaceLinkRef* ref = CallTo(callee, {Site(0), Site(2)});
    ASSERT_EQ(ref->GetRefee(), callee.obj);
    DataSpace* parallel = ExtraDataSpace(*caller);
    // The reference is already patched here and no Patch follows before the check, so adding the
    // parallel data space has to fill in its words by itself.
    ASSERT_EQ(caller->obj->AddMultiPubDS(parallel), mgNoErr);
    auto const expectEverywhere = [&](void* value) {
        for (DataSpace* ds : {caller->ds, parallel})
            for (int32_t i : {0, 2})
                EXPECT_EQ(Word(ds, Site(i)), value) << i;
    };
    expectEverywhere(callee.ds);
    // Not reentrant: the data space does not learn its caller.
    EXPECT_EQ(callee.ds->Header()->callerDataSpace, nullptr);
    EXPECT_TRUE(ref->ConsentsToPurgeRefee());
    EXPECT_FALSE(ref->DoesBadRefeeCauseBadRefer());
    // One unpatch clears the words of both data spaces, and the patch after it fills both again.
    // The parallel data space is taken off the list once its words are null.
    ASSERT_EQ(ref->Patch(nullptr), mgNoErr);
    expectEverywhere(nullptr);
    ASSERT_EQ(ref->Patch(callee.obj), mgNoErr);
    expectEverywhere(callee.ds);
    ASSERT_EQ(ref->Patch(nullptr), mgNoErr);
    EXPECT_EQ(caller->obj->RemoveMultiPubDS(parallel), mgNoErr);
    EXPECT_EQ(reports.count(), 0u);
}

// A record may name sites that overlap: each site written is unpatched with
// the data space written there, not with what its word holds after the
// other site was written over part of it.
TEST_F(DSToDSLinkRefTest, OverlappingSitesAreUnpatchedWithWhatWasWrittenThere) {
    DSSide& callee = WithDataSpace("Callee.vi");
    // With 8-byte pointers the first word covers bytes 0 to 7 of the site and the second bytes 2
    // to 9. The second write replaces six bytes of the first, so Site(0) then holds a mixed value
    // that is no data space's address and must not be followed.
    int32_t const overlapping = Site(0) + 2;
    DataSpaceLinkRef* ref = CallTo(callee, {Site(0), overlapping});
    ASSERT_EQ(ref->GetRefee(), callee.obj);
    EXPECT_EQ(Word(caller->ds, overlapping), static_cast<void*>(callee.ds));
    ASSERT_EQ(ref->Patch(nullptr), mgNoErr);
    EXPECT_EQ(Word(caller->ds, Site(0)), nullptr);
    EXPECT_EQ(Word(caller->ds, overlapping), nullptr);
    EXPECT_EQ(callee.ds->Header()->callerDataSpace, nullptr);
}

TEST_F(DSToDSLinkRefTest, MakingTheReferenceOrAddingAnOffsetClearsTheWordFirst) {
    SetWord(caller->ds, Site(0), reinterpret_cast<void*>(uintptr_t{0xBAD0}));
    SetWord(caller->ds, Site(1), reinterpret_cast<void*>(uintptr_t{0xBAD1}));
    MgErr err = mgNoErr;
    // No object exists under this name, so no patch follows the making of the reference. A null at
    // Site(0) can therefore come only from the clearing, and Site(1) keeps its value until its own
    // offset is inserted.
    DataSpaceLinkRef* ref = FindOrAddDSToDSLinkRef(&err, Ident("Missing.vi", A()), caller->obj, Site(0));
    ASSERT_NE(ref, nullptr);
    EXPECT_EQ(Word(caller->ds, Site(0)), nullptr);
    EXPECT_EQ(Word(caller->ds, Site(1)), reinterpret_cast<void*>(uintptr_t{0xBAD1}));
    ref->InsertOffset(Site(1));
    EXPECT_EQ(Word(caller->ds, Site(1)), nullptr);
    // Never patched: unpatching writes nothing and says nothing.
    SetWord(caller->ds, Site(1), reinterpret_cast<void*>(uintptr_t{0xBAD1}));
    EXPECT_EQ(ref->UnPatchOffset(Site(1)), mgNoErr);
    EXPECT_EQ(Word(caller->ds, Site(1)), reinterpret_cast<void*>(uintptr_t{0xBAD1}));
    EXPECT_EQ(reports.count(), 0u);
}

// Patching was off when the reference was patched and is on again when it
// is unpatched: the word was never written by it, so what it holds is left
// alone and not taken for a data space.
TEST_F(DSToDSLinkRefTest, AWordLeftUnpatchedWhilePatchingWasOffIsNotUnpatched) {
    DSSide& callee = WithDataSpace("Callee.vi");
    DSSide& other = WithDataSpace("Other.vi");
    struct Case {
        char const* what;
        void* leftover;
    } const cases[] = {
        {"another live data space", other.ds},
        {"stray bytes", reinterpret_cast<void*>(uintptr_t{0xBAD0})},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        // The data space is marked as its own caller. If the unpatch took the leftover word for a
        // live data space and released it, this mark would be lost and the check below would fail.
        other.ds->Header()->callerDataSpace = other.ds;
        SetWord(caller->ds, Site(0), c.leftover);
        // The switch goes on before CallTo because the patch happens inside it. The reference then
        // has its refee although the word was not written, which is the state this test is about.
        caller->ds->Header()->patchingDisabled = 1;
        DataSpaceLinkRef* ref = CallTo(callee, {Site(0)});
        ASSERT_EQ(ref->GetRefee(), callee.obj);
        EXPECT_EQ(Word(caller->ds, Site(0)), c.leftover);
        // With patching on again, the switch no longer holds the unpatch back. What keeps the word
        // as it is must be that the reference knows it did not write this offset.
        caller->ds->Header()->patchingDisabled = 0;
        ASSERT_EQ(ref->Patch(nullptr), mgNoErr);
        EXPECT_EQ(Word(caller->ds, Site(0)), c.leftover);
        EXPECT_EQ(other.ds->Header()->callerDataSpace, other.ds);
        // Patched for real, it is unpatched again.
        ASSERT_EQ(ref->Patch(callee.obj), mgNoErr);
        EXPECT_EQ(Word(caller->ds, Site(0)), static_cast<void*>(callee.ds));
        ASSERT_EQ(ref->Patch(nullptr), mgNoErr);
        EXPECT_EQ(Word(caller->ds, Site(0)), nullptr);
        // Removing the last offset takes the reference away, so the next case makes a new one
        // instead of finding this one with its history.
        EXPECT_EQ(ref->RemoveRef(Site(0)), 1);
    }
    other.ds->Header()->callerDataSpace = nullptr;
    EXPECT_EQ(reports.count(), 0u);
}

// The offset points into the header, at the word linkedDataSpace, and not at the caller's data.
// The call-site kind accepts it, while the static VI kind refuses it with a warning.
TEST_F(DSToDSLinkRefTest, TheProxyCallersHeaderWordIsASubVICallSiteButNotAStaticVIWord) {
    DSSide& callee = WithDataSpace("Callee.vi");
    DataSpaceLinkRef* call = CallTo(callee, {kProxyCallerDSWord});
    EXPECT_EQ(call->GetRefee(), callee.obj);
    EXPECT_EQ(caller->ds->Header()->linkedDataSpace, callee.ds);
    EXPECT_EQ(reports.count(), 0u);
    // Unpatched before the other kind is tried: the later check that the header word is null
    // proves a refused write only if the word was null beforehand.
    call->Patch(nullptr);
    EXPECT_EQ(caller->ds->Header()->linkedDataSpace, nullptr);
    call->RemoveRef(kProxyCallerDSWord);

    DataSpaceLinkRef* word = CallTo(callee, {kProxyCallerDSWord}, kLinkRefDSToStaticVI);
    EXPECT_EQ(word->GetRefee(), callee.obj);
    EXPECT_EQ(caller->ds->Header()->linkedDataSpace, nullptr);
    ASSERT_EQ(reports.count(kDWarn), 1u);
    char expected[128];
    // The offset is printed from the constant, so the expected text follows it if the header's
    // layout changes.
    std::snprintf(expected, sizeof expected, "patching DSSV at bad offset(Caller.vi,%x) with DS(Callee.vi)",
                  kProxyCallerDSWord);
    EXPECT_EQ(reports.last().text, expected);
    // Unpatching it is refused with its own text.
    word->Patch(nullptr);
    EXPECT_EQ(reports.last().text, "UnPatching DS with subVI DS at bad offset");
}

TEST_F(DSToDSLinkRefTest, ACallSiteMustHoldTheWholePair) {
    DSSide& callee = WithDataSpace("Callee.vi");
    // The last offset at which a whole pair fits; it must be accepted without a report.
    int32_t const last = caller->ds->Size() - kSite;
    DataSpaceLinkRef* ref = CallTo(callee, {last});
    EXPECT_EQ(Word(caller->ds, last), static_cast<void*>(callee.ds));
    EXPECT_EQ(reports.count(), 0u);
    // The data-space word fits one past it, the call-site id does not.
    int32_t const past = caller->ds->Size() - kDSWordSize;
    SetWord(caller->ds, past, reinterpret_cast<void*>(uintptr_t{0xBAD0}));
    ref->InsertOffset(past);
    // The stray value survives, so the clearing that InsertOffset does at a good offset is refused
    // here too. Clearing and patching together give one warning, not two.
    EXPECT_EQ(Word(caller->ds, past), reinterpret_cast<void*>(uintptr_t{0xBAD0}));
    EXPECT_EQ(reports.count(kDWarn), 1u);
    EXPECT_TRUE(reports.contains("patching DSDS at bad offset(Caller.vi,"));
}

TEST_F(DSToDSLinkRefTest, PatchingDisabledLeavesTheDataSpaceAloneButTheReferenceIsPatched) {
    DSSide& callee = WithDataSpace("Callee.vi");
    DSSetPatchingDisabled(caller->ds, 1);
    // The copy covers the full range of the data space, so a write at a wrong place is caught as
    // well as one at the offsets used. It is taken after the switch is set.
    std::vector<uint8_t> const before(caller->ds->Data(), caller->ds->Data() + caller->ds->Size());
    for (uint32_t code : {kLinkRefDSToDS, kLinkRefDSToStaticVI}) {
        DataSpaceLinkRef* ref = CallTo(callee, {Site(0), 8}, code);
        EXPECT_EQ(ref->GetRefee(), callee.obj);
        // The unpatch runs with patching still off and must leave the bytes alone too. Removing
        // both offsets afterwards lets the second kind start without a reference left from the
        // first.
        ref->Patch(nullptr);
        ref->RemoveRef(8);
        ref->RemoveRef(Site(0));
    }
    EXPECT_EQ(std::vector<uint8_t>(caller->ds->Data(), caller->ds->Data() + caller->ds->Size()), before);
    EXPECT_EQ(reports.count(), 0u);
    DSSetPatchingDisabled(caller->ds, 0);
}

TEST_F(DSToDSLinkRefTest, EachCallSiteOfAReentrantCalleeGetsAClonePointingBackAtTheCaller) {
    DSSide& callee = Reentrant("Sub.vi");
    // The ids are written before CallTo, since the clones are made during the patch inside it.
    // Different ids keep the two call sites apart.
    SetObjId(Site(0), 11);
    SetObjId(Site(1), 12);
    DataSpaceLinkRef* ref = CallTo(callee, {Site(0), Site(1)});
    ASSERT_EQ(ref->GetRefee(), callee.obj);
    auto* first = static_cast<DataSpace*>(Word(caller->ds, Site(0)));
    auto* second = static_cast<DataSpace*>(Word(caller->ds, Site(1)));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    // Counting distinct VIs adds to the check that the data spaces differ: two data spaces of one
    // shared clone would leave a single entry here.
    std::set<VirtualInstrument*> clones;
    for (DataSpace* ds : {first, second}) {
        EXPECT_NE(ds, callee.ds);
        VirtualInstrument* clone = ds->VI();
        ASSERT_NE(clone, nullptr);
        EXPECT_TRUE(clone->IsClone());
        EXPECT_EQ(clone->CloneSource(), callee.vi);
        EXPECT_EQ(clone->GetCallerVI(), caller->vi);
        // The back pointer leads to the caller's data space, so a clone serves one call site of
        // one caller. A callee that is not reentrant gets no such pointer, since several callers
        // share its data space.
        EXPECT_EQ(ds->Header()->callerDataSpace, caller->ds);
        clones.insert(clone);
    }
    EXPECT_EQ(clones.size(), 2u);
    // The clones are found on the source's own list, one entry for each call site. This is the
    // list the unpatch has to empty again.
    EXPECT_EQ(callee.obj->GetMultiPubList().Size(), 2);
    // The source does not keep its clones: both go with the unpatch.
    ASSERT_EQ(ref->Patch(nullptr), mgNoErr);
    EXPECT_EQ(Word(caller->ds, Site(0)), nullptr);
    EXPECT_EQ(Word(caller->ds, Site(1)), nullptr);
    EXPECT_EQ(callee.obj->GetMultiPubList().Size(), 0);
    // Other reports are not ruled out here. These two texts would mean that a site was refused or
    // that a clone could not be let go.
    EXPECT_FALSE(reports.contains("bad offset"));
    EXPECT_FALSE(reports.contains("not purgeable"));
}

TEST_F(DSToDSLinkRefTest, ASourceThatKeepsItsClonesGetsTheSameCloneAtTheNextPatch) {
    DSSide& callee = Reentrant("Sub.vi");
    // With this bit set in the source's third flag word, an unpatch leaves the clone on the
    // source's list instead of dropping it.
    callee.vi->SetVIFlags3(callee.vi->GetVIFlags3() | 0x100000);
    SetObjId(Site(0), 11);
    DataSpaceLinkRef* ref = CallTo(callee, {Site(0)});
    auto* cloneDS = static_cast<DataSpace*>(Word(caller->ds, Site(0)));
    ASSERT_NE(cloneDS, nullptr);
    VirtualInstrument* clone = cloneDS->VI();
    ASSERT_EQ(ref->Patch(nullptr), mgNoErr);
    EXPECT_EQ(Word(caller->ds, Site(0)), nullptr);
    // Kept for the call site, without its caller.
    EXPECT_EQ(callee.obj->GetMultiPubList().Size(), 1);
    EXPECT_EQ(clone->GetCallerVI(), nullptr);
    EXPECT_EQ(cloneDS->Header()->callerDataSpace, nullptr);
    ASSERT_EQ(ref->Patch(callee.obj), mgNoErr);
    // The pointer is compared and not just the VI, so a new data space would fail the test even if
    // it belonged to a clone of the same source.
    EXPECT_EQ(Word(caller->ds, Site(0)), static_cast<void*>(cloneDS));
    EXPECT_EQ(clone->GetCallerVI(), caller->vi);
    EXPECT_EQ(cloneDS->Header()->callerDataSpace, caller->ds);
    // The bit matters at the unpatch and not at the patch: the reference was patched with the bit
    // set, and clearing it now is enough for the next unpatch to drop the clone.
    callee.vi->SetVIFlags3(callee.vi->GetVIFlags3() & ~0x100000u);
    ASSERT_EQ(ref->Patch(nullptr), mgNoErr);
    EXPECT_EQ(callee.obj->GetMultiPubList().Size(), 0);
}

TEST_F(DSToDSLinkRefTest, ACloneThatCannotBeMadeLeavesTheWordNullAndTheCallersCodeUnusable) {
    DSSide& callee = Reentrant("Sub.vi");
    SetObjId(Site(0), 11);
    // The switch outlives this test unless it is put back, so no assertion that leaves the test
    // may stand between here and the call that turns it off. The checks come after that call.
    SetCloneCreationFailsForTest(true);
    testing::internal::CaptureStdout();
    DataSpaceLinkRef* ref = CallTo(callee, {Site(0)});
    std::string const console = testing::internal::GetCapturedStdout();
    SetCloneCreationFailsForTest(false);
    // A failed clone does not fail the link: the reference still has its refee, and the failure
    // shows in the null word and in the caller's flags.
    EXPECT_EQ(ref->GetRefee(), callee.obj);
    // Not the callee's own data space, which another call site may run in.
    EXPECT_EQ(Word(caller->ds, Site(0)), nullptr);
    EXPECT_EQ(callee.ds->Header()->callerDataSpace, nullptr);
    using text_occurrences::Occurrences;
    EXPECT_EQ(Occurrences(console, "Error Message =Reentrant data space could not be Cloned!!\n"), 1u) << console;
    // The shorter text would also match a second alert worded differently, which the exact text
    // above would miss.
    EXPECT_EQ(Occurrences(console, "could not be Cloned"), 1u) << "one alert per failure: " << console;
    // The result is compared with the mask itself, so each bit in it has to be set; a test for
    // nonzero would pass with just one of them.
    EXPECT_EQ(caller->vi->GetVIFlags() & kVICallSiteUnusable, kVICallSiteUnusable);
    EXPECT_TRUE(caller->vi->GetVIFlags() & kVIFlagBadRelocation);
    ASSERT_EQ(ref->Patch(nullptr), mgNoErr);
    EXPECT_EQ(Word(caller->ds, Site(0)), nullptr);
}

TEST_F(DSToDSLinkRefTest, AReentrantVIWithoutCodeOrReservedForRunningIsNotCloned) {
    DSSide& callee = WithDataSpace("Sub.vi");
    // The VI made by the plain helper has no code, and only the reentrant bit is added. Being
    // reentrant is thus not enough for a clone: the callee's own data space goes into the word.
    callee.vi->SetVIFlags(callee.vi->GetVIFlags() | VirtualInstrument::kReentrant);
    DataSpaceLinkRef* ref = CallTo(callee, {Site(0)});
    EXPECT_EQ(Word(caller->ds, Site(0)), static_cast<void*>(callee.ds));
    // Its own data space still learns the caller.
    EXPECT_EQ(callee.ds->Header()->callerDataSpace, caller->ds);
    ref->Patch(nullptr);
    EXPECT_EQ(callee.ds->Header()->callerDataSpace, nullptr);

    // The code handle is supplied first, so that the state set after it is the one thing left that
    // stops the cloning.
    callee.vi->SetCodeHandle(DSNewHClr(sizeof(uint32_t)));
    callee.vi->SetVIInstrState(0x1000);
    ASSERT_EQ(ref->Patch(callee.obj), mgNoErr);
    EXPECT_EQ(Word(caller->ds, Site(0)), static_cast<void*>(callee.ds));
    EXPECT_EQ(callee.obj->GetMultiPubList().Size(), 0);
    ref->Patch(nullptr);
    callee.vi->SetVIInstrState(0);
}

TEST_F(DSToDSLinkRefTest, RecordsWithoutOffsetsMakeNoWordReferenceAndADuplicateMergesIntoTheFirst) {
    // The returned side is not kept: as the last one added it is reached below through
    // m_sides.back(), which holds as long as no other side is made in this test.
    WithDataSpace("Callee.vi");
    for (auto const& [read, code] : {std::pair{&DSToDSLinkRef::UnFlatten, kLinkRefDSToDS},
                                     std::pair{&DSToStaticVILinkRef::UnFlatten, kLinkRefDSToStaticVI}}) {
        // A record without offsets is read as a success that adds nothing, so a load goes on past
        // it.
        EXPECT_EQ(Read(read, code, {}), mgNoErr);
        EXPECT_EQ(caller->obj->GetRefs().Size(), 0);
    }
    EXPECT_EQ(Read(DSToDSLinkRef::UnFlatten, kLinkRefDSToDS, {Site(0)}), mgNoErr);
    ASSERT_EQ(caller->obj->GetRefs().Size(), 1);
    EXPECT_EQ(Word(caller->ds, Site(0)), static_cast<void*>(m_sides.back().ds));
    // This record overlaps the first at Site(0) and brings Site(1) as new. The merge keeps Site(0)
    // once, appends Site(1) and patches it at once, leaving one reference with two offsets and one
    // internal warning.
    EXPECT_EQ(Read(DSToDSLinkRef::UnFlatten, kLinkRefDSToDS, {Site(0), Site(1)}), mgNoErr);
    ASSERT_EQ(caller->obj->GetRefs().Size(), 1);
    auto* ref = static_cast<DataSpaceLinkRef*>(caller->obj->GetRefs()[0]);
    EXPECT_EQ(Values(*ref->GetOffsets()), (std::vector<int32_t>{Site(0), Site(1)}));
    EXPECT_EQ(Word(caller->ds, Site(1)), static_cast<void*>(m_sides.back().ds));
    EXPECT_EQ(reports.count(kDWarnInternal), 1u);
    EXPECT_TRUE(reports.contains("Purging redundant DSDS reference from "));
    // A refer that is not a data space's object makes nothing.
    TestLinkObj* vi = Make("Other.vi", A(), kLinkObjVI);
    OffsetLinkSaveInfo record(kLinkRefDSToDS);
    SetNames(record, {"Callee.vi"});
    record.m_offsets.Insert(Site(0), GenericList<int32_t>::kEnd);
    RecordBytes bytes = Flattened(record, kVersion);
    MemInputBuf input(bytes.data(), uint32_t(bytes.size()));
    ZBDataReader reader(&input, kVersion, nullptr, 0, kBigEndianizer);
    reader.ReadU32();
    EXPECT_EQ(DSToDSLinkRef::UnFlatten(&reader, vi, nullptr), mgArgErr);
    EXPECT_EQ(vi->GetRefs().Size(), 0);
}

TEST_F(DSToDSLinkRefTest, TheSavedRecordCarriesTheOlderCodeAndReadsBackAsASubVICall) {
    DSSide& callee = WithDataSpace("Callee.vi");
    // The offsets are given in descending order on purpose: a list that was sorted on saving or
    // reading would come back as Site(0), Site(1) and fail.
    DataSpaceLinkRef* ref = CallTo(callee, {Site(1), Site(0)});
    // Starting from an error value shows that CreateSaveInfo writes success itself and does not
    // just leave the variable alone.
    MgErr err = mgArgErr;
    std::unique_ptr<LinkRefSaveInfo> const info(ref->CreateSaveInfo(&err, 0));
    ASSERT_EQ(err, mgNoErr);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->m_typeCode, kLinkObjDataSpace);
    EXPECT_EQ(info->m_path, nullptr);
    RecordBytes const bytes = Flattened(*info, kVersion);
    Golden head;
    head.Code("VIDS").Align(4).Names({"Callee.vi"}).Align(2).NullPath();
    // The ranges below are cut from the start and the end of the bytes, so a record that is too
    // short has to stop the test first. What lies between head and tail is not compared.
    ASSERT_GE(bytes.size(), head.Bytes().size());
    EXPECT_EQ(RecordBytes(bytes.begin(), bytes.begin() + head.Bytes().size()), head.Bytes());
    Golden tail;
    tail.Offsets({Site(1), Site(0)});
    EXPECT_EQ(RecordBytes(bytes.end() - tail.Bytes().size(), bytes.end()), tail.Bytes());

    // Through the registry the older code names the kind again.
    ref->Patch(nullptr);
    ref->RemoveRef(Site(1));
    ref->RemoveRef(Site(0));
    ASSERT_EQ(caller->obj->GetRefs().Size(), 0);
    RecordBytes copy = bytes;
    MemInputBuf input(copy.data(), uint32_t(copy.size()));
    ZBDataReader reader(&input, kVersion, nullptr, 0, kBigEndianizer);
    uint32_t code = 0;
    // The reader is handed over at the start of the record, without the ReadU32 that the kinds'
    // own readers need: here the code word is read inside, as the count of bytes read shows.
    EXPECT_EQ(UnFlattenLinkRef(&reader, caller->obj, kLinkObjDataSpace, kVersion, nullptr, &code), mgNoErr);
    EXPECT_EQ(code, kLinkRefDSToDS);
    EXPECT_EQ(input.GetBytesRead(), copy.size());
    ASSERT_EQ(caller->obj->GetRefs().Size(), 1);
    auto* back = static_cast<DataSpaceLinkRef*>(caller->obj->GetRefs()[0]);
    EXPECT_EQ(back->GetType(), kLinkRefDSToDS);
    EXPECT_EQ(Values(*back->GetOffsets()), (std::vector<int32_t>{Site(1), Site(0)}));
    EXPECT_EQ(back->GetRefee(), callee.obj);
}

}  // namespace ZB_FILE_LOCAL
