// Instrument I/O as the real start-up leaves it: the VISA manager binds the
// library in the sandbox's resource folder once and closes it at shutdown,
// a start-up without the library still succeeds, every VISA slot serves its
// routine, and the validity test knows open, closed and forged sessions.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "IO/instruments/IviAttributes.h"
#include "IO/instruments/IviSessions.h"
#include "IO/instruments/VisaEvents.h"
#include "IO/instruments/VisaLib.h"
#include "IO/instruments/VisaOps.h"
#include "IO/instruments/VisaSessions.h"
#include "app/SandboxedEngine.h"
#include "editor/StartupStepHooks.h"
#include "manager/app/GenCallbackSlots.h"
#include "manager/text/StringLStr.h"
#include "objmgr/sessions/RefObjRegistry.h"
#include "platform/PlatformModules.h"
#include "typedesc/core/dstm/DSTM.h"
#include "typedesc/refnum/TDIORefnumKinds.h"

namespace ZB_FILE_LOCAL {

// A simulator library stands in for VISA, so the tests can see which library calls the engine
// really made. The suite's set-up puts the simulator in place and then starts one engine for all
// tests of the suite. The tests fetch routines by number from the callback slot table, call them
// and compare the simulator's journal with what they expect. The first test closes the manager
// itself and no test starts it again, so a later test must not count on an open default session.
// The last test has a suite of its own, for which no simulator is put in place.
constexpr char kLibraryFolder[] = "/c/ql-rt/system";

// The engine started with the VISA simulator in its resource folder; the
// test holds the simulator loaded too, to read its journal after shutdown.
class VisaWiringTest : public SandboxedEngineTest {
protected:
    // Hides the base's set-up instead of calling it, because the library must lie in the sandbox
    // before the engine starts.
    static void SetUpTestSuite() {
        s_hooks = std::make_unique<HookSlotsRestored>();
        s_sandbox = std::make_unique<HostRootSandbox>();
        std::filesystem::create_directories(s_sandbox->Host(kLibraryFolder));
        std::string const placed = s_sandbox->Host(std::string(kLibraryFolder) + "/" + kVisaLibraryName);
        std::filesystem::copy_file(ZB_SIM_VISA_FULL, placed);
        // Loads the copy the engine will find, not the file it was copied from: a library loaded
        // from a second file has its own static data, and its journal would stay empty.
        s_sim = VxLoadLibraryFromPath(placed.c_str(), 0);
        // The reset comes before the start, so that the journal still holds what the start-up
        // itself calls. A failed load is reported by SetUp.
        if (s_sim)
            Sim<void (*)()>("zbsim_visa_reset")();
        s_started = StartEngine(*s_sandbox);
    }
    static void TearDownTestSuite() {
        // The engine goes first, while the test's own hold keeps the library loaded for the
        // closing calls.
        SandboxedEngineTest::TearDownTestSuite();
        if (s_sim)
            VxFreeLibrary(s_sim, 0);
        s_sim = nullptr;
    }
    void SetUp() override {
        SandboxedEngineTest::SetUp();
        // A fatal failure here keeps the test body from running, which matters because Count calls
        // what Sim returns without a check.
        ASSERT_NE(s_sim, nullptr);
    }
    // Fn is the full function pointer type and must match the exported symbol, since the cast
    // checks nothing. An unknown name gives null.
    template <class Fn>
    static Fn Sim(char const* name) {
        char* value = nullptr;
        return moduleSymFind(s_sim, name, &value) == OK ? reinterpret_cast<Fn>(value) : nullptr;
    }
    static int Count(std::string const& line) {
        std::vector<char> text(16384);
        Sim<size_t (*)(char*, size_t)>("zbsim_visa_journal")(text.data(), text.size());
        // With a newline in front, the first line of the journal is found like the others, and
        // only whole lines count: "viOpen" does not match "viOpenDefaultRM".
        std::string const j = "\n" + std::string(text.data());
        int n = 0;
        // The search goes on one character after a hit, because equal neighbours share a newline:
        // in "\nA\nA\n" the hits are at 0 and 2, and a step over the whole match would miss the
        // second.
        for (size_t at = j.find("\n" + line + "\n"); at != std::string::npos; at = j.find("\n" + line + "\n", at + 1))
            ++n;
        return n;
    }
    static inline MODULE_ID s_sim = nullptr;
};

TEST_F(VisaWiringTest, TheManagerBindsOnceAtStartUpAndItsCloseEndsEverySession) {
    EXPECT_NE(gDefaultRMSesn.load(), 0u);
    EXPECT_EQ(Count("viOpenDefaultRM"), 1);
    LStrHandle name = nullptr;
    ASSERT_EQ(LStrFromPtr(&name, 12, "ASRL1::INSTR"), mgNoErr);
    uint32_t refnum = 0;
    ASSERT_EQ(RefObjFindOrAdd(name, &refnum, TDRVisaRefnum(), false, true, nullptr), mgNoErr);
    DSDisposeHandle(reinterpret_cast<UHandle>(name));
    DSTM map;
    ASSERT_EQ(map.AppendEntry(DSTMEntry(TDRVisaRefnum(), 0)), mgNoErr);
    // decltype only borrows the routine's type; the address called comes from the slot, so the
    // call also tests the table.
    auto const clear = reinterpret_cast<decltype(&VisaClear)>(GenCallbackSlotRoutine(324));
    ASSERT_NE(clear, nullptr);
    EXPECT_EQ(clear(refnum, &map, 0), kViSuccess);
    EXPECT_EQ(Count("viOpen ASRL1::INSTR mode=4 tmo=0"), 1);

    // The validity test of compiled code over an open, a closed and a forged refnum.
    auto const valid = reinterpret_cast<int32_t (*)(void*, uint32_t, int32_t, int16_t)>(GenCallbackSlotRoutine(420));
    ASSERT_NE(valid, nullptr);
    EXPECT_EQ(valid(nullptr, refnum, 14, 0), 1);
    // The mask changes bits of the upper half only; the lower 16 bits stay those of the live
    // refnum.
    EXPECT_EQ(valid(nullptr, refnum ^ 0x5A5A0000u, 14, 0), 0);
    auto const close = reinterpret_cast<decltype(&VisaClose)>(GenCallbackSlotRoutine(312));
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close(refnum), kViSuccess);
    // Closing ends the session but not the refnum, which stays registered until RefObjRemove;
    // hence the next clear can open it again.
    EXPECT_EQ(valid(nullptr, refnum, 14, 0), 0);
    EXPECT_EQ(clear(refnum, &map, 0), kViSuccess);  // opened again

