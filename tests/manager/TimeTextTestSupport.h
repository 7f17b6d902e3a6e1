// Set-up of the time text tests: the format test set-up with the C library's
// time zone set for the test and restored afterwards.
#pragma once

#include <cstdlib>
#include <ctime>
#include <string>

#include "FormatTestSupport.h"

class TimeTextTest : public FormatTest {
protected:
    void SetUp() override {
        FormatTest::SetUp();
        char const* old = std::getenv("TZ");
        m_hadTZ = old != nullptr;
        m_oldTZ = old ? old : "";
        SetZone("UTC");
    }
    void TearDown() override {
        if (m_hadTZ)
            setenv("TZ", m_oldTZ.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
        FormatTest::TearDown();
    }
    static void SetZone(char const* zone) {
        setenv("TZ", zone, 1);
        tzset();
    }

private:
    bool m_hadTZ = false;
    std::string m_oldTZ;
};
