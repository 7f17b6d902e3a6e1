// A data-space reference that keeps its refee: the data space is patched
// first, and the refee is kept only when that succeeded.

#include <gtest/gtest.h>

#include <vector>

#include "linker/LinkGraphFixture.h"
#include "linker/linkclass/DSLinkObj.h"
#include "linker/linkclass/DataSpaceLinkRef.h"

namespace ZB_FILE_LOCAL {

// Records each patch and unpatch; the patch of one offset can fail.
class RecordingRef : public DataSpaceRefeeLinkRef {
public:
    // CompleteCreation and PatchCore call the overrides below, so a test can read from these
    // vectors which offsets were reached and in what order.
    RecordingRef(LinkIdentity const& refee, DSLinkObj* refer, GenericList<int32_t> const& offsets)
        : DataSpaceRefeeLinkRef(refee, refer, offsets) {}

    uint32_t GetType() const override { return FourCharCode("DSTR"); }
    LinkRefSaveInfo* CreateSaveInfo(MgErr*, uint32_t) const override { return nullptr; }
    MgErr LoadRefeeInternal(LoadState*) override { return mgNoErr; }
    // The offset is recorded before the result is chosen, so a failing offset appears in patched
    // as well.
    MgErr PatchOffset(LinkObj*, int32_t offset) override {
        patched.push_back(offset);
        return offset == failingOffset ? MgErr{mgArgErr} : MgErr{mgNoErr};
    }
    MgErr UnPatchOffset(int32_t offset) override {
        unpatched.push_back(offset);
        return mgNoErr;
    }

    std::vector<int32_t> patched;
    std::vector<int32_t> unpatched;
    // -1 equals neither 8 nor 16, so both patches succeed until a test sets one of those offsets
    // here.
    int32_t failingOffset = -1;
};

class DataSpaceRefeeLinkRefTest : public LinkGraphTest {
protected:
    void SetUp() override {
        LinkGraphTest::SetUp();
        MgErr err = mgNoErr;
        refer = NewDSLinkObj(&err, nullptr, Ident("Caller.vi", A()));
        ASSERT_NE(refer, nullptr);
        refee = Make("Callee.vi", A(), kLinkObjVI);
        // Both offsets go in at the end, which gives the order 8, 16 that the expected vectors
        // rely on.
        offsets.Insert(8, GenericList<int32_t>::kEnd);
        offsets.Insert(16, GenericList<int32_t>::kEnd);
    }

    DSLinkObj* refer = nullptr;
    TestLinkObj* refee = nullptr;
    GenericList<int32_t> offsets;
};

TEST_F(DataSpaceRefeeLinkRefTest, APatchWritesEveryOffsetAndKeepsTheRefee) {
    auto* ref = new RecordingRef(refee->Identity(), refer, offsets);
    // The identity is that of an object already in the graph, so completing the reference finds
    // the refee and patches without a call to PatchCore.
    ASSERT_EQ(LinkRef::CompleteCreation(ref, nullptr, 0), mgNoErr);
    EXPECT_EQ(ref->GetRefee(), refee);
    EXPECT_EQ(ref->patched, (std::vector<int32_t>{8, 16}));
    // A null refee undoes the patch: both offsets are unpatched, in the order they were patched,
    // and the refee is let go.
    EXPECT_EQ(ref->PatchCore(nullptr), mgNoErr);
    EXPECT_EQ(ref->GetRefee(), nullptr);
    EXPECT_EQ(ref->unpatched, (std::vector<int32_t>{8, 16}));
    // The defaults of the data-space kinds.
    EXPECT_EQ(ref->RefeeChanged(), mgNoErr);
    EXPECT_FALSE(ref->DoesBadRefeeCauseBadRefer());
}

TEST_F(DataSpaceRefeeLinkRefTest, AFailedPatchKeepsNoRefee) {
    // No object made here has this identity, so completion succeeds with no refee and the patch
    // can be tried by hand afterwards.
    auto* ref = new RecordingRef(Ident("Other.vi", A()), refer, offsets);
    ASSERT_EQ(LinkRef::CompleteCreation(ref, nullptr, 0), mgNoErr);
    ref->failingOffset = 16;
    // Offset 8 succeeds and offset 16 fails; the error of that one offset becomes the result of
    // the whole patch.
    EXPECT_EQ(ref->PatchCore(refee), mgArgErr);
    EXPECT_EQ(ref->GetRefee(), nullptr);
    // The other side of the link is checked too: the object must not list a referrer that did not
    // keep it.
    EXPECT_EQ(refee->GetRefdBy().Size(), 0);
}

}  // namespace ZB_FILE_LOCAL
