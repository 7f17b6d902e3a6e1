// The status queries of notifiers and queues by refnum, as the refnum type
// descriptors ask them: the name of a live unit; and whether a refnum names
// a live one, as the refnum validity check asks it.
#pragma once

#include <cstdint>

#include "manager/report/LStr.h"
#include "manager/report/MgErr.h"

class ZBContext;

// The notifier's name into *name; 0 when it exists, 1 for refnum 0 or a
// refnum that names none, 1492 for a notifier of another context, 42
// without the factories. On failure *name is freed and cleared.
MgErr NotifierRefnumStatus(ZBContext* context, uint32_t refnum, LStrHandle* name);
// The same for a queue (1491 for another context).
MgErr QueueRefnumStatus(ZBContext* context, uint32_t refnum, LStrHandle* name);

// The refnum names a live notifier (queue) of the context; with no context,
// of any context.
bool IsNotifierRefnum(ZBContext* context, uint32_t refnum);
bool IsQueueRefnum(ZBContext* context, uint32_t refnum);

// Enters both queries in the descriptor services.
void InstallQueueStatusServices();
