// Set-up of the time text tests: the format test set-up with the C library's
// time zone set for the test and restored afterwards.
#pragma once

#include <optional>

#include "support/FormatTestSupport.h"
#include "support/ScopedTimeZone.h"

class TimeTextTest : public FormatTest {
protected:
    void SetUp() override {
        FormatTest::SetUp();
        m_zone.emplace("UTC");
    }
    void TearDown() override {
        m_zone.reset();
        FormatTest::TearDown();
    }
    static void SetZone(char const* zone) { ScopedTimeZone::Set(zone); }

private:
    std::optional<ScopedTimeZone> m_zone;
};
