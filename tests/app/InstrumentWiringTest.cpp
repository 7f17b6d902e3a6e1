// GPIB, image acquisition and generic sessions as the real start-up leaves
// them: their callback slots serve their routines, GPIB is set up once and
// closed at shutdown, and the validity test of compiled code knows live,
// closed and forged generic sessions.
#include <gtest/gtest.h>

#include "IO/instruments/GpibParse.h"
#include "IO/instruments/GpibTimeout.h"
#include "IO/instruments/GpibUnits.h"
#include "IO/instruments/PictraSessions.h"
#include "app/SandboxedEngine.h"
#include "editor/StartupStepHooks.h"
#include "manager/app/GenCallbackSlots.h"
#include "objmgr/sessions/GenericSessionExports.h"
#include "objmgr/sessions/GenericSessions.h"
#include "objmgr/sessions/RefObjRegistry.h"
#include "support/CapturedReports.h"
#include "support/LStrTestSupport.h"

namespace ZB_FILE_LOCAL {

using InstrumentWiringTest = SandboxedEngineTest;

TEST_F(InstrumentWiringTest, EveryGpibAndImageSlotServesItsRoutine) {
    for (int32_t slot = 291; slot <= 306; ++slot)
        EXPECT_NE(GenCallbackSlotRoutine(slot), 0u) << slot;
    // The slot holds a plain address, so the tests cast it back to the routine's own type before
    // calling. The decltype casts follow the declaration when a signature changes.
    EXPECT_EQ(GenCallbackSlotRoutine(291), reinterpret_cast<uintptr_t>(&ParseAddressString));
    EXPECT_EQ(GenCallbackSlotRoutine(305), reinterpret_cast<uintptr_t>(&MakeAddress));
    EXPECT_EQ(GenCallbackSlotRoutine(372), reinterpret_cast<uintptr_t>(&PictraGetAttribute));
    EXPECT_EQ(GenCallbackSlotRoutine(373), reinterpret_cast<uintptr_t>(&PictraSetAttribute));

    auto const parse = reinterpret_cast<decltype(&ParseAddressString)>(GenCallbackSlotRoutine(291));
    LStrHolder const text = HeldLStr("1:5+3");
    // The three outputs start at values that differ from the expected ones, so a routine that
    // leaves one unwritten fails here.
    int32_t board = -1;
    uint16_t address = 0;
    MgErr error = -1;
    EXPECT_EQ(parse(text.get(), &board, &address, &error), mgNoErr);
    EXPECT_EQ(board, 1);
    // The text names board 1, primary address 5 and secondary address 3. The low byte of 0x6305 is
    // the 5, and the high byte 0x63 is 0x60 + 3.
    EXPECT_EQ(address, 0x6305);
    EXPECT_EQ(error, 0);
    auto const timeout = reinterpret_cast<decltype(&SetGPIBTimeout)>(GenCallbackSlotRoutine(306));
    EXPECT_EQ(timeout(kGpibTimeoutQuery), 10000u);
}

TEST_F(InstrumentWiringTest, GpibIsSetUpOnceAtStartUp) {
    StartupStepHooks const& steps = GetStartupStepHooks();
    EXPECT_EQ(steps.gpibInit, &GPIBInit);
    ASSERT_NE(steps.gpibUnInit, nullptr);
    // The suite's set-up has already run the start-up, so the call below is the second one. It
    // still returns mgNoErr, and only the report tells it apart, so the capture must exist before
    // the call.
    CapturedReports reports;
    EXPECT_EQ(steps.gpibInit(), mgNoErr);
    EXPECT_TRUE(reports.contains("GPIBInit called twice?"));
}

class GenericSessionValidity : public InstrumentWiringTest, public testing::WithParamInterface<int32_t> {};

TEST_P(GenericSessionValidity, SlotFourTwentyKnowsLiveClosedAndForgedSessions) {
    int32_t const kind = GetParam();
    // The three kinds share the suite's one engine, and the kind in the name keeps their sessions
    // apart.
    LStrHolder const name = HeldLStr("wiring session " + std::to_string(kind));
    LStrHolder const kindName = HeldLStr("WiringKind");
    LStrHolder const className = HeldLStr("WiringClass");
    uint32_t refnum = 0;
    ASSERT_EQ(UDRegisterSesnKind(name.get(), 0x1234, kindName.get(), className.get(), kind, &refnum, -1, nullptr, 0,
                                 nullptr, nullptr),
              mgNoErr);
    ASSERT_NE(refnum, 0u);
    // This signature is written out by hand, so the compiler cannot notice when the routine in
    // slot 420 changes its parameters.
    auto const valid = reinterpret_cast<int32_t (*)(void*, uint32_t, int32_t, int16_t)>(GenCallbackSlotRoutine(420));
    ASSERT_NE(valid, nullptr);
    EXPECT_EQ(valid(nullptr, refnum, kind, 0), 1);
    // The mask flips bits of the upper half only and keeps the low 16 bits: 0x00010002 would
    // become 0x5A5B0002. A check that looked at the low half alone would accept it.
    EXPECT_EQ(valid(nullptr, refnum ^ 0x5A5A0000u, kind, 0), 0);
    EXPECT_EQ(GMDisposeSesn(refnum), mgNoErr);
    // Disposal alone must end the validity, while the refnum has yet to be removed from the
    // registry. The last check repeats the question after the removal.
    EXPECT_EQ(valid(nullptr, refnum, kind, 0), 0);
    RefObjRemove(refnum);
    EXPECT_EQ(valid(nullptr, refnum, kind, 0), 0);
}

INSTANTIATE_TEST_SUITE_P(UserDefinedKinds, GenericSessionValidity, testing::Values(20, 21, 29));

}  // namespace ZB_FILE_LOCAL
