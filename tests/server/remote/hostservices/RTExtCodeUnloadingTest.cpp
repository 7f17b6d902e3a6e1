// External libraries stay loaded while the settings inhibit their
// unloading: the loader asks before it unloads.
#include <gtest/gtest.h>

#include "manager/app/ExternalCode.h"
#include "manager/config/ZBConfigSettings.h"
#include "server/remote/RTResourceLibrary.h"
#include "server/remote/hostservices/RTExtCodeUnloading.h"
#include "support/ProcessZone.h"

namespace ZB_FILE_LOCAL {

// The setting and the hook are process-wide, so the fixture saves the setting before it installs
// the services. Afterwards it restores the setting and empties the hook, so that neither reaches
// the tests that follow.
class RTExtCodeUnloadingTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(EnsureProcessZone(), mgNoErr);
        m_saved = gZBConfigSettings.inhibitDLLUnload;
        InstallExtCodeUnloadingServices();
    }
    void TearDown() override {
        gZBConfigSettings.inhibitDLLUnload = m_saved;
        gExtCodeUnloadingAllowedHook.store(nullptr);
    }

    ZBCfgBool m_saved = 0;
};

TEST_F(RTExtCodeUnloadingTest, TheSettingDecides) {
    gZBConfigSettings.inhibitDLLUnload = 0;
    EXPECT_TRUE(ExtCodeUnloadingAllowed());
    gZBConfigSettings.inhibitDLLUnload = 1;
    EXPECT_FALSE(ExtCodeUnloadingAllowed());
}

TEST_F(RTExtCodeUnloadingTest, AnInhibitedUnloadKeepsTheLibraryAndItsState) {
    gZBConfigSettings.inhibitDLLUnload = 1;
    rtlib::ResourceFolderCopy const copy(ZB_RT_TEST_LIBRARY);
    ASSERT_TRUE(copy.Placed());
    MODULE_ID library = nullptr;
    ASSERT_EQ(LoadExternalLibrary(copy.EnginePath().c_str(), &library, nullptr, 0), mgNoErr);
    void* setVersion = nullptr;
    ASSERT_EQ(FindExternalSymbol("zbExtCodeTestSetVersion", &library, &setVersion), mgNoErr);
    // The version lives in the library's own data and serves as a marker. A library that was
    // really unloaded and loaded afresh would show its initial version below, while 99 can be read
    // back only from the copy that stayed in memory.
    reinterpret_cast<void (*)(int32_t)>(setVersion)(99);
    UnloadExternalLibrary(library);
    MODULE_ID again = nullptr;
    ASSERT_EQ(LoadExternalLibrary(copy.EnginePath().c_str(), &again, nullptr, 0), mgNoErr);
    void* head = nullptr;
    ASSERT_EQ(FindExternalSymbol("ZBSBHead", &again, &head), mgNoErr);
    EXPECT_EQ(static_cast<ExtCodeHeader*>(head)->version, 99);
    reinterpret_cast<void (*)(int32_t)>(setVersion)(3);
    // The inhibition is lifted before the two handles are given up, so that the setting does not
    // hold back these last calls.
    gZBConfigSettings.inhibitDLLUnload = 0;
    UnloadExternalLibrary(again);
    UnloadExternalLibrary(library);
}

}  // namespace ZB_FILE_LOCAL
