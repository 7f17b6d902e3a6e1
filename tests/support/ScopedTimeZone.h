// The C library's time zone (TZ) set for a scope and put back afterwards.
#pragma once

#include <cstdlib>
#include <ctime>
#include <string>

class ScopedTimeZone {
public:
    explicit ScopedTimeZone(char const* tz) {
        char const* old = std::getenv("TZ");
        m_hadOld = old != nullptr;
        if (m_hadOld)
            m_old = old;
        Set(tz);
    }
    ~ScopedTimeZone() {
        if (m_hadOld)
            setenv("TZ", m_old.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    ScopedTimeZone(ScopedTimeZone const&) = delete;
    ScopedTimeZone& operator=(ScopedTimeZone const&) = delete;

    // Changes the zone; the one saved at construction still comes back.
    static void Set(char const* tz) {
        setenv("TZ", tz, 1);
        tzset();
    }

private:
    bool m_hadOld = false;
    std::string m_old;
};
