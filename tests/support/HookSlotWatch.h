// A listener of the test program that fails a test, or a test suite around
// its tests, that leaves a hook slot holding another procedure than it found,
// naming the slots; it puts them back, so the next test starts as this one
// did.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "manager/report/HookCensus.h"

class HookSlotWatch : public testing::EmptyTestEventListener {
public:
    void OnTestSuiteStart(testing::TestSuite const&) override;
    void OnTestStart(testing::TestInfo const&) override;
    void OnTestEnd(testing::TestInfo const&) override;
    void OnTestSuiteEnd(testing::TestSuite const&) override;

private:
    std::unique_ptr<HookSlotValues> m_suite;
    std::unique_ptr<HookSlotValues> m_test;
};
