// The shared-variable kinds join the registry that the linker's start-up
// begins; only the project libraries' own kind is left for them.

#include <gtest/gtest.h>

#include <vector>

#include "linker/LinkerInit.h"
#include "linker/registry/LinkRefRegistry.h"
#include "linker/registry/LinkRefTypes.h"
#include "manager/report/FourCharCode.h"
#include "support/HookSlotsRestored.h"
#include "support/ProcessZone.h"
#include "variable/VariableRefTypes.h"
#include "variable/VariableSaveInfo.h"

namespace ZB_FILE_LOCAL {

TEST(VariableRefTypes, AfterTheLinkerEveryKindButTheLibrariesIsRegistered) {
    HookSlotsRestored const hooks;
    ASSERT_EQ(EnsureStartUpThread(), mgNoErr);
    ASSERT_EQ(InitLinker(), mgNoErr);
    RegisterVariableRefTypes();
    RegisterVariableRefTypes();
    EXPECT_EQ(MissingLinkRefTypes(), std::vector<uint32_t>{FourCharCode("VILB")});
    EXPECT_EQ(CheckLinkRefTypes(), 1);
    EXPECT_EQ(LinkRefReg::Count(), 24);
    // The kind's records are read and set aside.
    LinkRefReg const* const reg = LinkRefReg::Find(FourCharCode("VIVr"));
    ASSERT_NE(reg, nullptr);
    EXPECT_EQ(reg->UnFlatten(), &VariableLinkRef::UnFlattenVariableRef);
    EXPECT_EQ(reg->SaveInfoReader(), &VariableLinkRef::VariableSaveInfoImpl::Read);
    UnInitLinker();
}

}  // namespace ZB_FILE_LOCAL