    GetStartupStepHooks().closeVisaManager();
    EXPECT_EQ(gDefaultRMSesn.load(), 0u);
    // One close comes from the close slot, the other from the manager ending the session that the
    // second clear opened.
    EXPECT_EQ(Count("viClose ASRL1::INSTR"), 2);
    EXPECT_EQ(Count("viClose rm"), 1);
    RefObjRemove(refnum);
}

TEST_F(VisaWiringTest, EveryVisaSlotServesItsRoutine) {
    // The loop finds empty slots only; the address comparisons below would also catch routines
    // that sit in the wrong slot.
    for (int32_t slot = 307; slot <= 359; ++slot)
        EXPECT_NE(GenCallbackSlotRoutine(slot), 0u) << slot;
    EXPECT_EQ(GenCallbackSlotRoutine(316), reinterpret_cast<uintptr_t>(&VisaEnableEvent));
    EXPECT_EQ(GenCallbackSlotRoutine(319), reinterpret_cast<uintptr_t>(&VisaWaitOnEvent));
    EXPECT_EQ(GenCallbackSlotRoutine(357), reinterpret_cast<uintptr_t>(&IVIAttribute));
    EXPECT_EQ(GenCallbackSlotRoutine(358), reinterpret_cast<uintptr_t>(&IVISetToSpecificSesn));
    EXPECT_EQ(GenCallbackSlotRoutine(359), reinterpret_cast<uintptr_t>(&IVISetToClassSesn));
    EXPECT_EQ(GenCallbackSlotRoutine(343), reinterpret_cast<uintptr_t>(&VisaOpen));
    EXPECT_EQ(GenCallbackSlotRoutine(356), reinterpret_cast<uintptr_t>(&VisaUSBCtrlOut));
    EXPECT_STREQ(GenCallbackSlotName(331), "VisaAccess");
}

TEST_F(VisaWiringTest, TheValidityTestKnowsOpenAndClosedIVISessions) {
    LStrHandle name = nullptr;
    ASSERT_EQ(LStrFromPtr(&name, 4, "DMM1"), mgNoErr);
    DSTM map;
    ASSERT_EQ(map.AppendEntry(DSTMEntry(TDRIVIRefnum(), 0)), mgNoErr);
    uint32_t refnum = 0;
    ASSERT_EQ(VNewSesn(name, 0x500, &refnum, &map, 0), kViSuccess);
    DSDisposeHandle(reinterpret_cast<UHandle>(name));
    auto const valid = reinterpret_cast<int32_t (*)(void*, uint32_t, int32_t, int16_t)>(GenCallbackSlotRoutine(420));
    ASSERT_NE(valid, nullptr);
    EXPECT_EQ(valid(nullptr, refnum, 15, 0), 1);
    EXPECT_EQ(VDisposeSesn(refnum), kViSuccess);
    EXPECT_EQ(valid(nullptr, refnum, 15, 0), 0);
    RefObjRemove(refnum);
}

using VisaAbsentWiringTest = SandboxedEngineTest;

// The alias gives this test a suite name and the base's plain set-up. The hooks must stay set
// although the bind failed, and a later load must report the missing library as an error.
TEST_F(VisaAbsentWiringTest, WithoutTheLibraryTheStartUpGoesOnAndAnOperationTriesAgain) {
    EXPECT_EQ(gDefaultRMSesn.load(), 0u);
    EXPECT_EQ(VisaLoadLibrary(), kViErrorLibraryNFound);
    EXPECT_NE(GetStartupStepHooks().initVisaManager, nullptr);
    EXPECT_NE(GetStartupStepHooks().closeVisaManager, nullptr);
}

}  // namespace ZB_FILE_LOCAL
