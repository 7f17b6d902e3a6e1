/*
 * Takes one snapshot of the hooks around the suite and another around each test, and compares each
 * at its matching end. A test's changes are undone before the suite's comparison, which is left
 * with those made outside the tests.
 */
#include "support/HookSlotWatch.h"

#include <string>

namespace {

void ExpectUnchanged(std::unique_ptr<HookSlotValues> const& saved, char const* what) {
    if (!saved)
        return;
    HookNames const changed = saved->Changed();
    if (changed.empty())
        return;
    std::string names;
    for (std::string const& name : changed)
        names += "\n  " + name;
    ADD_FAILURE() << what << " left these hooks changed (restore them, e.g. with HookSlotsRestored):" << names;
    // Comes after the names are collected, since restoring removes the difference.
    saved->Restore();
}

}  // namespace

void HookSlotWatch::OnTestSuiteStart(testing::TestSuite const&) {
    m_suite = std::make_unique<HookSlotValues>();
}

void HookSlotWatch::OnTestStart(testing::TestInfo const&) {
    m_test = std::make_unique<HookSlotValues>();
}

void HookSlotWatch::OnTestEnd(testing::TestInfo const&) {
    ExpectUnchanged(m_test, "The test");
    m_test.reset();
}

void HookSlotWatch::OnTestSuiteEnd(testing::TestSuite const&) {
    ExpectUnchanged(m_suite, "The test suite, in its set-up or tear-down,");
    m_suite.reset();
}
