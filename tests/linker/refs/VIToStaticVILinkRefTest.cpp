// Static VI references ('BSVR'): typed and untyped binding, lenient
// references, and a lenient reference's locate that leaves the VI search
// path to the references loaded after it.

#include <gtest/gtest.h>

#include "linker/linkclass/VILinkObj.h"
#include "linker/locate/LocateFixture.h"
#include "linker/locate/VIByPath.h"
#include "linker/refs/VICallerCallee.h"
#include "linker/refs/VIRefFixture.h"
#include "typedesc/refnum/TDZBObjRefnum.h"

namespace ZB_FILE_LOCAL {

using VIToStaticVILinkRefTest = VIRefTest;

// Finds or adds the static reference from caller to callee under the callee's current identity.
// The callee has to be loaded beforehand, because the tests expect the reference to be bound as
// soon as this returns. An error is only an EXPECT failure here, so the test goes on with whatever
// pointer came back.
VIToStaticVILinkRef* StaticRef(VirtualInstrument* caller, VirtualInstrument* callee, uint32_t flags,
                               TDR const& descriptor) {
    MgErr err = mgNoErr;
    VIToStaticVILinkRef* ref =
        FindOrAddVIToStaticVILinkRef(&err, callee->Identity(), caller->GetLinkObj(), descriptor, flags);
    EXPECT_EQ(err, mgNoErr);
    return ref;
}

// Lenient alone does not switch the pane check off. In the four rows only the third, with
// kStaticVIRefLenient on the reference and kVINoVIRefs on the caller, gives no mark and no bad
// status; either flag without the other leaves the reference strict.
TEST_F(VIToStaticVILinkRefTest, TypedReferencesCheckThePaneUnlessLenientForACallerWithoutVIReferences) {
    struct Case {
        uint32_t flags;
        uint32_t callerFlags;
        int marks;
        bool badStatusWithoutRefee;
        bool badRefeeMakesBad;
    } const cases[] = {
        {kStaticVIRefTyped, 0, 1, true, true},
        {kStaticVIRefTyped | kStaticVIRefLenient, 0, 1, true, true},
        {kStaticVIRefTyped | kStaticVIRefLenient, kVINoVIRefs, 0, false, false},
        {kStaticVIRefTyped, kVINoVIRefs, 1, true, true},
    };
    int n = 0;
    for (Case const& c : cases) {
        SCOPED_TRACE(n);
        // Each row gets its own pair of VIs, so marks from one row cannot add to the next. The
        // counter moves on only in the second name, which keeps the pair on one number.
        VirtualInstrument* caller = Loaded("Caller" + std::to_string(n) + ".vi", A());
        VirtualInstrument* sub = Loaded("Sub" + std::to_string(n++) + ".vi", A());
        // The pane is a double while the reference is saved with an Int32, so every row starts
        // from a mismatch. Pane and caller flags must both be set before StaticRef, since binding
        // is what compares them.
        sub->SetConPaneTD(DoubleTD());
        caller->SetVIFlags(c.callerFlags);
        VIToStaticVILinkRef* ref = StaticRef(caller, sub, c.flags, Int32TD());
        ASSERT_EQ(ref->GetRefee(), sub->GetLinkObj());
        EXPECT_EQ(Marks(caller), c.marks);
        // Static references stay out of the caller lists.
        EXPECT_EQ(caller->Callees().Size(), 0);
        EXPECT_EQ(sub->Callers().Size(), 0);
        EXPECT_EQ(ref->DoesBadRefeeCauseBadRefer(), c.badRefeeMakesBad);
        // The reference takes over the callee's pane in the lenient row as well, although no mark
        // was made there.
        EXPECT_EQ(ref->GetDescriptor(), sub->GetConPaneTD());
        ASSERT_EQ(ref->Patch(nullptr), mgNoErr);
        // After Patch(nullptr) there is no refee left. The flag says that one is expected, and
        // only the strict rows then count its absence as bad.
        ref->SetFlags(kLinkRefExpectsRefee);
        EXPECT_EQ(ref->PatchStatusBad(), c.badStatusWithoutRefee);
    }
}

// Without kStaticVIRefTyped the connector pane plays no part. The reference compares its
// descriptor with a refnum type derived from the callee: the matching refnum gives 0 marks, an
// Int32 gives 1.
TEST_F(VIToStaticVILinkRefTest, AnUntypedReferenceComparesTheRefnumTypeOfTheCalleesClass) {
    VirtualInstrument* caller = Loaded("Caller.vi", A());
    VirtualInstrument* sub = Loaded("Sub.vi", A());
    TDR const viRefnum = TDR(TDRZBObjRefnum(2));
    VIToStaticVILinkRef* ref = StaticRef(caller, sub, 0, viRefnum);
    ASSERT_EQ(ref->GetRefee(), sub->GetLinkObj());
    EXPECT_EQ(Marks(caller), 0);
    EXPECT_EQ(ref->GetRefeeDescriptor(), viRefnum);
    EXPECT_FALSE(ref->DoesBadRefeeCauseBadRefer());
    // Saved with another type, the reference marks its caller.
    VirtualInstrument* other = Loaded("Other.vi", A());
    StaticRef(other, sub, 0, Int32TD());
    EXPECT_EQ(Marks(other), 1);
}

// The busy callee reaches the caller as kVIBadSubVI. Unlike the pane check, this one is dropped by
// the lenient flag alone: the test never sets kVINoVIRefs on the caller.
TEST_F(VIToStaticVILinkRefTest, ABusyCalleeMakesATypedStrictCallerBadBelow) {
    for (uint32_t flags : {kStaticVIRefTyped, kStaticVIRefTyped | kStaticVIRefLenient}) {
        VirtualInstrument* caller = Loaded("Caller" + std::to_string(flags) + ".vi", A());
        VirtualInstrument* sub = Loaded("Sub" + std::to_string(flags) + ".vi", A());
        // The state is set before the reference exists, so that binding already meets a busy
        // callee.
        sub->SetExecState(0x2);
        StaticRef(caller, sub, flags, TDR());
        EXPECT_EQ((caller->GetVIFlags() & kVIBadSubVI) != 0, !(flags & kStaticVIRefLenient));
    }
}

// A repeated request returns the same reference whatever its flags, and merges them. Lenient
// survives only if the new request has it too, while the other bits accumulate.
TEST_F(VIToStaticVILinkRefTest, FindingAnExistingReferenceKeepsLenientOnlyWhenAskedAgain) {
    VirtualInstrument* caller = Loaded("Caller.vi", A());
    VirtualInstrument* sub = Loaded("Sub.vi", A());
    VIToStaticVILinkRef* ref = StaticRef(caller, sub, kStaticVIRefLenient, TDR());
    EXPECT_EQ(StaticRef(caller, sub, kStaticVIRefLenient | 0x1, TDR()), ref);
    EXPECT_EQ(ref->StaticFlags(), kStaticVIRefLenient | 0x1);
    // Before this call the flags are lenient and 0x1. Asking with typed alone drops lenient, adds
    // typed and keeps 0x1, though 0x1 was not asked for again.
    EXPECT_EQ(StaticRef(caller, sub, kStaticVIRefTyped, TDR()), ref);
    EXPECT_EQ(ref->StaticFlags(), kStaticVIRefTyped | 0x1);
}

// A VI loader that looks for the file with the engine's locator and makes
// the VI it finds; it keeps the flags of the load state it saw.
struct SearchingLoader {
    // Load is a plain static function stored in a hook, so its records live in function statics.
    // They outlast a single test, which is why SetUp empties them.
    static std::vector<std::pair<std::string, bool>>& Asked() {
        static std::vector<std::pair<std::string, bool>> asked;  // name, search path skipped
        return asked;
    }
    static std::vector<VirtualInstrument*>& Made() {
        static std::vector<VirtualInstrument*> made;
        return made;
    }
    // Notes the request first, so a failed search is recorded too, then locates the file and makes
    // the VI. When the locator fails, neither the out pointer nor Made is touched.
    static MgErr Load(LinkIdentity const& id, uint32_t, LoadState* ls, VirtualInstrument** vi) {
        unsigned char const* name = id.GetSimpleName();
        // The simple name is length-prefixed: for Sub.vi the first byte is 6 and the text starts
        // at the second.
        Asked().emplace_back(std::string(reinterpret_cast<char const*>(name + 1), name[0]),
                             ls && (ls->Flags() & kLoadNoSearch));
        FileLocator locator(id, kVIFileType, ls, 0);
        if (MgErr const err = locator.LocateFile())
            return err;
        // The VI gets the identity the locator ended with, not the one asked for. A file found on
        // the search path therefore shows its real location.
        VirtualInstrument* found = NewVIOfType(VirtualInstrument::kStandardVI, locator.Identity());
        MgErr err = mgNoErr;
        NewVILinkObj(&err, ls, found, kVIFileKind, found->Identity());
        Made().push_back(found);
        *vi = found;
        return err;
    }
};

class LenientStaticRefTest : public LocateTest {
protected:
    // The lists are emptied before the hook is set, so the loader starts each test with no old
    // entries.
    void SetUp() override {
        LocateTest::SetUp();
        RegisterLinkerRefTypes();
        SearchingLoader::Asked().clear();
        SearchingLoader::Made().clear();
        GetVILifeHooks().findOrLoadVIByPath.store(SearchingLoader::Load);
    }
    // The hook goes first, so that nothing in the removals or the base teardown can call the
    // loader. Each identity is looked up anew, because an earlier recursive removal may already
    // have taken its object.
    void TearDown() override {
        GetVILifeHooks().findOrLoadVIByPath.store(nullptr);
        // What the test's removals left behind.
        for (LinkIdentity const& id : m_made)
            if (VILinkObj* obj = FindVILinkObj(id))
                obj->RemoveRecurse();
        LocateTest::TearDown();
    }
    void NoteMade() {
        for (VirtualInstrument* vi : SearchingLoader::Made())
            m_made.push_back(vi->Identity());
    }

