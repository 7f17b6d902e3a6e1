// The callee-list checks of VI-to-VI references refuse other references.
#include <gtest/gtest.h>

#include <vector>

#include "linker/LinkGraphFixture.h"
#include "linker/refs/CalleeListChecks.h"
#include "support/CapturedReports.h"

namespace ZB_FILE_LOCAL {

class KindRef : public TestLinkRef {
public:
    KindRef(LinkIdentity const& refee, LinkObj* refer, std::vector<uint32_t> kinds)
        : TestLinkRef(refee, refer), m_kinds(std::move(kinds)) {}
    bool InheritsFrom(uint32_t code) const override {
        for (uint32_t k : m_kinds)
            if (k == code)
                return true;
        return LinkRef::InheritsFrom(code);
    }

private:
    std::vector<uint32_t> m_kinds;
};

using CalleeListChecksTest = LinkGraphTest;

TEST_F(CalleeListChecksTest, OnlyNonStaticVIReferencesAreChecked) {
    TestLinkObj* caller = Make("Caller.vi", A(), kLinkObjVI);
    TestLinkObj* callee = Make("Sub.vi", A(), kLinkObjVI);
    struct Case {
        std::vector<uint32_t> kinds;
        size_t reports;
    } const cases[] = {{{FourCharCode("BSVB"), FourCharCode("BSVR")}, 1}, {{kTestRefType}, 1}, {{FourCharCode("BSVB")}, 0}};
    for (Case const& c : cases) {
        CapturedReports reports;
        auto* ref = new KindRef(callee->Identity(), caller, c.kinds);
        ASSERT_EQ(LinkRef::CompleteCreation(ref, nullptr, 0), mgNoErr);
        EXPECT_FALSE(AreOtherLinksThatUseCalleesList(ref));
        EXPECT_EQ(reports.count(kDWarn), c.reports);
        EXPECT_EQ(reports.contains("AreOtherLinksThatUseCalleesList must be called on child of "
                                   "VIToVIBaseLinkRef or HeapToVILinkRef or HeapToVINamedLinkRef."),
                  c.reports != 0);
        // Objects without VIs have no caller lists.
        EXPECT_FALSE(IsCallerOnCalleesCallerList(ref));
        ref->RemoveNoRecurse();
    }
    EXPECT_FALSE(IsCallerOnCalleesCallerList(nullptr));
}

}  // namespace ZB_FILE_LOCAL
