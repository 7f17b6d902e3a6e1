// The diagram entry points that only answer on this target.
#include "diagram/nodes/DiagramStubs.h"

#include <gtest/gtest.h>

namespace ZB_FILE_LOCAL {

TEST(DiagramStubsTest, EachAnswersItsFixedResult) {
    EXPECT_EQ(CfgGetPathList(), 53);
    EXPECT_EQ(ImplementerExists(), 0);
    EXPECT_EQ(SetInplaceViewer(nullptr), 0);
    for (auto stub : {CINCopyWizardTemplate, CINGetObjType, CINGetWizardData, CINSetWizardData})
        EXPECT_EQ(stub(), 53);
}

}  // namespace ZB_FILE_LOCAL