    // Identities rather than pointers, as the objects may be gone by the time TearDown runs.
    std::vector<LinkIdentity> m_made;
};

// Both records name files in /c/home, but only /c/lib/Sub.vi exists. Sub.vi can thus be found only
// through the search path, and Gone.vi not at all.
TEST_F(LenientStaticRefTest, ASubVIOnlyOnTheSearchPathIsFoundAfterALenientStaticReference) {
    Put("/c/lib/Sub.vi");
    SearchPath({"/c/lib"});
    LinkIdentity const topId = Id("Top.vi", "/c/home/Top.vi");
    VirtualInstrument* top = NewVIOfType(VirtualInstrument::kStandardVI, topId);
    MgErr err = mgNoErr;
    ASSERT_NE(NewVILinkObj(&err, nullptr, top, kVIFileKind, topId), nullptr);
    LinkObj* holder = top->GetLinkObj();
    m_made.push_back(topId);

    StaticLinkSaveInfo lenient(kLinkRefStaticVI);
    SetNames(lenient, {"Gone.vi"});
    lenient.m_path = AbsPath({"c", "home", "Gone.vi"});
    lenient.m_staticWord = int32_t(kStaticVIRefLenient);
    TypedLinkSaveInfo sub(FourCharCode("VIVI"));
    SetNames(sub, {"Sub.vi"});
    sub.m_path = AbsPath({"c", "home", "Sub.vi"});
    // The lenient record comes first in the stream, so its reference is first in the holder and
    // has its locate behind it when the subVI loads.
    RecordBytes const bytes = Stream({&lenient, &sub});

    TempLoadState temp(topId, 0);
    LoadState* ls = temp.get();
    EXPECT_EQ(ReadSavedRefs(bytes, holder, kCurrentRefVersion, ls), (std::vector<MgErr>{mgNoErr, mgNoErr}));
    ASSERT_EQ(holder->GetRefs().Size(), 2);
    auto* const staticRef = dynamic_cast<VIToStaticVILinkRef*>(holder->GetRefs()[0]);
    ASSERT_NE(staticRef, nullptr);
    // The lenient locate itself skips the search path and gives the flag back.
    EXPECT_EQ(staticRef->LoadRefeeInternal(ls), kLocateNeedsPromptErr);
    EXPECT_FALSE(ls->Flags() & kLoadNoSearch);

    // The lenient reference loads first, then the subVI.
    SearchingLoader::Asked().clear();
    // LoadRefee turns the missing lenient refee into success, where LoadRefeeInternal returned
    // kLocateNeedsPromptErr.
    EXPECT_EQ(staticRef->LoadRefee(ls), mgNoErr);
    EXPECT_EQ(holder->LoadRefees(ls), mgNoErr);
    // Gone.vi is asked once with the search path skipped, then Sub.vi with it in use. A flag left
    // behind by the first would show as true in the second pair.
    EXPECT_EQ(SearchingLoader::Asked(),
              (std::vector<std::pair<std::string, bool>>{{"Gone.vi", true}, {"Sub.vi", false}}));
    // Comes before the assertions, so TearDown still removes the loaded VI if one of them ends the
    // test.
    NoteMade();
    ASSERT_EQ(SearchingLoader::Made().size(), 1u);
    EXPECT_EQ(PathText(SearchingLoader::Made()[0]->Identity().GetPath()), "/c/lib/Sub.vi");
    auto* const subRef = dynamic_cast<VIToVILinkRef*>(holder->GetRefs()[1]);
    ASSERT_NE(subRef, nullptr);
    EXPECT_EQ(subRef->GetRefee(), SearchingLoader::Made()[0]->GetLinkObj());
}

}  // namespace ZB_FILE_LOCAL
