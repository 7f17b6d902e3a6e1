// Link objects in the hash table: kinds and filters, the lookups, two-phase
// creation, destruction and removal, dynamic flags, link errors.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "linker/LinkGraphFixture.h"
#include "linker/LinkerInit.h"
#include "linker/base/LinkObjTypes.h"
#include "linker/base/LinkerExports.h"
#include "linker/base/LinkerSettings.h"
#include "manager/path/PathManager.h"
#include "support/CapturedReports.h"
#include "support/HookSlotsRestored.h"
#include "support/TestConfig.h"

namespace ZB_FILE_LOCAL {

TEST_F(LinkGraphTest, TheTableHasExactly751BucketsOfTwoEmptyLists) {
    EXPECT_EQ(kLinkBucketCount, 751);
    for (int32_t b = 0; b < kLinkBucketCount; ++b) {
        ASSERT_NE(LinkBucket(b), nullptr);
        EXPECT_EQ(LinkBucket(b)->objects.Size(), 0);
        EXPECT_EQ(LinkBucket(b)->refs.Size(), 0);
    }
    // Valid indexes run from 0 to 750. The first index past the end and a negative one both answer
    // null instead of reaching outside the table.
    EXPECT_EQ(LinkBucket(751), nullptr);
    EXPECT_EQ(LinkBucket(-1), nullptr);
}

TEST_F(LinkGraphTest, ObjectsAndReferencesSitInTheBucketOfTheirIdentity) {
    TestLinkObj* vi = Make("Main.vi", A(), kLinkObjVI);
    TestLinkObj* sub = Make("Sub.vi", A(), kLinkObjVI);
    TestLinkRef* ref = Link(vi, sub);
    // A reference is filed under the identity it points to, not under its referrer. That is why
    // the reference is looked for in the bucket of Sub.vi and not in that of Main.vi.
    int32_t const hash = sub->Identity().GetHash();
    EXPECT_NE(LinkBucket(vi->Identity().GetHash())->objects.Find(vi), -1);
    EXPECT_NE(LinkBucket(hash)->objects.Find(sub), -1);
    EXPECT_NE(LinkBucket(hash)->refs.Find(ref), -1);
    // The object lists hold the link from both ends: the referrer lists what it holds, and the
    // refee lists who refers to it. Index 0 is the first entry of each.
    EXPECT_EQ(vi->GetRefs().Find(ref), 0);
    EXPECT_EQ(sub->GetRefdBy().Find(ref), 0);
    EXPECT_EQ(ref->GetRefee(), sub);
}

TEST(LinkObjKinds, CodesAreTheirCharactersFirstInTheHighByte) {
    // The bytes 42, 41, 53 and 45 are the characters B, A, S and E, with B in the highest byte.
    // Comparing the whole number fixes the order whatever the byte order of the machine.
    EXPECT_EQ(kLinkObjBase, 0x42415345u);
    EXPECT_EQ(kLinkObjExtFunc, 0x5846756Eu);
    EXPECT_EQ(kLinkObjScriptDLL, 0x53465442u);
}

TEST(LinkObjKinds, EachKindAcceptsItselfAndTheKindsAboveIt) {
    struct Row {
        uint32_t kind;
        std::vector<uint32_t> accepts;
    };
    // Each row holds a kind followed by what it accepts: itself and its ancestors. A new kind
    // needs a row here, and its ancestors must be listed in full because the test does not follow
    // chains by itself.
    std::vector<Row> const rows = {
        {kLinkObjBase, {kLinkObjBase}},
        {kLinkObjSavable, {kLinkObjSavable, kLinkObjBase}},
        {kLinkObjDownLoadable, {kLinkObjDownLoadable, kLinkObjSavable, kLinkObjBase}},
        {kLinkObjVI, {kLinkObjVI, kLinkObjDownLoadable, kLinkObjSavable, kLinkObjBase}},
        {kLinkObjLibrary, {kLinkObjLibrary, kLinkObjDownLoadable, kLinkObjSavable, kLinkObjBase}},
        {kLinkObjHeap, {kLinkObjHeap, kLinkObjBase}},
        {kLinkObjDataSpace, {kLinkObjDataSpace, kLinkObjBase}},
        {kLinkObjCIN, {kLinkObjCIN, kLinkObjBase}},
        {kLinkObjExtFunc, {kLinkObjExtFunc, kLinkObjBase}},
        {kLinkObjExtLib, {kLinkObjExtLib, kLinkObjBase}},
        {kLinkObjFilePath, {kLinkObjFilePath, kLinkObjBase}},
        {kLinkObjOMExtRes, {kLinkObjOMExtRes, kLinkObjBase}},
        {kLinkObjActiveXTLib, {kLinkObjActiveXTLib, kLinkObjOMExtRes, kLinkObjBase}},
        {kLinkObjDotNetAsm, {kLinkObjDotNetAsm, kLinkObjOMExtRes, kLinkObjBase}},
        {kLinkObjScriptDLL, {kLinkObjScriptDLL, kLinkObjBase}},
    };
    for (Row const& row : rows) {
        // Crossing the table with itself checks refusals as well as matches, 225 pairs for the 15
        // rows. VI accepts Savable, for example, while Savable does not accept VI.
        for (Row const& other : rows) {
            bool const expected =
                std::find(row.accepts.begin(), row.accepts.end(), other.kind) != row.accepts.end();
            EXPECT_EQ(LinkObjKindAccepts(row.kind, other.kind), expected)
                << std::hex << row.kind << " accepting " << other.kind;
        }
        // Zero is no wildcard at this level. FindLinkObj turns it into the base kind before it
        // filters, but this function refuses it for each kind in the table.
        EXPECT_FALSE(LinkObjKindAccepts(row.kind, 0));
    }
}

TEST_F(LinkGraphTest, FiltersFindTheKindsTheyAccept) {
    // All three objects are called Thing and differ in context, so they share a bucket. A lookup
    // has to tell them apart by context and kind, not by where they are stored.
    TestLinkObj* vi = Make("Thing", A(), kLinkObjVI, nullptr);
    auto* library = new TestLibrary(Ident("Thing", B()));
    ASSERT_EQ(LinkObj::CompleteCreation(library, nullptr), mgNoErr);
    TestContext c("gamma");
    TestLinkObj* ds = Make("Thing", c, kLinkObjDataSpace);
    struct Row {
        LinkObj* obj;
        uint32_t filter;
        bool found;
    };
    Row const rows[] = {
        {vi, kLinkObjBase, true},       {library, kLinkObjBase, true},     {ds, kLinkObjBase, true},
        {vi, kLinkObjSavable, true},    {library, kLinkObjSavable, true},  {ds, kLinkObjSavable, false},
        {vi, kLinkObjDownLoadable, true}, {library, kLinkObjDownLoadable, true}, {ds, kLinkObjDownLoadable, false},
        {vi, kLinkObjVI, true},         {library, kLinkObjVI, false},      {ds, kLinkObjVI, false},
        {vi, kLinkObjLibrary, false},   {library, kLinkObjLibrary, true},  {ds, kLinkObjLibrary, false},
        {vi, kLinkObjDataSpace, false}, {library, kLinkObjDataSpace, false}, {ds, kLinkObjDataSpace, true},
    };
    for (Row const& row : rows) {
        // A refused filter must give null and not a namesake. Asking for a VI with the identity of
        // the data space finds nothing, although the VI called Thing lies in the same bucket.
        EXPECT_EQ(LinkObj::FindLinkObj(row.obj->Identity(), row.filter), row.found ? row.obj : nullptr)
            << std::hex << row.filter;
        EXPECT_EQ(LinkObj::FindInBuckets(row.obj->Identity(), row.filter), row.found ? row.obj : nullptr);
    }
    // 0 means 'BASE' to FindLinkObj and accepts nothing elsewhere.
    EXPECT_EQ(LinkObj::FindLinkObj(ds->Identity(), 0), ds);
    EXPECT_EQ(LinkObj::FindInBuckets(ds->Identity(), 0), nullptr);
    // The object was made in the context c, a local of this test, so it is removed while that
    // context still exists and not left for the fixture.
    ds->RemoveNoRecurse();
}

TEST_F(LinkGraphTest, SavableAndDownLoadableKindsAndTheirFields) {
    auto* library = new TestLibrary(Ident("Lib.zblib", A()));
    EXPECT_TRUE(library->InheritsFrom(kLinkObjDownLoadable));
    EXPECT_TRUE(library->InheritsFrom(kLinkObjSavable));
    EXPECT_TRUE(library->Is(kLinkObjLibrary));
    // The qualified calls bypass virtual dispatch, so each class level answers for itself. The
    // DownLoadable level, for example, must not claim to be a library, though the object is one.
    EXPECT_TRUE(library->DownLoadableLinkObj::InheritsFrom(kLinkObjDownLoadable));
    EXPECT_FALSE(library->DownLoadableLinkObj::InheritsFrom(kLinkObjLibrary));
    EXPECT_TRUE(library->SavableLinkObj::InheritsFrom(kLinkObjSavable));
    EXPECT_FALSE(library->SavableLinkObj::InheritsFrom(kLinkObjDownLoadable));
    EXPECT_TRUE(library->LinkObj::InheritsFrom(kLinkObjBase));
    EXPECT_FALSE(library->LinkObj::InheritsFrom(kLinkObjSavable));
    // Is compares the exact kind and InheritsFrom accepts ancestors as well. A library therefore
    // inherits from the base kind without being of that kind.
    EXPECT_FALSE(library->Is(kLinkObjBase));
    EXPECT_EQ(library->GetEzbChannel(), 0);
    library->SetEzbChannel(7);
    EXPECT_EQ(library->GetEzbChannel(), 7);
    EXPECT_EQ(library->DownloadPath(), nullptr);
    library->SetDownloadPath(NewPath(fAbsPath, {"c", "lib"}));
    // Set a second time on purpose: the library owns the path it is given, so the setter has to
    // dispose of the first one as it takes over the second.
    library->SetDownloadPath(NewPath(fAbsPath, {"c", "other"}));
    EXPECT_EQ(Names(library->DownloadPath()), (std::vector<std::string>{"c", "other"}));
    // Removal frees the path (the leak checkers of the sanitizer builds watch).
    library->ClearDynFlags(kLinkObjIncomplete);
    library->RemoveNoRecurse();
}

TEST_F(LinkGraphTest, TheSameSimpleNameInTwoContextsSharesABucket) {
    TestLinkObj* inA = Make("shared.vi", A(), kLinkObjVI);
    TestLinkObj* inB = Make("shared.vi", B(), kLinkObjVI);
    // The hash is built from the simple name without the context. The lookups by file depend on
    // this, since they search one bucket for objects of different contexts.
    EXPECT_EQ(inA->Identity().GetHash(), inB->Identity().GetHash());
    EXPECT_EQ(LinkObj::FindInBuckets(Ident("shared.vi", B()), kLinkObjBase), inB);
    // The name is compared without regard to case, and so its hash must ignore case as well, or
    // the search would look in another bucket.
    EXPECT_EQ(LinkObj::FindInBuckets(Ident("SHARED.VI", A()), kLinkObjBase), inA);
    // The search by file ignores the context and answers the first match in the bucket, which is
    // the object made first. The variant below it insists on the context and so finds the other
    // one.
    EXPECT_EQ(LinkObj::FindInBucketsByFile(Ident("shared.vi", B()), kLinkObjBase), inA);
    EXPECT_EQ(LinkObj::FindInBucketsByFileSameContext(Ident("shared.vi", B()), kLinkObjBase), inB);
    // A missing context does not stand for all contexts: it has to match like any other, and
    // neither object lacks one.
    EXPECT_EQ(LinkObj::FindInBuckets(Ident("shared.vi", nullptr), kLinkObjBase), nullptr);
}

TEST_F(LinkGraphTest, ByFileWithoutAPathMatchesSimpleNamesOfObjectsWithoutAPath) {
    OwnedPath path = Owned(fAbsPath, {"c", "vis", "Disk.vi"});
    TestLinkObj* memory = Make("Memory.vi", A(), kLinkObjVI);
    TestLinkObj* disk = Make("Disk.vi", A(), kLinkObjVI, path.get());
    // Neither side has a path, so the simple name decides, with case and context ignored. The next
    // line asks for the same name but also for the context, and finds nothing.
    EXPECT_EQ(LinkObj::FindInBucketsByFile(Ident("MEMORY.vi", B()), kLinkObjBase), memory);
    EXPECT_EQ(LinkObj::FindInBucketsByFileSameContext(Ident("MEMORY.vi", B()), kLinkObjBase), nullptr);
    // An object with a path is not found by name alone.
    EXPECT_EQ(LinkObj::FindInBucketsByFile(Ident("Disk.vi", A()), kLinkObjBase), nullptr);
    EXPECT_EQ(LinkObj::FindInBucketsByFile(Ident("Disk.vi", A(), path.get()), kLinkObjBase), disk);
}

TEST_F(LinkGraphTest, ByFileWithAPathComparesPathsNotNames) {
    OwnedPath path = Owned(fAbsPath, {"c", "vis", "Disk.vi"});
    OwnedPath other = Owned(fAbsPath, {"c", "old", "Disk.vi"});
    TestLinkObj* inA = Make("Disk.vi", A(), kLinkObjVI, path.get());
    TestLinkObj* inB = Make("disk.VI", B(), kLinkObjVI, path.get());
    // This object and the next are decoys with the same simple name, one at another path and one
    // without a path. Neither may turn up in the searches by path below.
    Make("Disk.vi", B(), kLinkObjVI, other.get());
    Make("Disk.vi", A(), kLinkObjVI);
    // Another name of the same simple-name bucket, at the same path.
    EXPECT_EQ(LinkObj::FindInBucketsByFile(Ident("DISK.vi", nullptr, path.get()), kLinkObjBase), inA);
    // Both inA and inB lie at this path. The demand for context B makes the search pass over inA,
    // which the plain search would have answered.
    EXPECT_EQ(LinkObj::FindInBucketsByFileSameContext(Ident("Disk.vi", B(), path.get()), kLinkObjBase), inB);
    LinkObjList found;
    EXPECT_EQ(LinkObj::FindAllInBucketsByFile(Ident("Disk.vi", nullptr, path.get()), kLinkObjBase, &found), mgNoErr);
    // The two objects at the path are listed in the order in which they were made, although their
    // names differ in case and their contexts differ.
    ASSERT_EQ(found.Size(), 2);
    EXPECT_EQ(found[0], inA);
    EXPECT_EQ(found[1], inB);
    // A matching path is not enough, because the kind filter still applies: the objects at this
    // path are VIs, and a VI does not accept the data space kind.
    EXPECT_EQ(LinkObj::FindInBucketsByFile(Ident("Disk.vi", A(), path.get()), kLinkObjDataSpace), nullptr);
}

TEST_F(LinkGraphTest, FindAllWithoutAMatchLeavesTheListEmpty) {
    Make("Present.vi", A(), kLinkObjVI);
    LinkObjList found;
    // Finding nothing is not an error, so a caller has to look at the size of the list and not at
    // the return code.
    EXPECT_EQ(LinkObj::FindAllInBucketsByFile(Ident("Absent.vi", A()), kLinkObjBase, &found), mgNoErr);
    EXPECT_EQ(found.Size(), 0);
}

TEST_F(LinkGraphTest, ByNameMatchesAllSegmentsInAnyContext) {
    CPStrList names;
    ASSERT_EQ(names.Insert(PStrOf("Lib.zblib").data(), -1), mgNoErr);
    ASSERT_EQ(names.Insert(PStrOf("Member.vi").data(), -1), mgNoErr);
    auto* member = (new TestLinkObj(LinkIdentity(names, A(), nullptr, 2), kLinkObjVI))->Completed();
    // A decoy with the same last segment but no library in front. It must not be answered for a
    // name of two segments.
    Make("Member.vi", A(), kLinkObjVI);
    CPStrList upper;
    ASSERT_EQ(upper.Insert(PStrOf("LIB.zblib").data(), -1), mgNoErr);
    ASSERT_EQ(upper.Insert(PStrOf("member.vi").data(), -1), mgNoErr);
    // The object lives in context A and is asked for in B, so the context plays no part. Spelling
    // does: the next lookup uses other capitals and fails until the variant without case is
    // called.
    EXPECT_EQ(LinkObj::FindInBucketsByName(LinkIdentity(names, B(), nullptr, 2), kLinkObjBase), member);
    EXPECT_EQ(LinkObj::FindInBucketsByName(LinkIdentity(upper, B(), nullptr, 2), kLinkObjBase), nullptr);
    EXPECT_EQ(LinkObj::FindInBucketsByNameNoCase(LinkIdentity(upper, B(), nullptr, 2), kLinkObjBase), member);
    // The full lookup ignores case as well but demands the context, so here the identity is built
    // with A and not with B.
    EXPECT_EQ(LinkObj::FindInBuckets(LinkIdentity(upper, A(), nullptr, 2), kLinkObjBase), member);
}

TEST_F(LinkGraphTest, NameInUseLooksByFileAndByName) {
    OwnedPath path = Owned(fAbsPath, {"c", "Used.vi"});
    Make("Used.vi", A(), kLinkObjVI);
    // Neither the lower case nor the other context hides the object. The search by file covers
    // this, since the object and the identity both lack a path.
    EXPECT_TRUE(LinkObjNameInUse(Ident("used.vi", B())));
    EXPECT_FALSE(LinkObjNameInUse(Ident("Free.vi", B())));
    CapturedReports reports;
    // The object has no path, so the search by path cannot find it and the search by name has to.
    // That search respects case, which is why the name is spelled exactly here. The path also
    // draws a warning.
    EXPECT_TRUE(LinkObjNameInUse(Ident("Used.vi", B(), path.get())));
    EXPECT_EQ(reports.last().text, "Why was this called with a path");
    EXPECT_EQ(reports.last().level, kDWarn);
}

TEST_F(LinkGraphTest, AnObjectIsIncompleteUntilItsCreationIsCompleted) {
    auto* obj = new TestLinkObj(Ident("Step.vi", A()), kLinkObjVI);
    // The whole flag word is compared, so the incomplete mark is the sole flag a new object
    // carries. Completion takes it away, and only then may the object be removed alone.
    EXPECT_EQ(obj->GetDynFlags(), kLinkObjIncomplete);
    EXPECT_FALSE(obj->CanBeRemovedAlone());
    // Registered and findable already.
    EXPECT_EQ(LinkObj::FindLinkObj(obj->Identity(), 0), obj);
    EXPECT_EQ(LinkObj::CompleteCreation(obj, nullptr), mgNoErr);
    EXPECT_EQ(obj->GetDynFlags(), 0u);
    EXPECT_TRUE(obj->CanBeRemovedAlone());
    // A null object is answered with an error code and not dereferenced.
    EXPECT_EQ(LinkObj::CompleteCreation(nullptr, nullptr), 2);
}

TEST_F(LinkGraphTest, CompletingTwiceReportsOnceAndChangesNothing) {
    TestLinkObj* obj = Make("Twice.vi", A(), kLinkObjVI);
    // Serves as a witness: if the repeated completion went through its work again and reset the
    // flags, this mark would be lost.
    obj->SetDynFlags(kLinkObjRenameMark);
    CapturedReports reports;
    EXPECT_EQ(obj->CompleteCreationHead(nullptr), mgNoErr);
    ASSERT_EQ(reports.count(), 1u);
    EXPECT_EQ(reports.last().text, "calling complete multiple times for [LinkIdentity \"Twice.vi\" [ alpha]");
    EXPECT_EQ(reports.last().level, kDWarn);
    EXPECT_EQ(reports.last().file, "linker/LinkObj");
    EXPECT_EQ(obj->GetDynFlags(), kLinkObjRenameMark);
}

TEST_F(LinkGraphTest, DestroyingAnIncompleteObjectReportsAndStillFreesIt) {
    auto* obj = new TestLinkObj(Ident("Never.vi", A()), kLinkObjVI);
    // The destructor does not take the object out of its bucket. Without this step the table would
    // keep a pointer to freed memory.
    obj->Unregister();
    CapturedReports reports;
    delete obj;
    ASSERT_EQ(reports.count(), 1u);
    EXPECT_EQ(reports.last().text, "never called complete for [LinkIdentity \"Never.vi\" [ alpha]");
    EXPECT_EQ(reports.last().level, kDWarn);
}

TEST_F(LinkGraphTest, TheDestructorLeavesTheBucketAndRemovalEmptiesIt) {
    LinkObjList& bucket = LinkBucket(Ident("Kept.vi", A()).GetHash())->objects;
    // The object is built in local storage so that its memory outlasts its destructor. The address
    // can then still be looked up in the bucket, and no delete is involved.
    alignas(TestLinkObj) unsigned char storage[sizeof(TestLinkObj)];
    auto* obj = new (storage) TestLinkObj(Ident("Kept.vi", A()), kLinkObjVI);
    obj->Completed();
    obj->~TestLinkObj();
    // The entry stays: only removal unregisters.
    EXPECT_EQ(bucket.Find(obj), 0);
    // The entry points into the local array, so it has to be taken out by hand before that storage
    // goes out of scope. It would also spoil the size check at the end.
    bucket.FindAndDelete(obj);

    TestLinkObj* removed = Make("Kept.vi", A(), kLinkObjVI);
    EXPECT_EQ(removed->RemoveNoRecurse(), mgNoErr);
    // Removal does both parts of the job, unregistering and destroying, so the bucket is empty
    // without help from the test.
    EXPECT_EQ(bucket.Size(), 0);
    EXPECT_EQ(LinkObj::FindLinkObj(Ident("Kept.vi", A()), 0), nullptr);
}

TEST_F(LinkGraphTest, RemovalDetachesReferrersAndRemovesHeldReferences) {
    TestLinkObj* top = Make("Top.vi", A(), kLinkObjVI);
    TestLinkObj* middle = Make("Middle.vi", A(), kLinkObjVI);
    TestLinkObj* bottom = Make("Bottom.vi", A(), kLinkObjVI);
    TestLinkRef* toMiddle = Link(top, middle);
    Link(middle, bottom);
    ASSERT_EQ(bottom->GetRefdBy().Size(), 1);
    EXPECT_EQ(middle->RemoveNoRecurse(), mgNoErr);
    // The referrer's reference waits for a new refee; the held one is gone.
    EXPECT_EQ(toMiddle->GetRefee(), nullptr);
    EXPECT_EQ(top->GetRefs().Size(), 1);
    EXPECT_EQ(bottom->GetRefdBy().Size(), 0);
    // The reference held by the middle object was filed in the bucket of Bottom.vi, so removing
    // its holder has to empty that list too.
    EXPECT_EQ(LinkBucket(bottom->Identity().GetHash())->refs.Size(), 0);
    // The surviving reference of the top object has no refee now, and that counts as a link error
    // until another object takes its place.
    EXPECT_EQ(top->CheckLinkErrs(), 1);
    // A new object of the identity takes the waiting reference.
    TestLinkObj* again = Make("Middle.vi", A(), kLinkObjVI);
    // Make completes the new object, and completion resolves the waiting references of that
    // identity. The referrer has to do nothing for it.
    EXPECT_EQ(toMiddle->GetRefee(), again);
    EXPECT_EQ(top->CheckLinkErrs(), 0);
}

TEST_F(LinkGraphTest, RecursiveRemovalProtectsTheRefeeWhileItsReferenceGoes) {
    TestLinkObj* top = Make("Top.vi", A(), kLinkObjVI);
    TestLinkObj* sub = Make("Sub.vi", A(), kLinkObjVI);
    TestLinkObj* keeper = Make("Keeper.vi", A(), kLinkObjVI);
    Link(top, sub);
    Link(keeper, sub);
    // The removal goes on from the top object to what it refers to. Sub.vi survives because
    // Keeper.vi still refers to it.
    EXPECT_EQ(top->RemoveRecurse(), mgNoErr);
    // The refee is asked to leave, which the close operation decides: the
    // other referrer keeps it, and its protection is released again.
    EXPECT_EQ(sub->Purgeability(), 0);
    EXPECT_EQ(sub->GetRefdBy().Size(), 1);
    // Once nothing holds it, it goes.
    EXPECT_EQ(keeper->RemoveRecurse(), mgNoErr);
    // Sub.vi was never removed directly. It goes together with its last referrer, because the
    // close operation finds nothing left that holds it.
    EXPECT_EQ(LinkObj::FindLinkObj(Ident("Sub.vi", A()), 0), nullptr);
}

TEST_F(LinkGraphTest, ReferencesWaitForTheirRefeeAndAreResolvedWhenItIsCompleted) {
    TestLinkObj* caller = Make("Caller.vi", A(), kLinkObjVI);
    auto* ref = new TestLinkRef(Ident("Later.vi", A()), caller);
    ref->SetFlags(kLinkRefExpectsRefee);
    ASSERT_EQ(LinkRef::CompleteCreation(ref, nullptr, 0), mgNoErr);
    EXPECT_EQ(ref->GetRefee(), nullptr);
    EXPECT_TRUE(ref->PatchStatusBad());
    // The capitals differ from those in the waiting reference, which shows that the match ignores
    // case.
    auto* later = new TestLinkObj(Ident("LATER.vi", A()), kLinkObjVI);
    // Registration alone patches nothing, although the object can be found already. The waiting
    // references follow when the object is completed.
    EXPECT_EQ(ref->GetRefee(), nullptr);
    later->Completed();
    EXPECT_EQ(ref->GetRefee(), later);
    EXPECT_FALSE(ref->PatchStatusBad());
    // The reference took over its refee's identity.
    EXPECT_EQ(ref->Identity().Instance(), later->Identity().Instance());
}

TEST_F(LinkGraphTest, AReferenceNotYetCompletedIsLeftWaiting) {
    TestLinkObj* caller = Make("Caller.vi", A(), kLinkObjVI);
    auto* ref = new TestLinkRef(Ident("Early.vi", A()), caller);
    CapturedReports reports;
    // Make completes the object, and the resolving this starts meets a reference that is itself
    // unfinished. It is reported and skipped.
    TestLinkObj* early = Make("Early.vi", A(), kLinkObjVI);
    EXPECT_EQ(ref->GetRefee(), nullptr);
    EXPECT_TRUE(reports.contains("not resolving ref [LinkIdentity \"Early.vi\" [ alpha]"));
    EXPECT_EQ(reports.last().level, kDPrintf);
    // Now the order is reversed: the object is ready and the reference is completed last, so the
    // reference does the lookup. Whichever side finishes second makes the link.
    ASSERT_EQ(LinkRef::CompleteCreation(ref, nullptr, 0), mgNoErr);
    EXPECT_EQ(ref->GetRefee(), early);
}

TEST_F(LinkGraphTest, AReferenceLoadsItsMissingRefeeWhenAsked) {
    TestLinkObj* caller = Make("Caller.vi", A(), kLinkObjVI);
    auto* ref = new TestLinkRef(Ident("Missing.vi", A()), caller);
    ref->loadResult = fnfErr;
    CapturedReports reports;
    // A refee not found leaves the reference waiting; no load failure.
    EXPECT_EQ(LinkRef::CompleteCreation(ref, nullptr, 1), mgNoErr);
    EXPECT_EQ(ref->loads, 1);
    EXPECT_TRUE(ref->PatchStatusBad());
    EXPECT_FALSE(reports.contains("returned error"));
    EXPECT_EQ(LinkRef::CompleteCreation(nullptr, nullptr, 0), 2);
}

TEST_F(LinkGraphTest, ADeletedReferenceLeavesEveryList) {
    TestLinkObj* caller = Make("Caller.vi", A(), kLinkObjVI);
    TestLinkObj* sub = Make("Sub.vi", A(), kLinkObjVI);
    TestLinkRef* ref = Link(caller, sub);
    // Deleting a reference unlinks it from its referrer, its refee and its bucket. An object
    // behaves differently, as its destructor leaves the bucket entry in place.
    delete ref;
    EXPECT_EQ(caller->GetRefs().Size(), 0);
    EXPECT_EQ(sub->GetRefdBy().Size(), 0);
    EXPECT_EQ(LinkBucket(sub->Identity().GetHash())->refs.Size(), 0);
}

TEST_F(LinkGraphTest, AReferenceWithoutAContextIsReported) {
    TestLinkObj* caller = Make("Caller.vi", A(), kLinkObjVI);
    CapturedReports reports;
    auto* ref = new TestLinkRef(Ident("Nowhere.vi", nullptr), caller);
    // Read before the completion below, so the report comes from the constructor. It does not stop
    // the reference from being created and completed.
    EXPECT_EQ(reports.last().text, "creating LinkRef([LinkIdentity \"Nowhere.vi\" [ NULL Context]) with no context");
    EXPECT_EQ(reports.last().file, "linker/LinkRef");
    LinkRef::CompleteCreation(ref, nullptr, 0);
}

TEST_F(LinkGraphTest, LinkErrorsAreMissingOrBadReferences) {
    TestLinkObj* caller = Make("Caller.vi", A(), kLinkObjVI);
    TestLinkObj* sub = Make("Sub.vi", A(), kLinkObjVI);
    EXPECT_EQ(caller->CheckLinkErrs(), 0);
    TestLinkRef* good = Link(caller, sub);
    EXPECT_EQ(caller->CheckLinkErrs(), 0);
    EXPECT_FALSE(caller->HasDynFlags(kLinkObjHasLinkErrors));
    // The refee is still there, so the flag alone makes the reference count as an error.
    good->SetFlags(kLinkRefBad);
    EXPECT_EQ(caller->CheckLinkErrs(), 1);
    EXPECT_TRUE(caller->HasDynFlags(kLinkObjHasLinkErrors));
    // Cleared so that the next count of 1 can come from the waiting reference alone.
    good->ClearFlags(kLinkRefBad);
    auto* waiting = new TestLinkRef(Ident("Gone.vi", A()), caller);
    LinkRef::CompleteCreation(waiting, nullptr, 0);
    EXPECT_EQ(caller->CheckLinkErrs(), 1);
    // A reference asks its refee.
    EXPECT_EQ(good->CheckLinkErrs(nullptr), 0);
    // The argument is asked in place of the refee. With null the question goes to Sub.vi, which
    // has no errors, while Caller.vi holds a waiting reference and answers 1. The reference then
    // marks itself as bad.
    EXPECT_EQ(good->CheckLinkErrs(caller), 1);
    EXPECT_TRUE(good->Flags() & kLinkRefBad);
    CapturedReports reports;
    // With neither a refee nor an argument there is nobody to ask, which counts as an error and is
    // reported.
    EXPECT_EQ(waiting->CheckLinkErrs(nullptr), 1);
    EXPECT_EQ(reports.last().text, "Linkref has a null refee.");
}

TEST_F(LinkGraphTest, TellRefersIChangedTellsEveryReferrerAndAnswersTheFirstError) {
    TestLinkObj* sub = Make("Sub.vi", A(), kLinkObjVI);
    TestLinkRef* first = Link(Make("One.vi", A(), kLinkObjVI), sub);
    TestLinkRef* second = Link(Make("Two.vi", A(), kLinkObjVI), sub);
    TestLinkRef* third = Link(Make("Three.vi", A(), kLinkObjVI), sub);
    second->changeResult = 42;
    third->changeResult = 7;
    // The code 42 of the second referrer is kept and the later 7 does not replace it. The error
    // does not end the round either: the third referrer is still told once.
    EXPECT_EQ(sub->TellRefersIChanged(), 42);
    EXPECT_EQ(first->changes, 1);
    EXPECT_EQ(second->changes, 1);
    EXPECT_EQ(third->changes, 1);
}

TEST_F(LinkGraphTest, TheDebugFormNamesTypeNameAndContext) {
    TestLinkObj* obj = Make("Form.vi", A(), kLinkObjVI, nullptr);
    CapturedReports reports;
    DebugStream("test", 1, "", kDWarn) << static_cast<LinkObj const*>(obj);
    DebugStream("test", 2, "", kDWarn) << static_cast<LinkObj const*>(nullptr);
    std::vector<CapturedReport> const all = reports.all();
    ASSERT_EQ(all.size(), 2u);
    // The text after the opening parenthesis is not compared, only the start of the line and, on
    // the next line, its end.
    EXPECT_EQ(all[0].text.rfind("[ BSVI \"Form.vi [ZBContext \"alpha\" (", 0), 0u) << all[0].text;
    EXPECT_EQ(all[0].text.substr(all[0].text.size() - 4), ")]\"]");
    EXPECT_EQ(all[1].text, "NULL");
}

TEST_F(LinkGraphTest, TheCloseOrderPutsPrivateToolContextsFirst) {
    struct Row {
        char const* context;
        uint32_t flags;
        uint8_t priority;
    };
    // The names count only in private contexts. The last row repeats the first name without the
    // flag and gets 167, the value of an object without a context, while a private context with
    // none of the special names gets 135.
    Row const rows[] = {
        {"QL.ZB.SxZbProvider", ZBContext::kConceptionPrivate, 39},
        {"QL.ZB.ZIdevCodeGen", ZBContext::kConceptionPrivate, 71},
        {"QL.ZB.ZIdev", ZBContext::kConceptionPrivate, 71},
        {"QL.ZB.Other", ZBContext::kConceptionPrivate, 135},
        {"QL.ZB.SxZbProvider", 0, 167},
    };
    TestLinkObj* none = Make("NoContext.vi", nullptr, kLinkObjVI);
    EXPECT_EQ(none->QueuePriority(), 167);
    for (Row const& row : rows) {
        TestContext context(row.context, row.flags);
        auto* obj = (new TestLinkObj(Ident("Order.vi", context), kLinkObjVI))->Completed();
        EXPECT_EQ(obj->QueuePriority(), row.priority) << row.context;
        // A lower number goes first: 39 comes before 167. The comparison is strict, so two objects
        // of 167 answer false both ways, as an ordering needs.
        EXPECT_EQ(obj->CloseOpCompare(*none), row.priority < 167);
        EXPECT_FALSE(none->CloseOpCompare(*obj));
        // The context ends with this pass of the loop, so the object made in it is removed first.
        obj->RemoveNoRecurse();
    }
}

TEST_F(LinkGraphTest, TheBaseOperationsOfTheTable) {
    OwnedPath path = Owned(fAbsPath, {"c", "Base.vi"});
    TestLinkObj* obj = Make("Base.vi", A(), kLinkObjVI, path.get());
    EXPECT_EQ(FromPStr(obj->Name()), "Base.vi");
    EXPECT_TRUE(FPathEqual(obj->GetPath(), path.get()));
    EXPECT_EQ(obj->GetRealLinkObj(), obj);
    EXPECT_EQ(obj->GetRealLinkObjForErrReport(), obj);
    EXPECT_EQ(obj->GetContainingLibrary(), nullptr);
    EXPECT_EQ(obj->LeakProofAdd(), mgNoErr);
    EXPECT_EQ(obj->LeakProofRemove(), mgNoErr);
    EXPECT_FALSE(obj->ShouldDodgeRemoval());
    EXPECT_FALSE(obj->HasWarningsCore());
    EXPECT_FALSE(obj->ShouldThisReferAddSubObjsToNeedToRedoSet(nullptr));
    EXPECT_EQ(obj->ProjectLinkAdded(nullptr, nullptr), mgNoErr);
    EXPECT_EQ(obj->FinishPartialLoad(nullptr), mgNoErr);
    EXPECT_EQ(obj->TryFixRecursion(), 0);
    // Starts as true so that the later check proves the call wrote to it. Starting from false, an
    // untouched flag would pass too.
    bool flag = true;
    std::set<LinkObj*> bad;
    EXPECT_FALSE(obj->SetSelfErrorsCORE(&bad, &flag));
    EXPECT_FALSE(flag);
    EXPECT_FALSE(obj->IsBad(nullptr));
}

class LinkDynFlagTest : public LinkGraphTest {
protected:
    void TearDown() override {
        // The allocated flags are static state of LinkObj. One left behind would shift the bits
        // that later tests expect, so they are freed here even when a test stops early.
        for (uint64_t flag : m_flags)
            LinkObj::FreeDynFlag(flag);
        LinkGraphTest::TearDown();
    }
    uint64_t Alloc(int32_t kind) {
        uint64_t const flag = LinkObj::AllocDynFlag(kind);
        m_flags.push_back(flag);
        return flag;
    }
    std::vector<uint64_t> m_flags;
};

TEST_F(LinkDynFlagTest, FortyThreeBitsFromBit21LowestFirstThenTheFatalReport) {
    ASSERT_EQ(LinkObj::UsedDynFlags(), 0u);
    for (int i = 0; i < 43; ++i) {
        // Kind 0 is counted as transient, kind 1 as persistent and kind 2 as neither, so the loop
        // checks both masks against all three kinds.
        int32_t const kind = i % 3;
        uint64_t const flag = Alloc(kind);
        // The lowest free bit is handed out each time: bit 21 for i = 0 up to bit 63 for i = 42.
        // That uses up the word, since 64 - 21 = 43.
        ASSERT_EQ(flag, uint64_t{1} << (21 + i));
        EXPECT_EQ((LinkObj::PersistentDynFlags() & flag) != 0, kind == 1);
        EXPECT_EQ((LinkObj::TransientDynFlags() & flag) != 0, kind == 0);
    }
    EXPECT_EQ(m_flags.back(), uint64_t{1} << 63);
    EXPECT_EQ(LinkObj::UsedDynFlags(), ~uint64_t{0} << 21);

    LinkObj::FreeDynFlag(m_flags.back());
    // The flag was freed by hand, so its record is dropped as well. Alloc records it again when
    // the same bit comes back.
    m_flags.pop_back();
    EXPECT_EQ(Alloc(0), uint64_t{1} << 63);
    // Bit 30 came from i = 9 and was transient, as 9 % 3 is 0. Taken again with kind 1 it must
    // become persistent, so freeing has to forget the old kind.
    LinkObj::FreeDynFlag(uint64_t{1} << 30);
    // Allocated directly and not through Alloc, because the list already holds bit 30 from the
    // loop and would otherwise free it twice.
    EXPECT_EQ(LinkObj::AllocDynFlag(1), uint64_t{1} << 30);
    EXPECT_TRUE(LinkObj::PersistentDynFlags() & (uint64_t{1} << 30));

    CapturedReports reports;
    // All bits are taken, so the answer is 0, which is no flag. The call returns because the fatal
    // report is captured here; the death test below lets it end the program.
    EXPECT_EQ(LinkObj::AllocDynFlag(0), 0u);
    EXPECT_EQ(reports.last().text, "used too many dynamic flags");
    EXPECT_EQ(reports.last().level, kDAbort);
    EXPECT_EQ(LinkObj::UsedDynFlags(), ~uint64_t{0} << 21);
}

TEST_F(LinkDynFlagTest, FreeingAFlagClearsItInEveryObject) {
    TestLinkObj* one = Make("One.vi", A(), kLinkObjVI);
    TestLinkObj* two = Make("Two.vi", B(), kLinkObjVI);
    uint64_t const flag = Alloc(0);
    uint64_t const kept = Alloc(1);
    one->SetDynFlags(flag | kept);
    two->SetDynFlags(flag);
    // Freeing has to clear the bit in the objects too, or the next owner of the bit would find it
    // already set in some of them.
    LinkObj::FreeDynFlag(flag);
    EXPECT_EQ(one->GetDynFlags(), kept);
    EXPECT_EQ(two->GetDynFlags(), 0u);
    EXPECT_EQ(LinkObj::UsedDynFlags(), kept);
    EXPECT_EQ(LinkObj::TransientDynFlags(), 0u);
    // The first flag is freed already, so the list is cut down to the one that teardown still has
    // to release.
    m_flags = {kept};
}

TEST_F(LinkDynFlagTest, StartingACloseOperationClearsBits1To17) {
    TestLinkObj* obj = Make("Marked.vi", A(), kLinkObjVI);
    uint64_t const flag = Alloc(1);
    // 0x7FFFF sets bits 0 to 18. The start clears bits 1 to 17, which leaves bits 0 and 18, that
    // is 0x40001. The frozen mark and the allocated flag lie outside that range and stay.
    obj->SetDynFlags(0x7FFFF | kLinkObjFrozen | flag);
    ASSERT_FALSE(LinkObj::CloseOpInProgress());
    ASSERT_EQ(LinkObj::StartCloseOp(1, 0, 0), mgNoErr);
    EXPECT_EQ(obj->GetDynFlags(), 0x40001 | kLinkObjFrozen | flag);
    // Bit 1 lies in the cleared range. Set again after the start, it shows below that a second
    // start does not repeat the clearing.
    obj->SetDynFlags(0x2);
    {
        // A second start only reports.
        CapturedReports reports;
        EXPECT_EQ(LinkObj::StartCloseOp(1, 0, 0), mgNoErr);
        EXPECT_EQ(reports.count(kDWarn), 1u);
    }
    EXPECT_TRUE(obj->HasDynFlags(0x2));
    LinkObj::FinishCloseOp(0);
    EXPECT_FALSE(LinkObj::CloseOpInProgress());
}

class LinkDynFlagDeathTest : public LinkDynFlagTest {
protected:
    // The child ends through abort: a fresh process, or under user-mode
    // emulation, which cannot run the program again, a fork.
    void SetUp() override {
        GTEST_FLAG_SET(death_test_style, std::getenv("ZB_EMULATED") ? "fast" : "threadsafe");
        LinkDynFlagTest::SetUp();
    }
};

TEST_F(LinkDynFlagDeathTest, TheFortyFourthFlagEndsTheProgram) {
    // The loop asks for one flag more than the 43 there are. It runs in the child process, so the
    // flags it takes do not appear in this one and need no freeing.
    EXPECT_DEATH(
        {
            for (int i = 0; i < 44; ++i)
                LinkObj::AllocDynFlag(0);
        },
        "used too many dynamic flags");
}

TEST(LinkerInit, MakesTheTableAndReadsTheSettings) {
    HookSlotsRestored const hooks;
    ASSERT_EQ(EnsureStartUpThread(), mgNoErr);
    // The table must not exist yet, or the checks below could not show that InitLinker makes it.
    // Tests run before this one must have taken theirs down.
    ASSERT_EQ(gBuckets, nullptr);
    {
        TestConfig config;
        // Both settings get the opposite of their default, so a value that was never read from the
        // configuration would fail the checks.
        config.SetBoolean("ReportMovingVIs", false);
        config.SetBoolean("RelaxQualifiedNameMatching", true);
        ASSERT_EQ(InitLinker(), mgNoErr);
        EXPECT_FALSE(gReportMovingVIs);
        EXPECT_TRUE(gRelaxQualifiedNameMatching);
        EXPECT_NE(gBuckets, nullptr);
        // Closed inside the block, while the configuration is still in place, so that the second
        // start builds a new table and reads the settings afresh without the keys.
        UnInitLinker();
        EXPECT_EQ(gBuckets, nullptr);
    }
    // Without the keys: the defaults.
    ASSERT_EQ(InitLinker(), mgNoErr);
    EXPECT_TRUE(gReportMovingVIs);
    EXPECT_FALSE(gRelaxQualifiedNameMatching);
    UnInitLinker();
    // Before InitLinker there is nothing to clear.
    LinkObj::ClearDynFlagsInAll(~uint64_t{0});
}

TEST(LinkerExports, AreTheStubsOfThisTarget) {
    int32_t type = 0;
    EXPECT_EQ(ZBGetFileType(12, &type), mgNotSupported);
    // The output is written even though the call answers that it is not supported. The next call
    // passes null for it, which has to be accepted.
    EXPECT_EQ(type, 1);
    EXPECT_EQ(ZBGetFileType(0, nullptr), mgNotSupported);
    EXPECT_EQ(EIOGetViScopedUniqueID(), 0);
}

}  // namespace ZB_FILE_LOCAL
