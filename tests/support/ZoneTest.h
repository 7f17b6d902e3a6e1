#pragma once

// Fixture for tests that allocate in the memory zone.

#include <gtest/gtest.h>

#include "manager/memory/MemoryManager.h"
#include "support/HookSlotsRestored.h"
#include "support/ProcessZone.h"

// The process zone is up and no allocation failure is pending.
class ZoneTest : public ::testing::Test {
protected:
    // The hooks as the test found them, put back after it.
    HookSlotsRestored const m_hooks;

    void SetUp() override {
        ASSERT_EQ(EnsureProcessZone(), mgNoErr);
        MemInjectAllocFailures(0);
    }
    void TearDown() override { MemInjectAllocFailures(0); }
};
