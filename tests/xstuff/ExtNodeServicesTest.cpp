// The extension nodes' start-up steps: the generic prototypes' services and
// the tracer's tab hook as the debug reports' one.
#include <gtest/gtest.h>

#include "gfactory/GAbility.h"
#include "gfactory/GFactoryServices.h"
#include "manager/diag/ReportHandler.h"
#include "support/HookSlotsRestored.h"
#include "xstuff/ExtNodeServices.h"
#include "xstuff/XTracer.h"

namespace ZB_FILE_LOCAL {

TEST(ExtNodeServicesTest, TheServicesOfThePrototypesAreInstalled) {
    HookSlotsRestored const restored;
    InstallExtNodeServices();
    EXPECT_NE(gGFactoryHooks.indString.load(), nullptr);
    EXPECT_NE(gGFactoryHooks.conPane.load(), nullptr);
    EXPECT_NE(gGFactoryHooks.linkObj.load(), nullptr);
    EXPECT_NE(gGFactoryHooks.zidevAbility.load(), nullptr);
    // Without the engine's resource file no entry is found.
    unsigned char text[256] = {};
    EXPECT_NE(GFactoryIndString(33453, 1, text), mgNoErr);
    EXPECT_EQ(GFactoryConPane(nullptr).IsEmpty(), true);
    EXPECT_EQ(GFactoryLinkObj(nullptr), nullptr);
    // The extension-node abilities are made by kind.
    GAbility const adapt(GAbility::kFirstZIdev);
    EXPECT_EQ(adapt.GetKind(), GAbility::kFirstZIdev);
}

TEST(ExtNodeServicesTest, TheTracersTabHookBecomesTheReportsOne) {
    DbgTabFunc const before = DbgGetTabFunc();
    InstallExtNodeTracer();
    ASSERT_EQ(DbgGetTabFunc(), &XTracerTab);
    int32_t const tabs = xtracer::out.tabs();
    DbgGetTabFunc()();
    EXPECT_EQ(xtracer::out.tabs(), tabs + 1);
    DbgSetTabFunc(before);
}

}  // namespace ZB_FILE_LOCAL
