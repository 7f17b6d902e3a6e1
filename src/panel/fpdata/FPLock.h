// The locks of the front-panel data (an update queue, the update batch, a
// transfer record, a chart record): none is ever held while another is
// taken. A nested one is reported and counted.
#pragma once

#include <cstdint>

#include "manager/report/ThMutex.h"

namespace zb::fpdata {

class FPLock {
public:
    explicit FPLock(ThMutex m);
    ~FPLock();
    FPLock(FPLock const&) = delete;
    FPLock& operator=(FPLock const&) = delete;

private:
    ThMutex m_mutex;
};

// How many times one of these locks was taken while the thread held another.
int32_t FPLockNestings();

}  // namespace zb::fpdata
