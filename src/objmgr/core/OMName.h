// The three names of a class or function, each an owned Pascal string in a
// pointer block (null when missing).
#pragma once

#include "manager/report/MgErr.h"
#include "manager/text/ZbString.h"

class OMName {
public:
    // first = a; second = b, else a; third = c, else a. A name that cannot
    // be allocated throws the error code 2 (an int).
    OMName(ConstPStr a, ConstPStr b, ConstPStr c);
    ~OMName();
    OMName(OMName const&) = delete;
    OMName& operator=(OMName const&) = delete;

    // 1 for a missing string; 2 without memory (the old one is gone); else 0.
    MgErr SetFirst(ConstPStr s) { return Set(&m_first, s); }
    MgErr SetSecond(ConstPStr s) { return Set(&m_second, s); }
    MgErr SetThird(ConstPStr s) { return Set(&m_third, s); }
    ConstPStr First() const { return m_first; }
    ConstPStr Second() const { return m_second; }
    ConstPStr Third() const { return m_third; }
    void FreeAll();

private:
    static MgErr Set(PStr* slot, ConstPStr s);

    PStr m_first = nullptr;
    PStr m_second = nullptr;
    PStr m_third = nullptr;
};
