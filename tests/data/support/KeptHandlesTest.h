// A test with the data services in place whose handles, once kept, are
// disposed when it ends.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "manager/memory/MemoryManager.h"
#include "DataServicesScope.h"

class KeptHandlesTest : public ::testing::Test {
protected:
    ~KeptHandlesTest() override {
        for (DSHandle h : m_handles)
            DSDisposeHandle(h);
    }
    DSHandle Keep(DSHandle h) {
        m_handles.push_back(h);
        return h;
    }

    DataServicesScope m_scope;
    std::vector<DSHandle> m_handles;
};
