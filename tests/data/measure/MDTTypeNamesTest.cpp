// The display names of the measurement-data flavors, read from string list
// 18500 of the engine's resource file.
#include <gtest/gtest.h>

#include <string>

#include "data/measure/MDTRegistry.h"
#include "data/measure/MDTTypeNames.h"
#include "data/support/DataServicesScope.h"
#include "support/RsrcTestSupport.h"

namespace ZB_FILE_LOCAL {

RsrcFile_t* s_engineFile = nullptr;

// Passed to SetMDTResFile as a function rather than a value, so the open file is looked up through
// s_engineFile.
RsrcFile_t* EngineFile() {
    return s_engineFile;
}

class MDTTypeNamesTest : public RsrcTest {
protected:
    // The order matters: the image must be open and its accessor registered before InitMDTClasses
    // runs, and a failed assertion stops the steps after it.
    void SetUp() override {
        RsrcTest::SetUp();
        ImageSpec spec;
        spec.res = EngineStringLists();
        ASSERT_EQ(ROpenFileRefnum(nullptr, 1, &s_engineFile, nullptr, nullptr, HandleOf(spec.Build().bytes)), mgNoErr);
        SetMDTResFile(EngineFile);
        ASSERT_EQ(InitMDTClasses(), mgNoErr);
    }
    // The accessor is withdrawn before the file closes, so no name lookup can reach a closed file.
    void TearDown() override {
        SetMDTResFile(nullptr);
        RCloseFile(s_engineFile);
        s_engineFile = nullptr;
    }
    DataServicesScope m_services;
};

// Names are length-prefixed: p[0] counts the bytes that follow, so {3, 'a', 'b', 'c'} reads as
// "abc".
std::string Text(unsigned char const* p) {
    return std::string(reinterpret_cast<char const*>(p + 1), p[0]);
}

TEST_F(MDTTypeNamesTest, NamesComeFromTheEngineResourceFile) {
    struct Case {
        int32_t flavor;
        char const* name;
    } const cases[] = {{1, "Waveform (old)"}, {2, "Waveform (I16)"}, {6, "Time Stamp"}, {9, "Dynamic Data"},
                       {20, "Waveform (U64)"}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.flavor);
        // The buffer starts with length 9, so a call that wrote nothing could not pass for a real
        // name.
        unsigned char name[256] = {9, 'x'};
        MDTClassFromFlavor(c.flavor)->TypeName(name);
        EXPECT_EQ(Text(name), c.name);
        unsigned char byFlavor[256] = {9, 'x'};
        MDTTypeNameFromFlavor(c.flavor, byFlavor);
        EXPECT_EQ(Text(byFlavor), c.name);
    }
    // Flavors 0 and 21 have no name: the old length 3 is overwritten with 0 and an internal
    // warning is reported.
    for (int32_t flavor : {0, 21}) {
        CapturedReports reports;
        unsigned char name[256] = {3, 'a', 'b', 'c'};
        MDTTypeNameFromFlavor(flavor, name);
        EXPECT_EQ(name[0], 0);
        EXPECT_EQ(reports.last().level, kDWarnInternal);
    }
    // Without a resource file even a valid flavor gives an empty name instead of leaving the
    // caller's text.
    SetMDTResFile(nullptr);
    unsigned char name[256] = {3, 'a', 'b', 'c'};
    MDTClassFromFlavor(3)->TypeName(name);
    EXPECT_EQ(name[0], 0);
}

}  // namespace ZB_FILE_LOCAL
