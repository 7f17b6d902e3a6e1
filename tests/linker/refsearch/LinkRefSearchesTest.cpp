// The per-class searches of a reference list: the class's own code when no
// code is given, the given code otherwise.
#include <gtest/gtest.h>

#include "linker/LinkGraphFixture.h"
#include "linker/refsearch/LinkRefSearches.h"

namespace ZB_FILE_LOCAL {

using LinkRefSearchesTest = LinkGraphTest;

TEST_F(LinkRefSearchesTest, EachSearchHasItsDefaultCode) {
    struct Case {
        LinkRefSearch search;
        uint32_t code;
    } const cases[] = {
        {LinkRefSearch::kDSToDS, FourCharCode("DSDS")},
        {LinkRefSearch::kDSToExtFunc, FourCharCode("DSEF")},
        {LinkRefSearch::kDSToCIN, FourCharCode("DSCN")},
        {LinkRefSearch::kDSToScript, FourCharCode("DSSC")},
        {LinkRefSearch::kDSToCallByRef, FourCharCode("DSCB")},
        {LinkRefSearch::kDSToStaticVI, FourCharCode("DSSV")},
        {LinkRefSearch::kVIToVIBase, FourCharCode("BSVI")},
        {LinkRefSearch::kStaticVI, FourCharCode("BSVR")},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.search));
        EXPECT_EQ(LinkRefSearchDefaultType(c.search), c.code);
    }
}

TEST_F(LinkRefSearchesTest, TheDefaultCodeOrTheGivenOneSelects) {
    TestLinkObj* ds = Make("Caller.vi", A(), kLinkObjDataSpace);
    LinkIdentity const id = Ident("Sub.vi", A());
    auto* ext = new TypedTestLinkRef(id, ds, FourCharCode("DSEF"));
    ASSERT_EQ(LinkRef::CompleteCreation(ext, nullptr, 0), mgNoErr);
    auto* dsds = new TypedTestLinkRef(id, ds, FourCharCode("DSDS"));
    ASSERT_EQ(LinkRef::CompleteCreation(dsds, nullptr, 0), mgNoErr);
    LinkRefList const& refs = ds->GetRefs();

    EXPECT_EQ(FindLinkRefInListOf(LinkRefSearch::kDSToDS, refs, id, 0, 1), dsds);
    EXPECT_EQ(FindLinkRefInListOf(LinkRefSearch::kDSToExtFunc, refs, id, 0, 0), ext);
    EXPECT_EQ(FindLinkRefInListOf(LinkRefSearch::kDSToCIN, refs, id, 0, 1), nullptr);
    // A given code replaces the default; 'BASE' by inheritance takes the first.
    EXPECT_EQ(FindLinkRefInListOf(LinkRefSearch::kDSToCIN, refs, id, FourCharCode("DSDS"), 1), dsds);
    EXPECT_EQ(FindLinkRefInListOf(LinkRefSearch::kDSToCIN, refs, id, kLinkObjBase, 0), ext);
    EXPECT_EQ(FindLinkRefInListOf(LinkRefSearch::kDSToCIN, refs, id, kLinkObjBase, 1), nullptr);
    EXPECT_EQ(FindLinkRefInListOf(LinkRefSearch::kDSToDS, refs, Ident("Other.vi", A()), 0, 1), nullptr);
}

}  // namespace ZB_FILE_LOCAL
