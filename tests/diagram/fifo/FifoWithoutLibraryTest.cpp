// Real-time FIFOs with no FIFO library in the resource folder: the load
// error and its retry, creations that fail with the library's absence, and
// the slots that serve the routines.
#include <gtest/gtest.h>

#include "diagram/fifo/FifoServices.h"
#include "diagram/fifo/FifoTestSupport.h"
#include "manager/app/GenCallbackSlots.h"

namespace ZB_FILE_LOCAL {

using fifo_test::FifoTest;

using FifoWithoutLibraryTest = FifoTest;

TEST_F(FifoWithoutLibraryTest, CreationFailsBeforeAndAfterTheLoadAttempt) {
    MagicCookie_t refnum = 5;
    EXPECT_EQ(Create("A", &refnum), kFifoNoLibraryYet);
    EXPECT_EQ(refnum, 0u);
    EXPECT_EQ(RTFIFOSysInit(), fnfErr);
    EXPECT_EQ(Create("A", &refnum), kFifoNoLibrary);
    EXPECT_EQ(Create(nullptr, &refnum), kFifoNoLibrary);
    EXPECT_TRUE(FIFOID::M_fifoNameMap().empty());
}

TEST_F(FifoWithoutLibraryTest, TheLoadIsTriedAgainOnEveryCall) {
    EXPECT_EQ(RTFIFOSysInit(), fnfErr);
    EXPECT_EQ(RTFIFOSysInit(), fnfErr);
    EXPECT_TRUE(m_reports.contains("Couldn't load the required RT FIFO library functions"));
    // The library that arrives later is found by the next call.
    PlaceLibrary();
    EXPECT_EQ(RTFIFOSysInit(), mgNoErr);
    MagicCookie_t refnum = 0;
    EXPECT_EQ(Create("A", &refnum), mgNoErr);
    EXPECT_EQ(Delete(refnum), mgNoErr);
}

TEST_F(FifoWithoutLibraryTest, EveryEntryAnswersOnItsFallback) {
    ASSERT_EQ(RTFIFOSysInit(), fnfErr);
    for (int e = 0; e < kFifoEntryCount; ++e)
        EXPECT_TRUE(FifoEntryOnFallback(static_cast<FifoEntry>(e))) << gFIFODLLEntryNames[e];
    uint32_t bytes = 0, flag = 1, left = 0;
    int32_t value = 0;
    EXPECT_EQ(FifoProc<ReadCNBFIFOProc>(kFifoRead)(nullptr, &value, &bytes, 0, &flag, &left, 0), kFifoNoLibrary);
    EXPECT_EQ(FifoProc<WriteCNBFIFOProc>(kFifoWrite)(nullptr, &value, 4, 0, &flag, &left, 0), kFifoNoLibrary);
    EXPECT_EQ(FifoProc<ResetCallbackCNBFIFOProc>(kFifoResetCallback)(1), kFifoNoLibrary);
    EXPECT_EQ(FifoProc<UnreserveCallbackCNBFIFOProc>(kFifoUnreserveCallback)(1), kFifoNoLibrary);
    EXPECT_EQ(FifoProc<CreateCNBFIFOProc>(kFifoCreate)(4, 4, 0, 0), nullptr);
    // Compiled code sees 0 from reset and unreserve.
    EXPECT_EQ(RTFIFOReset(1), mgNoErr);
    EXPECT_EQ(RTFIFOUnreserve(1), mgNoErr);
}

TEST_F(FifoWithoutLibraryTest, TheSlotsServeEveryRoutineWithoutStandIns) {
    ASSERT_EQ(InstallFIFOServices(), mgNoErr);
    struct Row {
        int32_t slot;
        uintptr_t routine;
    } const rows[] = {
        {843, reinterpret_cast<uintptr_t>(&RTFIFOSysInit)},      {844, reinterpret_cast<uintptr_t>(&RTFIFOReset)},
        {845, reinterpret_cast<uintptr_t>(&RTFIFOUnreserve)},    {846, reinterpret_cast<uintptr_t>(&RTFIFOCreate)},
        {847, reinterpret_cast<uintptr_t>(&RTFIFORead)},         {848, reinterpret_cast<uintptr_t>(&RTFIFOWrite)},
        {849, reinterpret_cast<uintptr_t>(&RTFIFODelete)},       {850, reinterpret_cast<uintptr_t>(&RTFIFOReadArray)},
        {851, reinterpret_cast<uintptr_t>(&RTFIFOWriteArray)},   {852, reinterpret_cast<uintptr_t>(&RTFIFOReadWaveform)},
        {853, reinterpret_cast<uintptr_t>(&RTFIFOWriteWaveform)},
    };
    for (Row const& r : rows)
        EXPECT_EQ(GenCallbackSlotRoutine(r.slot), r.routine) << r.slot;

    auto const slot = [](int32_t n) { return GenCallbackSlotRoutine(n); };
    EXPECT_EQ(reinterpret_cast<MgErr (*)()>(slot(843))(), fnfErr);
    EXPECT_EQ(reinterpret_cast<MgErr (*)(uint32_t)>(slot(844))(3), mgNoErr);
    EXPECT_EQ(reinterpret_cast<MgErr (*)(uint32_t)>(slot(845))(3), mgNoErr);
    MagicCookie_t refnum = 0;
    uint8_t created = 0;
    fifo_test::FifoShape const shape;
    EXPECT_EQ(reinterpret_cast<decltype(&RTFIFOCreate)>(slot(846))(4, 1, 0, nullptr, 1, 4, 0, 0, 1, &created, &refnum,
                                                                  shape.modes),
              kFifoNoLibrary);
    int32_t value = 0;
    uint8_t timedOut = 0;
    EXPECT_EQ(reinterpret_cast<decltype(&RTFIFORead)>(slot(847))(&refnum, &value, &timedOut, 0, nullptr, 0),
              kFifoBadRefnum);
    EXPECT_EQ(timedOut, 1);
    EXPECT_EQ(reinterpret_cast<decltype(&RTFIFOWrite)>(slot(848))(&refnum, &value, nullptr, 0, nullptr, 0),
              kFifoBadRefnum);
    EXPECT_EQ(reinterpret_cast<decltype(&RTFIFODelete)>(slot(849))(&refnum, 1), kFifoBadRefnum);
    UHandle array = nullptr;
    EXPECT_EQ(reinterpret_cast<decltype(&RTFIFOReadArray)>(slot(850))(&refnum, &array, nullptr, 0, nullptr, 0),
              kFifoBadRefnum);
    EXPECT_EQ(array, nullptr);
    EXPECT_EQ(reinterpret_cast<decltype(&RTFIFOWriteArray)>(slot(851))(&refnum, nullptr, nullptr, 0, nullptr, 0),
              kFifoBadRefnum);
    EXPECT_EQ(reinterpret_cast<decltype(&RTFIFOReadWaveform)>(slot(852))(&refnum, nullptr, nullptr, 0, nullptr, 0),
              kFifoBadRefnum);
    EXPECT_EQ(reinterpret_cast<decltype(&RTFIFOWriteWaveform)>(slot(853))(&refnum, nullptr, nullptr, 0, nullptr, 0),
              kFifoBadRefnum);
    EXPECT_FALSE(m_reports.contains("is not served yet"));
}

}  // namespace ZB_FILE_LOCAL
