// Shared set-up of the memory manager tests: the process zone is up, the switches
// are at their defaults and every report is captured.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "manager/memory/MemoryFullInfo.h"
#include "manager/memory/MemoryManager.h"
#include "support/CapturedReports.h"
#include "support/HookSlotsRestored.h"
#include "support/ProcessZone.h"

// The zone's four counters.
inline std::vector<uint32_t> Counters() {
    std::vector<uint32_t> c(4);
    MemGetCounters(c.data());
    return c;
}

class MemoryTest : public ::testing::Test {
protected:
    // The hooks as the test found them, put back after it.
    HookSlotsRestored const m_hooks;

    void SetUp() override {
        ASSERT_EQ(EnsureProcessZone(), mgNoErr);
        Reset();
    }
    void TearDown() override { Reset(); }

    static void Reset() {
        gMemoryDebugger = false;
        gCheckHighWaterMarks = false;
        MemInjectAllocFailures(0);
        MMClearMemFullInfo();
        SetMemoryCheckFunc(nullptr);
    }

    CapturedReports m_reports;
};
