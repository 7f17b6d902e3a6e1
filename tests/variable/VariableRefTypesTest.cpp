// The shared-variable kinds complete the registry that the linker's
// start-up begins.

#include <gtest/gtest.h>

#include "linker/LinkerInit.h"
#include "linker/registry/LinkRefRegistry.h"
#include "linker/registry/LinkRefTypes.h"
#include "manager/report/FourCharCode.h"
#include "support/HookSlotsRestored.h"
#include "support/ProcessZone.h"
#include "variable/VariableRefTypes.h"
#include "variable/VariableSaveInfo.h"

namespace ZB_FILE_LOCAL {

TEST(VariableRefTypes, AfterTheLinkerEveryKindIsRegistered) {
    HookSlotsRestored const hooks;
    ASSERT_EQ(EnsureStartUpThread(), mgNoErr);
    ASSERT_EQ(InitLinker(), mgNoErr);
    RegisterVariableRefTypes();
    RegisterVariableRefTypes();
    EXPECT_TRUE(MissingLinkRefTypes().empty());
    EXPECT_EQ(CheckLinkRefTypes(), 0);
    EXPECT_EQ(LinkRefReg::Count(), 25);
    // The kind's records are read and set aside.
    LinkRefReg const* const reg = LinkRefReg::Find(FourCharCode("VIVr"));
    ASSERT_NE(reg, nullptr);
    EXPECT_EQ(reg->UnFlatten(), &VariableLinkRef::UnFlattenVariableRef);
    EXPECT_EQ(reg->SaveInfoReader(), &VariableLinkRef::VariableSaveInfoImpl::Read);
    UnInitLinker();
}

}  // namespace ZB_FILE_LOCAL
