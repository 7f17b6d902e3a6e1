#include "editor/events/ErrorOutMessage.h"

#include "exec/sched/RunQueue.h"
#include "manager/app/ZBCodeABI.h"
#include "manager/memory/MemoryManager.h"

// Neither a default error-handler VI (no setting names one) nor the
// standard dialog VI can be called on this target yet: the VI server's
// calls are not built, so no reply comes back and nothing is aborted or
// paused. What stays is the clean-up and the element's return to its queue.
void HandleErrorOutMessage(QElement* element, MgErr, void* extraHandle, void*) {
    DSDisposeHandle(static_cast<UHandle>(extraHandle));
    if (element)
        EnQRunQ(element);
}
