// The execution tests' surroundings: the thread manager with the test's
// thread as the user-interface thread, occurrences, configuration keys in
// memory, configuration tokens named "token<n>", and the execution systems
// brought up and down around a test.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "exec/kernel/ExecSystems.h"
#include "exec/kernel/ExecThreads.h"
#include "exec/sched/ExecVIServices.h"
#include "manager/BaseLayerHooks.h"
#include "manager/app/ZBCodeABI.h"
#include "manager/config/CfgToken.h"
#include "manager/threads/OccurrenceManager.h"
#include "platform/HostRootSandbox.h"
#include "support/CapturedReports.h"
#include "support/HookSlotsRestored.h"
#include "support/ProcessZone.h"
#include "support/TestConfig.h"

// Tokens name "token<n>", as for an application resource file without
// key names.
inline int32_t TestTokenKeys(int32_t, PStr) {
    return 1;
}

// A header with no data space behind it, for the queue tests.
struct TestHeader {
    DSHeader h{};
    explicit TestHeader(uint8_t priority = 1, uint32_t filter = 0) {
        h.verifier = kDataSpaceTag;
        h.priority = h.ownPriority = priority;
        h.filterKey = filter;
        h.topElement.ds = &h;
        h.topElement.index = 1;
        h.viEntry.element.ds = &h;
        h.viEntry.element.index = 2;
    }
    QElement* Top() { return &h.topElement; }
    QElement* Entry() { return &h.viEntry.element; }
};

// Thread manager, occurrences and token names for the fixture's life, and
// the configuration of a host root of its own.
class ExecSurroundings : public testing::Test {
protected:
    // The hooks as the test found them, put back after it.
    HookSlotsRestored const m_hooks;

    void SetUp() override {
        ASSERT_EQ(EnsureStartUpThread(), mgNoErr);
        InstallBaseLayerHooks();
        ASSERT_EQ(InitOccurrences(), mgNoErr);
        SetCfgTokenKeyProc(TestTokenKeys);
    }
    void TearDown() override {
        SetCfgTokenKeyProc(nullptr);
        SetExecStopBound(10000);
    }

    CapturedReports m_reports;
    HostRootSandbox m_root;
    TestConfig m_config;
};

// The systems up from the start of each test (after the keys the test's
// constructor set) and down at its end.
class ExecSystemsTest : public ExecSurroundings {
protected:
    void SetUp() override {
        ExecSurroundings::SetUp();
        Configure();
        ASSERT_EQ(InitExec(), mgNoErr);
    }
    void TearDown() override {
        FinishExec();
        ExecSurroundings::TearDown();
    }
    // Keys to set before the systems come up.
    virtual void Configure() {}
};
