// The status queries of notifiers and queues by refnum. No notifier or queue
// exists yet: every refnum but 0 names none.
#pragma once

#include <cstdint>

#include "manager/report/LStr.h"
#include "manager/report/MgErr.h"

class ZBContext;

// The notifier's name into *name; 0 when it exists, 1 for refnum 0 and for
// a refnum that names none. On failure *name is freed and cleared.
MgErr NotifierStatusCore(ZBContext* context, uint32_t refnum, LStrHandle* name);
// The same for a queue.
MgErr QueueStatusCore(ZBContext* context, uint32_t refnum, LStrHandle* name);

// Enters both queries in the descriptor services.
void InstallQueueStatusServices();
