#include "manager/pheventlog.h"

// Tracing is never started on this build, so there is nothing to log to.
void EventLoggingLogUserEvent(int32_t, uint32_t, ...) {}
