// IVI attributes through the simulated drivers in the resource folder: get,
// set and reset by type, channel names, string sizes, the driver's error
// texts in the VI's cluster, the engine-style library "ivi.dll", a driver
// that lacks a required function, and the libraries unloaded with the
// session.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <list>
#include <string>

#include "IO/instruments/IviAttributes.h"
#include "IO/instruments/IviSessions.h"
#include "IO/instruments/VisaTestSupport.h"

namespace ZB_FILE_LOCAL {

using namespace visa_test;

// The status the simulated drivers give for attribute numbers they do not support, such as 99 in
// the tests below.
constexpr ViStatus kUnknownAttr = ZB_VI_STATUS(0xBFFA0012u);
constexpr ViSession kSession = 0x500;
// A Pascal string: the first byte is the length, 8, for the eight characters of "IVI node".
constexpr unsigned char kSource[] = "\x08IVI node";

// Each test places a simulated driver under the file name that m_info gives, opens a session and
// reaches the driver through Call. The driver is bound by the first attribute call, not by opening
// the session, so Session also succeeds with no driver in the folder.
class IviAttributesTest : public VisaTest {
protected:
    void TearDown() override {
        DSDisposeHandle(reinterpret_cast<UHandle>(m_error.source));
        m_drivers.clear();
        VisaTest::TearDown();
        // Cleared last, so that a value written while libraries are still being unloaded does not
        // reach the next test.
        unsetenv("ZBSIM_IVI_LOADED_SIMDMM");
    }
    // The build placed in the resource folder under the file name.
    void Place(char const* build, char const* file) {
        // A list constructs each copy in place and does not move the earlier ones when it grows.
        // The ASSERT below ends only this helper, not the test that called it.
        m_drivers.emplace_back(build, file);
        ASSERT_TRUE(m_drivers.back().Placed());
    }
    // Each part ends with a null character, and c_str() adds one more, so the list ends with an
    // empty part: "SIMDMM", "simdmm.out", "".
    static std::string Info(std::vector<std::string> const& parts) {
        std::string info;
        for (std::string const& part : parts)
            info += part + '\0';
        return info;
    }
    uint32_t Session(ViSession session = kSession) {
        uint32_t refnum = 0;
        EXPECT_EQ(VNewSesn(L("DMM1"), session, &refnum, &m_map, kIVIEntry), kViSuccess);
        return refnum;
    }
    // The value is untyped, so its target has to match the type argument: int32_t, int64_t,
    // double, uint8_t or LStrHandle. The last argument passed on, 0, lets errors be written to
    // m_error; a 1 there suppresses that.
    ViStatus Call(int32_t operation, uint32_t refnum, ViAttr attr, void* value, int32_t type,
                  LStrHandle channel = nullptr) {
        return IVIAttribute(operation, refnum, channel, m_info.c_str(), attr, value, type, &m_error, kSource, 1, 0);
    }
    std::string Source() { return Text(m_error.source); }

