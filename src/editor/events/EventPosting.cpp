#include "editor/events/EventPosting.h"

#include "editor/base/AppState.h"
#include "exec/dataspace/ExecContexts.h"
#include "exec/kernel/ExecKernel.h"
#include "manager/report/DebugStream.h"

static const char _rcsid_[] = "";

MgErr WPostEvent(WEvent* event, int32_t dropIfEqual, int32_t loopType) {
    return WPostEventNested(event, dropIfEqual, loopType, 1);
}

MgErr WPostEventNested(WEvent* event, int32_t dropIfEqual, int32_t loopType, int32_t level) {
    if (!event)
        return mgArgErr;
    event->callLevel = GetPostCallLevel(level);
    return WQueueEvent(event, dropIfEqual, loopType);
}

MgErr WPostUserProc(WPostedProc proc, int32_t dropIfEqual, int32_t loopType, intptr_t a0, intptr_t a1, intptr_t a2,
                    intptr_t a3, int32_t level, WPostedProc holdPredicate) {
    return WPostProcAtLevel(proc, dropIfEqual, loopType, GetPostCallLevel(level), a0, a1, a2, a3, holdPredicate);
}

MgErr WPostZBMessage(int32_t target, int32_t message, intptr_t a1, intptr_t a2, intptr_t a3, intptr_t a4,
                     intptr_t a5, int32_t dropIfEqual, int32_t loopType, int32_t level) {
    WEvent event{};
    event.what = kWEvZBMessage;
    event.who = target;
    event.data[0] = message;
    event.data[1] = a1;
    event.data[2] = a2;
    event.data[3] = a3;
    event.data[4] = a4;
    event.data[5] = a5;
    return WPostEventNested(&event, dropIfEqual, loopType, level);
}

int32_t GetPostCallLevel(int32_t requested) {
    if (requested == 0 || requested == -1)
        return requested;
    if (requested != 1)
        DebugStream("editor/posting", __LINE__, _rcsid_, kDWarn)
            << "Event posted with invalid call instrument nesting level";
    if (!CurrentECIsUISystem() || CurrentlyInExec())
        return -1;
    return CallInstrNesting();
}
