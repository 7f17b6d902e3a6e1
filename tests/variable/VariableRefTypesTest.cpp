// The shared-variable kinds complete the registry that the linker's
// start-up begins.

#include <gtest/gtest.h>

#include "linker/LinkerInit.h"
#include "linker/registry/LinkRefRegistry.h"
#include "linker/registry/LinkRefTypes.h"
#include "manager/report/FourCharCode.h"
#include "support/ProcessZone.h"
#include "variable/VariableRefTypes.h"

namespace {

TEST(VariableRefTypes, AfterTheLinkerEveryKindIsRegistered) {
    ASSERT_EQ(EnsureStartUpThread(), mgNoErr);
    ASSERT_EQ(InitLinker(), mgNoErr);
    RegisterVariableRefTypes();
    RegisterVariableRefTypes();
    EXPECT_TRUE(MissingLinkRefTypes().empty());
    EXPECT_EQ(CheckLinkRefTypes(), 0);
    EXPECT_EQ(LinkRefReg::Count(), 25);
    // The kind is not built yet: its records are refused.
    LinkRefReg const* const reg = LinkRefReg::Find(FourCharCode("VIVr"));
    ASSERT_NE(reg, nullptr);
    EXPECT_EQ(reg->UnFlatten()(nullptr, nullptr, nullptr), 74);
    MgErr err = mgNoErr;
    EXPECT_EQ(reg->SaveInfoReader()(&err, FourCharCode("VIVr"), nullptr), nullptr);
    EXPECT_EQ(err, 74);
    UnInitLinker();
}

}  // namespace
