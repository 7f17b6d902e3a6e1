// Shared set-up of the format, time format and locale tests: the memory zone
// is up, the locale time record exists with its defaults, and every report is
// captured.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "manager/text/ZBSubString.h"
#include "manager/time/LocaleInfo.h"
#include "support/MemoryTestSupport.h"

inline std::string Str(ZBSubString const& s) {
    return s.Text() ? std::string(reinterpret_cast<char const*>(s.Text()), size_t(s.Length())) : std::string();
}

class FormatTest : public MemoryTest {
protected:
    void SetUp() override {
        MemoryTest::SetUp();
        GetLocaleTimeInfo()->InitLocaleTime();
        ASSERT_TRUE(GetLocaleTimeInfo()->HasRecord());
    }
    void TearDown() override {
        GetLocaleTimeInfo()->DisposeLocaleTime();
        MemoryTest::TearDown();
    }
};
