// The linker managers are counted entities: the creator's count of 1, and
// the release to 0 deletes them.

#include <gtest/gtest.h>

#include <functional>

#include "objmgr/core/OMLinkerMgr.h"

namespace ZB_FILE_LOCAL {

TEST(OMLinkerMgr, EveryKindCountsFromOneAndGoesAtZero) {
    std::function<OMLinkerMgr*()> const makers[] = {
        [] { return new OMAutoLinkerMgr; },
        [] { return new OMZBObjLinkerMgr; },
        [] { return new OMDotNetLinkerMgr; },
    };
    for (auto const& make : makers) {
        int32_t const live = IOMRefType::LiveCount();
        OMLinkerMgr* const mgr = make();
        EXPECT_EQ(IOMRefType::LiveCount(), live + 1);
        EXPECT_EQ(mgr->RefCount(), 1);
        EXPECT_EQ(mgr->AddRef(), 2);
        EXPECT_EQ(mgr->Release(), 1);
        EXPECT_EQ(IOMRefType::LiveCount(), live + 1);
        EXPECT_EQ(mgr->Release(), 0);
        EXPECT_EQ(IOMRefType::LiveCount(), live);
    }
}

}  // namespace ZB_FILE_LOCAL
