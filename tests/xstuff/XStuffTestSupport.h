// The extension nodes' value types, abilities and conversions under test:
// the memory zone, the built-in type table for the life of a fixture, and
// the release of object references recorded instead of made.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "diagram/calls/VIServerNodeHooks.h"
#include "support/HookSlotsRestored.h"
#include "support/ProcessZone.h"
#include "typedesc/support/BuiltInTableScope.h"
#include "typedesc/support/EngineTDServices.h"

inline std::vector<uint32_t>& ReleasedRefs() {
    static std::vector<uint32_t> refs;
    return refs;
}

class XStuffTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(EnsureProcessZone(), mgNoErr);
        ASSERT_EQ(BuiltInTableScope::Make(), mgNoErr);
        ReleasedRefs().clear();
        gZBObjRefRelease.store([](int32_t, uint32_t ref) {
            ReleasedRefs().push_back(ref);
            return MgErr{mgNoErr};
        });
    }
    void TearDown() override { ReleasedRefs().clear(); }

    HookSlotsRestored const m_hooks;
    EngineTDServices const m_services;
    BuiltInTableScope const m_table;
};
