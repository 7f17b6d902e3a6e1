// Class look-ups and parent tests that are remembered per thread, against
// the changes that must end what was remembered: removed classes, new
// parent links and new managers, also while eight threads look up.
#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "objmgr/core/OMClass.h"
#include "objmgr/core/OMClassMgr.h"
#include "objmgr/core/OMFixedClassMgrs.h"
#include "objmgr/core/RIDoClassRelations.h"
#include "objmgr/support/ObjMgrTestSupport.h"
#include "support/TestThreads.h"
#include "typedesc/refnum/TDUserDefinedRIDo.h"

namespace ZB_FILE_LOCAL {

class LateMgr final : public OMKindClassMgr {
public:
    LateMgr() : OMKindClassMgr(29, 97) {}
};

class OMLookupCacheTest : public ObjMgrTest {
protected:
    static void Add(char const* name) {
        ASSERT_EQ(OMAddClass(VisaId(name), U(name), U(name), U(name)), mgNoErr);
    }
    static OMClass* Get(char const* name, int32_t* created = nullptr) {
        return OMGetClass(VisaId(name), nullptr, created);
    }
    static int32_t IsParent(char const* above, char const* below) {
        return RIDoIsParent(VisaId(above), VisaId(below));
    }
};

TEST_F(OMLookupCacheTest, AClassLookedUpAgainIsTheSameUntilItIsRemoved) {
    Add("A");
    OMClass* const first = Get("A");
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->Equals(VisaId("A")));
    EXPECT_EQ(Get("A"), first);
    ASSERT_EQ(OMRemoveClass(VisaId("A")), mgNoErr);
    int32_t created = 0;
    OMClass* const after = Get("A", &created);
    // Gone, unless the manager built a new class for the id.
    EXPECT_TRUE(after == nullptr || created == 1);
    EXPECT_EQ(OMFindClass(VisaId("A"), nullptr), after);
}

TEST_F(OMLookupCacheTest, ParentAnswersFollowNewLinks) {
    Add("A");
    Add("B");
    Add("C");
    ASSERT_EQ(OMAddParent(VisaId("B"), VisaId("A"), 0), mgNoErr);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(IsParent("A", "B"), 1);
        EXPECT_EQ(IsParent("A", "C"), 0);
        EXPECT_EQ(IsParent("B", "A"), 0);
    }
    ASSERT_EQ(OMAddParent(VisaId("C"), VisaId("B"), 0), mgNoErr);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(IsParent("A", "C"), 1);
        EXPECT_EQ(IsParent("B", "C"), 1);
        EXPECT_EQ(IsParent("C", "A"), 0);
    }
}

TEST_F(OMLookupCacheTest, AManagerAddedLaterAnswersForItsKind) {
    TDROMId const id = TDRUserDefinedRIDo(29, "Late", "L0");
    EXPECT_EQ(OMGetMgr(id), nullptr);
    auto* const late = new LateMgr;
    ASSERT_EQ(OMAddManager(late), mgNoErr);
    EXPECT_EQ(OMGetMgr(id), late);
}

// Eight threads look up stable classes and test their parents while
// another removes and adds a class again and again and links new ones.
// Each side does a bounded number of steps: the class lock lets readers in
// before a waiting writer.
TEST_F(OMLookupCacheTest, EightThreadsSeeEveryChangeOfAnotherThread) {
    Add("Root");
    Add("Mid");
    Add("Leaf");
    ASSERT_EQ(OMAddParent(VisaId("Mid"), VisaId("Root"), 0), mgNoErr);
    ASSERT_EQ(OMAddParent(VisaId("Leaf"), VisaId("Mid"), 0), mgNoErr);
    OMClass* const leaf = Get("Leaf");
    ASSERT_NE(leaf, nullptr);
    std::atomic<int> wrong{0};
    constexpr int kChanges = 200;
    constexpr int kReads = 2000;
    RunOnThreads(9, [&](int t) {
        if (t == 8) {
            for (int i = 0; i < kChanges; ++i) {
                std::string const name = "T" + std::to_string(i);
                if (OMAddClass(VisaId("Moving"), U("Moving"), U("Moving"), U("Moving")) != mgNoErr ||
                    OMRemoveClass(VisaId("Moving")) != mgNoErr)
                    ++wrong;
                if (OMAddClass(VisaId(name.c_str()), U(name.c_str()), U(name.c_str()), U(name.c_str())) != mgNoErr ||
                    OMAddParent(VisaId(name.c_str()), VisaId("Leaf"), 0) != mgNoErr)
                    ++wrong;
            }
            return;
        }
        for (int i = 0; i < kReads; ++i) {
            if (Get("Leaf") != leaf || IsParent("Root", "Leaf") != 1 || IsParent("Leaf", "Root") != 0)
                ++wrong;
            // Looked up while it comes and goes; the class itself may be
            // gone as soon as the look-up returns, so it is not touched.
            OMClass* volatile moving = OMFindClass(VisaId("Moving"), nullptr);
            (void)moving;
        }
    });
    EXPECT_EQ(wrong.load(), 0);
    // Every new class reached the root through the leaf, seen by all.
    RunOnThreads(8, [&](int) {
        for (int i = 0; i < kChanges; ++i) {
            std::string const name = "T" + std::to_string(i);
            if (IsParent("Root", name.c_str()) != 1)
                ++wrong;
        }
    });
    EXPECT_EQ(wrong.load(), 0);
}

}  // namespace ZB_FILE_LOCAL
