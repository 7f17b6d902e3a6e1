// The IVI configuration library bound on first use from the resource
// folder: its wrappers pass through, count outputs start at 0, optional
// functions may be missing, a missing required one unloads it again.
#include <gtest/gtest.h>

#include "IO/instruments/IviConfig.h"
#include "IO/instruments/VisaTestSupport.h"

namespace ZB_FILE_LOCAL {

using namespace visa_test;

class IviConfigTest : public VisaTest {
protected:
    void TearDown() override {
        // The library is unloaded before its copy leaves the folder, and both happen before the
        // base class cleans up.
        IviConfigUnload();
        m_library.reset();
        VisaTest::TearDown();
    }
    void Place(char const* build) {
        // A library bound earlier would stay in use, so it is unloaded before the new build is
        // placed. emplace destroys the old copy before it makes the new one, which lets both use
        // the same file name.
        IviConfigUnload();
        m_library.emplace(build, kIviConfigLibrary);
        ASSERT_TRUE(m_library->Placed());
    }
    std::optional<rtlib::ResourceFolderCopy> m_library;
};

TEST_F(IviConfigTest, TheWrappersPassThroughOnceTheLibraryIsLoaded) {
    Place(ZB_SIM_IVICONFIG_FULL);
    uint32_t file = 0;
    // This first wrapper call loads the library by itself. The explicit load after it finds it
    // loaded and returns 0.
    ASSERT_EQ(IviCfgOpenIniFile("ivi.ini", &file), 0);
    EXPECT_EQ(IviConfigLoad(), 0);
    int32_t count = -1;
    EXPECT_EQ(IviCfgGetNumberOfLogicalNames(file, &count), 0);
    EXPECT_EQ(count, 2);
    char text[64] = {};
    // The index counts from 1: with two names, 2 is the last one.
    EXPECT_EQ(IviCfgGetNthLogicalName(file, 2, sizeof text, text), 0);
    EXPECT_STREQ(text, "DMM2");
    EXPECT_EQ(IviCfgGetLogicalNameVI(file, "DMM2", sizeof text, text), 0);
    EXPECT_STREQ(text, "DMM2 session");
    EXPECT_EQ(IviCfgGetDriverPrefix(file, "simdmm driver", sizeof text, text), 0);
    EXPECT_STREQ(text, "SIMDMM");
    uint32_t list = 0;
    EXPECT_EQ(IviCfgGetNumberOfVisaNames(file, &list, &count), 0);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(IviCfgGetNextVisaName(list, sizeof text, text), 0);
    EXPECT_STREQ(text, "GPIB0::5::INSTR");
    EXPECT_EQ(IviCfgCloseVisaNameList(list), 0);
    EXPECT_EQ(IviCfgGetNumberOfModularInstruments(file, "simdmm driver", &count), 0);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(IviCfgGetModularInstrumentPrefix(file, "simdmm driver", 1, sizeof text, text), 0);
    EXPECT_STREQ(text, "SIMDMM");
    EXPECT_EQ(IviCfgCloseIniFile(file), 0);
    // The -10 is the library's own answer to a file handle it does not know, and the wrapper hands
    // it on unchanged.
    EXPECT_EQ(IviCfgCloseIniFile(99), -10);
}

TEST_F(IviConfigTest, MissingOptionalFunctionsAnswerZeroOrMinusOne) {
    Place(ZB_SIM_IVICONFIG_REQUIRED);
    uint32_t list = 0;
    int32_t count = 5;
    // Without the function the wrapper reports success and a count of 0, so a caller that loops
    // over the names simply has nothing to do.
    EXPECT_EQ(IviCfgGetNumberOfVisaNames(7, &list, &count), 0);
    EXPECT_EQ(count, 0);
    char text[16] = {};
    EXPECT_EQ(IviCfgGetNextVisaName(9, sizeof text, text), 0);
    // The close answers with the list handle it was given, here 9.
    EXPECT_EQ(IviCfgCloseVisaNameList(9), 9);
    count = 5;
    // The modular functions do report their absence, but the count is still set to 0 first, so the
    // 5 does not survive.
    EXPECT_EQ(IviCfgGetNumberOfModularInstruments(7, "d", &count), kIviConfigNotLoaded);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(IviCfgGetModularInstrumentName(7, "d", 1, sizeof text, text), kIviConfigNotLoaded);
}

TEST_F(IviConfigTest, ALibraryMissingOrIncompleteIsRefusedAndTriedAgain) {
    int32_t count = 5;
    // No library is in the folder yet. The wrapper fails, yet the count is set to 0 and can be
    // read.
    EXPECT_EQ(IviCfgGetNumberOfLogicalNames(7, &count), kIviConfigNotLoaded);
    EXPECT_EQ(count, 0);
    // The modular wrappers never load it.
    Place(ZB_SIM_IVICONFIG_FULL);
    // The full library is in the folder but not loaded, since Place only puts it there. This
    // wrapper therefore answers as if there were none.
    EXPECT_EQ(IviCfgGetNumberOfModularInstruments(7, "d", &count), kIviConfigNotLoaded);
    Place(ZB_SIM_IVICONFIG_PARTIAL);
    EXPECT_EQ(IviConfigLoad(), kIviConfigIncomplete);
    // The second attempt gives the same error and not success, so an incomplete library does not
    // count as loaded. Once the full build is in place, the same call works.
    EXPECT_EQ(IviCfgReloadConfiguration(7), kIviConfigIncomplete);
    Place(ZB_SIM_IVICONFIG_FULL);
    EXPECT_EQ(IviCfgReloadConfiguration(7), 0);
}

}  // namespace ZB_FILE_LOCAL
