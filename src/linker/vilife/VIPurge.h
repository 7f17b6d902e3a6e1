// Purging VIs: one VI in place, the VIs of a test set, and every VI of a
// context at shutdown. User-interface thread only.
#pragma once

#include <cstdint>

#include "manager/report/MgErr.h"

class VirtualInstrument;
class ZBContext;

// 1 at rest; 0 while PurgeTestSet closes one VI, so that nested purges are
// not top level.
extern int32_t gTopLevelPurge;

// Modes: 0 removes a purgeable VI, 1 and 2 never remove, 2 and 3 abort a
// running VI (3 only without live VI references), 3 always removes. 1 when
// the VI was removed.
int32_t PurgeVICore(VirtualInstrument* vi, int32_t mode);
// With a link object its close operation, else PurgeVICore mode 0; 1 when
// the VI is gone.
int32_t CloseVI(VirtualInstrument* vi);
// With a link object its Purge (closeIt, closeArg), else PurgeVICore mode 0.
int32_t PurgeVI(VirtualInstrument* vi, int32_t closeIt, int32_t closeArg);
// Closes every purgeable VI that is not a clone of the context's test set
// (of every context for null), callers first; the type-descriptor garbage
// collection follows at top level.
void PurgeTestSet(ZBContext* context);
// Closes the context's VIs (every context's for null) and purges what stays
// until each test set is empty. 1 when the close of the VIs failed, else 0.
MgErr CleanUpTestSet(int32_t a, int32_t b, ZBContext* context);
