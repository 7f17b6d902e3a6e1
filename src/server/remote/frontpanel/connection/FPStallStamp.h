// When a stall of a connection's writes began: set and cleared on the
// user-interface thread, read by the stall check of a send on any thread.
// 0 stands for no stall, so a reader that sees the stall's flag before its
// time never takes the stall for one as old as the clock.
#pragma once

#include <atomic>
#include <cstdint>

#include "manager/time/TimeManager.h"

class FPStallStamp {
public:
    void Begin() {
        uint32_t const now = MilliSecs();
        m_since = now != 0 ? now : 1;
    }
    void End() { m_since = 0; }
    // The stall began more than limitMs ago.
    bool Longer(int32_t limitMs) const {
        uint32_t const since = m_since;
        return since != 0 && MilliSecs() - since > static_cast<uint32_t>(limitMs);
    }

private:
    std::atomic<uint32_t> m_since{0};
};
