// The "MachineAlias" names: the aliases of the default table, and as the
// one attribute of a name the address it stands for.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "IO/AliasAppPath.h"
#include "IO/MachineAliasNameProvider.h"
#include "IO/TargetTags.h"
#include "manager/files/SpecialFolders.h"
#include "platform/HostRootSandbox.h"
#include "project/aliases/DefaultMachineAliases.h"
#include "support/HookSlotsRestored.h"
#include "support/LStrTestSupport.h"
#include "support/ProcessZone.h"

namespace ZB_FILE_LOCAL {

constexpr unsigned char kClass[] = "\x0C" "MachineAlias";

std::vector<std::string> Texts(LStrArrayHandle a) {
    std::vector<std::string> out;
    for (int32_t i = 0; a && i < (*a)->dimSize; ++i)
        out.push_back(LStrText((*a)->elt[i]));
    return out;
}

class MachineAliasNameProviderTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(EnsureProcessZone(), mgNoErr);
        gStartupAppPathHook.store(AliasTestAppPath);
        DisposeDefaultMachineAliases();
        std::filesystem::create_directories(m_root.Host("/c/app"));
        std::ofstream(m_root.Host("/c/app/run.aliases")) << "[N]\nN=10.1.2.3\n[M]\nK=x\n";
    }
    void TearDown() override { DisposeDefaultMachineAliases(); }
    HookSlotsRestored m_hooks;
    HostRootSandbox m_root;
};

TEST_F(MachineAliasNameProviderTest, NamesAreTheAliasesAndTheAttributeTheAddress) {
    NameProvider* const provider = FindNameProvider(0, kClass);
    ASSERT_EQ(provider, GetMachineAliasNameProvider());
    provider->AddRef();
    LStrArrayHandle names = nullptr;
    EXPECT_EQ(provider->GetIOControlNames(0, kClass, &names, nullptr, nullptr, 0, nullptr), mgNoErr);
    EXPECT_EQ(Texts(names), (std::vector<std::string>{"N", "M"}));
    LStrArraySetSize(&names, 0);
    struct Case {
        char const* name;
        MgErr err;
        std::vector<std::string> attributes;
    } const cases[] = {{"N", 0, {"10.1.2.3"}}, {"M", 1, {}}, {"elsewhere", 1, {}}};
    for (Case const& c : cases) {
        LStrHolder const name = HeldLStr(c.name);
        LStrArrayHandle attributes = nullptr;
        EXPECT_EQ(provider->GetIOControlAttributes(0, kClass, name.get(), &attributes, nullptr, nullptr), c.err)
            << c.name;
        EXPECT_EQ(Texts(attributes), c.attributes) << c.name;
        LStrArraySetSize(&attributes, 0);
    }
    provider->ReleaseRef();
    EXPECT_EQ(FindNameProvider(0, reinterpret_cast<unsigned char const*>("\x0BMachineAlia")), nullptr);
}

}  // namespace ZB_FILE_LOCAL
