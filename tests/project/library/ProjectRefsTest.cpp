// Project references on a target without a project side: no jar, no
// reference ever made, fixed answers; the record classes answer what they
// refer to.

#include <gtest/gtest.h>

#include <memory>

#include "project/library/ProjectRefs.h"

namespace ZB_FILE_LOCAL {

// No reference value gets special treatment: zero, small, patterned and all-ones values must give
// the same answers, both before and after a failed resolve.
TEST(ProjectRefsTest, TheCallsAnswerTheirFixedResults) {
    EXPECT_EQ(InitProjRefs(), mgNoErr);
    EXPECT_FALSE(gProjRefJar.IsValid()) << "the jar is never created";
    for (ProjReference_t ref : {0u, 1u, 0x00100001u, 0xFFFFFFFFu}) {
        // The pointer starts as its own address, a value no call would hand out, so any write to
        // it would show, even a null.
        ProjRef* out = reinterpret_cast<ProjRef*>(&out);
        EXPECT_EQ(ResolveProjRef(ref, &out, false), 1055) << ref;
        EXPECT_EQ(ResolveProjRef(ref, &out, true), 1055) << ref;
        EXPECT_EQ(out, reinterpret_cast<ProjRef*>(&out)) << "nothing is handed out";
        EXPECT_EQ(ProjRefRelease(ref), 1043) << ref;
        // Comparing two project references looks at their values alone and needs no valid
        // reference, whereas the scene comparison denies even equal ones.
        EXPECT_TRUE(CompareProjRefs(ref, ref)) << ref;
        EXPECT_FALSE(CompareProjRefs(ref, ref + 1)) << ref;
        EXPECT_FALSE(CompareSceneRefs(ref, ref)) << ref;
        EXPECT_FALSE(IsValidProjRef(ref)) << ref;
    }
    // Shutting down must work although there is no jar to take apart.
    UninitProjRefs();
    EXPECT_FALSE(gProjRefJar.IsValid());
}

TEST(ProjectRefsTest, EachRecordClassAnswersWhatItRefersTo) {
    int object = 0;
    int variable = 0;
    // The test checks only which address comes back, so plain local integers are enough as
    // targets.
    auto item = std::make_unique<VariableRef>(7, 81, &object, &variable);
    EXPECT_EQ(item->GetProjectItem(), &object);
    EXPECT_EQ(item->GetVariableHandle(), &variable);
    EXPECT_TRUE(item->RefersToValidObject());
    // Disconnecting clears the project item, and validity follows that pointer even though a
    // variable handle was also given.
    EXPECT_EQ(item->Disconnect(), mgNoErr);
    EXPECT_EQ(item->GetProjectItem(), nullptr);
    EXPECT_FALSE(item->RefersToValidObject()) << "the variable handle is not asked";

    PropBagRef bag(1, 74, &object);
    EXPECT_EQ(bag.GetPropBagItem(), &object);
    // The object is known only as the bag item; asking the same record for a project item gives
    // null.
    EXPECT_EQ(bag.GetProjectItem(), nullptr);
    EXPECT_EQ(bag.Disconnect(), mgNoErr);
    EXPECT_FALSE(bag.RefersToValidObject());

    // Unlike the two records above, this one keeps its object through Disconnect and so remains
    // valid.
    CopyOperationRef copy(1, 94, &object);
    EXPECT_EQ(copy.Disconnect(), mgNoErr);
    EXPECT_EQ(copy.GetCopyOperation(), &object) << "a copy operation stays";
    EXPECT_TRUE(copy.RefersToValidObject());
    EXPECT_TRUE(ZBProviderRef(1, 93, &object).RefersToValidObject());
    EXPECT_TRUE(ItemTypeRef(1, 96, &object).RefersToValidObject());
    EXPECT_FALSE(ZBProviderRef(1, 93, nullptr).RefersToValidObject());

    EXPECT_EQ(copy.GetObroFlags(), 0u);
    copy.SetObroFlags(5);
    EXPECT_EQ(copy.GetObroFlags(), 5u);
    EXPECT_FALSE(copy.IsProxy());
    EXPECT_TRUE(copy.MustSerializeCalls());
    EXPECT_EQ(copy.Register(), mgNoErr);
    ProjRef* clone = nullptr;
    // Cloning is refused with 1 and the output stays null, so there is no second record to
    // release.
    EXPECT_EQ(copy.Clone(&clone), 1);
    EXPECT_EQ(clone, nullptr);
    // The unique_ptr gives the record up first, because Release ends its life and a delete on top
    // would free it twice. The other records are locals and are never released this way.
    item.release()->Release();
}

}  // namespace ZB_FILE_LOCAL
