/*
 * Tells whether the caller is on the start-up thread, and reports at kDAbort when the link graph
 * is used from another.
 */
#include "linker/base/LinkGraphThread.h"

#include "manager/report/DebugStream.h"
#include "manager/threads/ThreadManager.h"

static const char _rcsid_[] = "";

bool LinkGraphOnItsThread() {
    return ThIsStartUpThread();
}

void LinkGraphOffThread() {
    DebugStream("linker/LinkObj", __LINE__, _rcsid_, kDAbort)
        << "the link graph is used off the user-interface thread";
}