    std::string m_info = Info({"SIMDMM", "simdmm.out"});
    ErrorIOClust m_error{0, 0, nullptr};
    std::list<rtlib::ResourceFolderCopy> m_drivers;
};

TEST_F(IviAttributesTest, NumbersAreGotSetAndResetByTheirType) {
    Place(ZB_SIM_IVI_SPECIFIC, "simdmm.out");
    uint32_t const refnum = Session();
    int32_t i32 = 0;
    EXPECT_EQ(Call(kIviGet, refnum, 1, &i32, kIviTypeInt32), kViSuccess);
    EXPECT_EQ(i32, 42);
    i32 = -9;
    EXPECT_EQ(Call(kIviSet, refnum, 1, &i32, kIviTypeInt32), kViSuccess);
    // Cleared before reading back, so the -9 has to come from the driver and not from the
    // variable.
    i32 = 0;
    EXPECT_EQ(Call(kIviGet, refnum, 1, &i32, kIviTypeInt32), kViSuccess);
    EXPECT_EQ(i32, -9);
    // A reset needs neither a value nor a type, and it brings back the 42 the driver started with.
    EXPECT_EQ(Call(kIviReset, refnum, 1, nullptr, 0), kViSuccess);
    EXPECT_EQ(Call(kIviGet, refnum, 1, &i32, kIviTypeInt32), kViSuccess);
    EXPECT_EQ(i32, 42);

    int64_t i64 = 0;
    EXPECT_EQ(Call(kIviGet, refnum, 2, &i64, kIviTypeInt64), kViSuccess);
    EXPECT_EQ(i64, int64_t{1} << 40);
    // 2^40 and -2^50 do not fit into 32 bits, so a value cut to an int32 on its way in either
    // direction would show here.
    i64 = -(int64_t{1} << 50);
    EXPECT_EQ(Call(kIviSet, refnum, 2, &i64, kIviTypeInt64), kViSuccess);
    i64 = 0;
    EXPECT_EQ(Call(kIviGet, refnum, 2, &i64, kIviTypeInt64), kViSuccess);
    EXPECT_EQ(i64, -(int64_t{1} << 50));

    double real = 0;
    EXPECT_EQ(Call(kIviGet, refnum, 3, &real, kIviTypeReal64), kViSuccess);
    EXPECT_EQ(real, 2.5);
    // 2.5 and -0.125 are exact in binary, which makes the plain comparison for equality valid.
    real = -0.125;
    EXPECT_EQ(Call(kIviSet, refnum, 3, &real, kIviTypeReal64), kViSuccess);
    EXPECT_EQ(Call(kIviGet, refnum, 3, &real, kIviTypeReal64), kViSuccess);
    EXPECT_EQ(real, -0.125);
    EXPECT_EQ(m_error.code, 0);
}

TEST_F(IviAttributesTest, BooleansAndStringsFollowTheirOwnRules) {
    Place(ZB_SIM_IVI_SPECIFIC, "simdmm.out");
    uint32_t const refnum = Session();
    uint8_t flag = 0;
    EXPECT_EQ(Call(kIviGet, refnum, 4, &flag, kIviTypeBoolean), kViSuccess);
    // The low byte of 0x100 is 0, so copying just one byte would read as false. The value has to
    // be tested against zero as a whole.
    EXPECT_EQ(flag, 1);  // the driver's 0x100
    // Any nonzero byte counts as true, so the 2 reads back as 1.
    flag = 2;
    EXPECT_EQ(Call(kIviSet, refnum, 4, &flag, kIviTypeBoolean), kViSuccess);
    flag = 0;
    EXPECT_EQ(Call(kIviGet, refnum, 4, &flag, kIviTypeBoolean), kViSuccess);
    EXPECT_EQ(flag, 1);

    LStrHandle text = nullptr;
    EXPECT_EQ(Call(kIviGet, refnum, 5, &text, kIviTypeString), kViSuccess);
    EXPECT_EQ(Text(text), "SIM SIMDMM");
    // The handle holds the 4-byte length and the 10 characters of "SIM SIMDMM", without room for
    // the driver's terminator.
    EXPECT_EQ(DSGetHandleSize(reinterpret_cast<UHandle>(text)), static_cast<int32_t>(sizeof(int32_t) + 10));
    LStrHandle value = L("set by the VI");
    EXPECT_EQ(Call(kIviSet, refnum, 5, &value, kIviTypeString), kViSuccess);
    // The handle of the first read is passed in again and takes the longer text, so the output may
    // already hold a string.
    EXPECT_EQ(Call(kIviGet, refnum, 5, &text, kIviTypeString), kViSuccess);
    EXPECT_EQ(Text(text), "set by the VI");
    // An empty text (size 1) is a null handle.
    EXPECT_EQ(Call(kIviGet, refnum, 6, &text, kIviTypeString), kViSuccess);
    EXPECT_EQ(text, nullptr);
}

TEST_F(IviAttributesTest, ChannelNamesOverTwoHundredFiftyFiveCharactersAreRefused) {
    Place(ZB_SIM_IVI_SPECIFIC, "simdmm.out");
    uint32_t const refnum = Session();
    int32_t value = 0;
    // 255 characters is the longest name accepted. One more is refused, and the same code appears
    // in the return value and in the cluster.
    EXPECT_EQ(Call(kIviGet, refnum, 1, &value, kIviTypeInt32, L(std::string(255, 'c'))), kViSuccess);
    EXPECT_EQ(Call(kIviGet, refnum, 1, &value, kIviTypeInt32, L(std::string(256, 'c'))), kIviChannelTooLong);
    EXPECT_EQ(m_error.status, 1);
    EXPECT_EQ(m_error.code, kIviChannelTooLong);
}

TEST_F(IviAttributesTest, AnUnknownDataTypeIsANonErrorCodeOne) {
    Place(ZB_SIM_IVI_SPECIFIC, "simdmm.out");
    uint32_t const refnum = Session();
    int32_t value = 0;
    // The code 1 is positive, so the cluster carries it with status 0: the VI sees a code but no
    // error.
    EXPECT_EQ(Call(kIviGet, refnum, 1, &value, 0x50), 1);
    EXPECT_EQ(m_error.status, 0);
    EXPECT_EQ(m_error.code, 1);
    EXPECT_EQ(Call(kIviSet, refnum, 1, &value, 0x50), 1);
}

TEST_F(IviAttributesTest, TheDriversErrorTextFollowsTheSourceInTheCluster) {
    Place(ZB_SIM_IVI_SPECIFIC, "simdmm.out");
    uint32_t const refnum = Session();
    int32_t value = 0;
    EXPECT_EQ(Call(kIviGet, refnum, 99, &value, kIviTypeInt32), kUnknownAttr);
    EXPECT_EQ(m_error.status, 1);
    EXPECT_EQ(m_error.code, kUnknownAttr);
    // Only the end of the source is compared. The driver's text follows the "<ERR>" mark and a
    // line break, with the code in decimal in brackets.
    std::string const expected = " <ERR>\nAttribute not supported (" + std::to_string(kUnknownAttr) + ")";
    EXPECT_THAT(Source(), testing::EndsWith(expected));
    // With the no-cluster flag nothing is written.
    DSDisposeHandle(reinterpret_cast<UHandle>(m_error.source));
    // The old source is disposed of before the cluster is overwritten, since the cluster holds the
    // only pointer to it. With the code back at 0, the check after the call shows that nothing was
    // written, while the return value still carries the error.
    m_error = ErrorIOClust{0, 0, nullptr};
    EXPECT_EQ(IVIAttribute(kIviGet, refnum, nullptr, m_info.c_str(), 99, &value, kIviTypeInt32, &m_error, kSource,
                           1, 1),
              kUnknownAttr);
    EXPECT_EQ(m_error.code, 0);
}

TEST_F(IviAttributesTest, AnErrorTextTheDriverSaysIsNearlyTwoGigabytesIsTakenUpToSixtyFourKilobytes) {
    Place(ZB_SIM_IVI_SPECIFIC, "simdmm.out");
    uint32_t const refnum = Session();
    int32_t value = 0;
    EXPECT_EQ(Call(kIviGet, refnum, 97, &value, kIviTypeInt32), kUnknownAttr);
    EXPECT_EQ(m_error.code, kUnknownAttr);
    // The text asked for with a 64 KiB buffer: all but its terminator.
    std::string const expected = " <ERR>\n" + std::string(0xFFFF, 'x');
    std::string const source = Source();
    EXPECT_TRUE(source.ends_with(expected));
    EXPECT_EQ(source.size() - source.rfind('\n') - 1, 0xFFFFu);
}

// This driver build has no function that returns the whole error text, so the text is put together
// from its parts: the message for the primary code, the message for the secondary code 7, and the
// extra description, with an empty line between them.
TEST_F(IviAttributesTest, WithoutGetErrorTheErrorInfoAndMessagesMakeTheText) {
    Place(ZB_SIM_IVI_ERROR_INFO, "simdmm.out");
    uint32_t const refnum = Session();
    int32_t value = 0;
    EXPECT_EQ(Call(kIviSet, refnum, 99, &value, kIviTypeInt32), kUnknownAttr);
    std::string const expected =
        " <ERR>\nmessage of " + std::to_string(kUnknownAttr) + "\n\nmessage of 7\n\nchannel check";
    EXPECT_THAT(Source(), testing::EndsWith(expected));
}

TEST_F(IviAttributesTest, ADriverMissingARequiredFunctionFailsToBindAndIsTriedAgain) {
    Place(ZB_SIM_IVI_MISSING, "simdmm.out");
    uint32_t const refnum = Session();
    int32_t value = 0;
    EXPECT_EQ(Call(kIviGet, refnum, 1, &value, kIviTypeInt32), 15);
    EXPECT_EQ(m_error.code, 15);
    // A failed bind leaves no driver in the session's record, and the "0" in the variable shows
    // that the library was unloaded again.
    EXPECT_EQ(Record(refnum).iviDriver, nullptr);
    EXPECT_STREQ(std::getenv("ZBSIM_IVI_LOADED_SIMDMM"), "0");
    // The incomplete build has to leave the folder before the full one takes the same file name.
    // The session stays open, so the success below shows that the failure was not remembered.
    m_drivers.clear();
    Place(ZB_SIM_IVI_SPECIFIC, "simdmm.out");
    EXPECT_EQ(Call(kIviGet, refnum, 1, &value, kIviTypeInt32), kViSuccess);
}

TEST_F(IviAttributesTest, AMissingDriverOrSessionIsReportedToTheCluster) {
    int32_t value = 0;
    // No driver has been placed, so the session opens and the first attribute call is the one that
    // fails.
    uint32_t const refnum = Session();
    EXPECT_NE(Call(kIviGet, refnum, 1, &value, kIviTypeInt32), kViSuccess);
    EXPECT_NE(m_error.code, 0);
    // A refnum that belongs to no session has its own error, and it reaches the cluster as well.
    EXPECT_EQ(Call(kIviGet, 0x2468u, 1, &value, kIviTypeInt32), kViErrorInvObject);
    EXPECT_EQ(m_error.code, kViErrorInvObject);
}

TEST_F(IviAttributesTest, TheDriversLibraryIsUnloadedWhenTheSessionIsDisposed) {
    Place(ZB_SIM_IVI_SPECIFIC, "simdmm.out");
    uint32_t const refnum = Session();
    int32_t value = 0;
    EXPECT_EQ(Call(kIviGet, refnum, 1, &value, kIviTypeInt32), kViSuccess);
    // The session's record holds the bound driver between calls. Disposing of the session releases
    // it, and the variable goes from "1" to "0".
    EXPECT_NE(Record(refnum).iviDriver, nullptr);
    EXPECT_STREQ(std::getenv("ZBSIM_IVI_LOADED_SIMDMM"), "1");
    EXPECT_EQ(VDisposeSesn(refnum), kViSuccess);
    EXPECT_STREQ(std::getenv("ZBSIM_IVI_LOADED_SIMDMM"), "0");
}

TEST_F(IviAttributesTest, TheEngineStyleLibraryUsesItsGenericFunctions) {
    Place(ZB_SIM_IVI_ENGINE, "ivi.dll");
    // Two more parts name the functions for getting and setting. They follow the prefix and the
    // file name, so the order of the parts matters.
    m_info = Info({"SIMENG", "ivi.dll", "SimEng_GetAttribute", "SimEng_SetAttribute"});
    uint32_t const refnum = Session();
    int32_t i32 = 0;
    EXPECT_EQ(Call(kIviGet, refnum, 10, &i32, kIviTypeInt32), kViSuccess);
    EXPECT_EQ(i32, 7);
    i32 = 11;
    EXPECT_EQ(Call(kIviSet, refnum, 10, &i32, kIviTypeInt32), kViSuccess);
    EXPECT_EQ(Call(kIviGet, refnum, 10, &i32, kIviTypeInt32), kViSuccess);
    EXPECT_EQ(i32, 11);
    double real = 1.75;
    EXPECT_EQ(Call(kIviSet, refnum, 11, &real, kIviTypeReal64), kViSuccess);
    real = 0;
    EXPECT_EQ(Call(kIviGet, refnum, 11, &real, kIviTypeReal64), kViSuccess);
    EXPECT_EQ(real, 1.75);
    // Booleans are reduced to 0 or 1 on this path too: the 5 reads back as 1.
    uint8_t flag = 5;
    EXPECT_EQ(Call(kIviSet, refnum, 12, &flag, kIviTypeBoolean), kViSuccess);
    flag = 0;
    EXPECT_EQ(Call(kIviGet, refnum, 12, &flag, kIviTypeBoolean), kViSuccess);
    EXPECT_EQ(flag, 1);
    LStrHandle text = nullptr;
    EXPECT_EQ(Call(kIviGet, refnum, 13, &text, kIviTypeString), kViSuccess);
    EXPECT_EQ(Text(text), "engine text");
    DSDisposeHandle(reinterpret_cast<UHandle>(text));
    EXPECT_EQ(Call(kIviReset, refnum, 10, nullptr, 0), kViSuccess);

    // A failure clears the engine's error information; no driver text.
    EXPECT_EQ(Call(kIviGet, refnum, 99, &i32, kIviTypeInt32), kUnknownAttr);
    EXPECT_EQ(m_error.code, kUnknownAttr);
    // The code alone reaches the cluster, so the mark that introduces a driver text must not
    // appear in the source.
    EXPECT_EQ(Source().find("<ERR>"), std::string::npos);
    EXPECT_EQ(VDisposeSesn(refnum), kViSuccess);
}

TEST_F(IviAttributesTest, SwitchingBackToTheClassSessionNeedsOne) {
    // Neither refnum 0 nor a reference to a name without an open session has anything to switch
    // back to.
    EXPECT_EQ(IVISetToClassSesn(0), kIviNoSessionToSwitch);
    EXPECT_EQ(IVISetToClassSesn(Ref("DMM2", true)), kIviNoSessionToSwitch);
    uint32_t const refnum = Session();
    {
        // The lock covers the use of the record pointer. The inner block releases it before
        // IVISetToClassSesn runs.
        RefObjLock const lock;
        VRecordOf(refnum)->useSpecific = 1;
    }
    EXPECT_EQ(IVISetToClassSesn(refnum), kViSuccess);
    EXPECT_EQ(Record(refnum).useSpecific, 0);
}

}  // namespace ZB_FILE_LOCAL
