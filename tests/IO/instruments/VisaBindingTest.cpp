// The VISA library bound by name on first use: absent, partly there, its
// resource manager refusing or warning, the tag lists' sessions, the
// call-monitor library, and the shutdown that closes what is open.
#include <gtest/gtest.h>

#include "IO/instruments/VisaOps.h"
#include "IO/instruments/VisaReadWrite.h"
#include "IO/instruments/VisaTestSupport.h"

namespace ZB_FILE_LOCAL {

using namespace visa_test;

using VisaBindingTest = VisaTest;

// The enumerators index gVisaLib, so the table and the enumeration must keep the same order. A
// function added to one without the other shifts every later entry, and the spot checks from start
// to end catch that.
TEST_F(VisaBindingTest, TheTableNamesTheSixtyTwoFunctionsInOrderAndEndsInAnEmptyPair) {
    EXPECT_STREQ(gVisaLib[kViAssertTrigger].name, "viAssertTrigger");
    EXPECT_STREQ(gVisaLib[kViOpenDefaultRM].name, "viOpenDefaultRM");
    EXPECT_STREQ(gVisaLib[kViReadAsync].name, "viReadAsync");
    EXPECT_STREQ(gVisaLib[kViParseRsrc].name, "viParseRsrc");
    EXPECT_STREQ(gVisaLib[kViUsbControlOut].name, "viUsbControlOut");
    EXPECT_EQ(kVisaEntryCount, 62);
    // The entry after the last one has a null name and a null pointer, so the array holds 63 pairs
    // for 62 functions.
    EXPECT_EQ(gVisaLib[kVisaEntryCount].name, nullptr);
    EXPECT_EQ(gVisaLib[kVisaEntryCount].proc.load(), nullptr);
    ASSERT_EQ(VisaLoadLibrary(), kViSuccess);
    for (int i = 0; i < kVisaEntryCount; ++i)
        EXPECT_NE(gVisaLib[i].proc.load(), nullptr) << gVisaLib[i].name;
    // Loading also opens the default resource manager, so a nonzero session shows that both steps
    // worked.
    EXPECT_NE(gDefaultRMSesn.load(), 0u);
}

TEST_F(VisaBindingTest, WithoutTheLibraryAnOperationAnswersLibraryNotFoundAndTheNextTriesAgain) {
    UseLibrary(nullptr);
    // Ref makes the refnum without opening a session, so the library is first needed by VisaClear.
    uint32_t const refnum = Ref(kSerial);
    EXPECT_EQ(VisaClear(refnum, &m_map, kVisaEntry), kViErrorLibraryNFound);
    EXPECT_EQ(VisaLoadLibrary(), kViErrorLibraryNFound);
    EXPECT_EQ(gDefaultRMSesn.load(), 0u);
    UseLibrary(ZB_SIM_VISA_FULL);
    // The same refnum works as soon as the library is there, so the earlier failure was not
    // remembered and did not spoil the refnum.
    EXPECT_EQ(VisaClear(refnum, &m_map, kVisaEntry), kViSuccess);
    EXPECT_EQ(Count("viOpenDefaultRM"), 1);
}

TEST_F(VisaBindingTest, TheConfigurationWarningOfTheResourceManagerCountsAsBound) {
    // The status is a warning, not an error, and the resource manager session that comes with it
    // is kept.
    Inject("viOpenDefaultRM", kViWarnConfigNotLoaded);
    EXPECT_EQ(VisaLoadLibrary(), kViSuccess);
    EXPECT_NE(gDefaultRMSesn.load(), 0u);
}

TEST_F(VisaBindingTest, AFailingResourceManagerIsOpenedAgainByTheNextOperation) {
    Inject("viOpenDefaultRM", ZB_VI_STATUS(0xBFFF0011u));
    // The caller sees the general answer that the library was not found, not the injected status,
    // and the session stays 0.
    EXPECT_EQ(VisaLoadLibrary(), kViErrorLibraryNFound);
    EXPECT_EQ(gDefaultRMSesn.load(), 0u);
    EXPECT_EQ(VisaLoadLibrary(), kViSuccess);
    // The injected status applied to one call. The second load calls viOpenDefaultRM again, which
    // gives two calls in the log.
    EXPECT_EQ(Count("viOpenDefaultRM"), 2);
}

TEST_F(VisaBindingTest, ALibraryWithoutTheResourceManagerDoesNotBind) {
    UseLibrary(ZB_SIM_VISA_NOOPENRM);
    EXPECT_EQ(VisaLoadLibrary(), kViErrorLibraryNFound);
    EXPECT_EQ(VisaProc<void*>(kViOpenDefaultRM), nullptr);
    // The load failed, yet viOpen has its pointer. A non-null entry therefore does not show that
    // the library is ready for use.
    EXPECT_NE(VisaProc<void*>(kViOpen), nullptr);
}

TEST_F(VisaBindingTest, ALibraryWithoutAsynchronousFunctionsBindsAndTransfersSynchronously) {
    UseLibrary(ZB_SIM_VISA_NOASYNC);
    ASSERT_EQ(VisaLoadLibrary(), kViSuccess);
    // The asynchronous functions are optional: their entries stay null while the load still
    // succeeds.
    EXPECT_EQ(VisaProc<void*>(kViReadAsync), nullptr);
    EXPECT_EQ(VisaProc<void*>(kViWriteAsync), nullptr);
    uint32_t const refnum = Open(kSerial);
    ASSERT_EQ(Sim<int (*)(char const*, char const*, uint32_t)>("zbsim_visa_queue_response")(kSerial, "42", 2), 0);
    LStrHandle data = nullptr;
    uint32_t got = 0;
    VisaIOState state{0, 1, 7, 0};
    // The state asks for an asynchronous start, but without viReadAsync the read runs inside this
    // call. Both bytes arrive at once, and no poll is needed.
    EXPECT_EQ(VisaRead(refnum, &data, 16, &got, &state, &m_map, kVisaEntry), mgNoErr);
    EXPECT_EQ(state.status, kViSuccess);
    EXPECT_EQ(state.pending, 0);
    EXPECT_EQ(got, 2u);
    EXPECT_EQ(Text(data), "42");
    DSDisposeHandle(reinterpret_cast<UHandle>(data));
    VisaIOState write{0, 1, 7, 0};
    uint32_t sent = 0;
    EXPECT_EQ(VisaWrite(refnum, L("*IDN?"), &sent, &write, &m_map, kVisaEntry), mgNoErr);
    EXPECT_EQ(write.pending, 0);
    EXPECT_EQ(sent, 5u);
    // The write went through the synchronous viWrite, once for the whole string.
    EXPECT_EQ(Count("viWrite ASRL1::INSTR"), 1);
}

TEST_F(VisaBindingTest, AMissingFunctionAnswersFifteenForItsOperationsOnly) {
    UseLibrary(ZB_SIM_VISA_NOASYNC);
    ASSERT_EQ(VisaLoadLibrary(), kViSuccess);
    uint32_t const refnum = Open(kSerial);
    // VisaCall checks the entry before it calls through it, so a null pointer becomes a status and
    // not a crash.
    EXPECT_EQ(VisaCall(kViReadAsync, ViSession{1}), kVisaFunctionNotBound);
    EXPECT_EQ(VisaClear(refnum, &m_map, kVisaEntry), kViSuccess);
}

TEST_F(VisaBindingTest, EachTagListOpensItsOwnResourceManagerOnce) {
    ViSession visa = 0;
    ViSession again = 0;
    ViSession ivi = 0;
    // The first request opens a session for list 0 and the second returns the same one, while list
    // 1 gets another.
    EXPECT_EQ(VGetTagRMSesn(&visa, 0), kViSuccess);
    EXPECT_EQ(VGetTagRMSesn(&again, 0), kViSuccess);
    EXPECT_EQ(VGetTagRMSesn(&ivi, 1), kViSuccess);
    EXPECT_NE(visa, 0u);
    EXPECT_EQ(again, visa);
    EXPECT_NE(ivi, visa);
    EXPECT_NE(ivi, gDefaultRMSesn.load());
    // The three are the default resource manager, opened when the library is bound, and one for
    // each of the two lists.
    EXPECT_EQ(Count("viOpenDefaultRM"), 3);
    EXPECT_EQ(VGetTagRMSesn(&visa, 2), mgArgErr);
}

TEST_F(VisaBindingTest, ARefusedRefreshAttributeReadsAsZero) {
    ViSession rm = 0;
    ASSERT_EQ(VGetTagRMSesn(&rm, 0), kViSuccess);
    // Two words filled with a pattern show how much is written: the first becomes 0 and the second
    // keeps 0x5555. The attribute is 16 bits wide, and a wider write would run past the caller's
    // variable.
    uint16_t value[2] = {0x5555, 0x5555};
    EXPECT_EQ(VTagGetAttribute(rm, kViAttrTagRefresh, value), kViSuccess);
    EXPECT_EQ(value[0], 0);
    EXPECT_EQ(value[1], 0x5555);
}

TEST_F(VisaBindingTest, TheCallMonitorLibraryIsTriedOnceAndThenReportsFileNotFound) {
    // The first error comes from the loader, so its exact value is left open. The second call
    // reports fnfErr from the remembered failure.
    EXPECT_NE(QlBroltLoad(), mgNoErr);
    EXPECT_EQ(QlBroltLoad(), fnfErr);
    for (int32_t i = 0; i < kQlBroltEntryCount; ++i)
        EXPECT_EQ(QlBroltProc(i), nullptr);
    EXPECT_STREQ(gQlBroltNames[0], "QlBroltGetCookie");
    EXPECT_STREQ(gQlBroltNames[kQlBroltEntryCount - 1], "QlBroltGetVersion");
}

TEST_F(VisaBindingTest, ACallMonitorLibraryMissingANameIsUnloaded) {
    // The VISA simulator has none of the monitor's names.
    rtlib::ResourceFolderCopy const monitor(ZB_SIM_VISA_FULL, kQlBroltLibraryName);
    ASSERT_TRUE(monitor.Placed());
    EXPECT_EQ(QlBroltLoad(), kExtCodeSymbolNotFound);
    // A failed lookup is remembered like a missing file: the next call answers fnfErr although the
    // file is still in place.
    EXPECT_EQ(QlBroltLoad(), fnfErr);
}

TEST_F(VisaBindingTest, ShutdownClosesEachVisaSessionOnceAndNoIviSession) {
    uint32_t const serial = Open(kSerial);
    uint32_t const gpib = Open(kGpib5);
    uint32_t ivi = 0;
    TDR const iviType = TDRIVIRefnum();
    // Session 0x7777 was not opened by the simulator. If the shutdown passed it to viClose, the
    // log would show a close of an unknown session, the "viClose ?" counted below.
    ASSERT_EQ(VNewSesnCore(L("DMM"), 0x7777, &ivi, &iviType, true), kViSuccess);
    ASSERT_NE(serial, gpib);
    EXPECT_EQ(VisaUninit(), mgNoErr);
    EXPECT_EQ(Count("viClose ASRL1::INSTR"), 1);
    EXPECT_EQ(Count("viClose GPIB0::5::INSTR"), 1);
    EXPECT_EQ(Count("viClose ?"), 0);
    EXPECT_EQ(Count("viClose rm"), 1);
    EXPECT_EQ(gDefaultRMSesn.load(), 0u);
    // Both refnums read as not open, including the IVI one whose session was not closed through
    // VISA.
    EXPECT_EQ(VIsSesnOpen(serial), 0);
    EXPECT_EQ(VIsSesnOpen(ivi), 0);
    // A second shutdown finds nothing open and still succeeds, which matters because a test may
    // shut down before its fixture does.
    EXPECT_EQ(VisaUninit(), mgNoErr);
}

}  // namespace ZB_FILE_LOCAL
