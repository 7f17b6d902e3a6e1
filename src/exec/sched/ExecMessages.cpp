/*
 * Both functions send their message to the application window at call level 1 for any loop, and
 * the answer of PostExecMessage is that of ExecPostZBMessage, 2 while nothing is installed.
 */
#include "exec/sched/ExecMessages.h"

#include "exec/sched/ExecPosting.h"

MgErr PostExecMessage(int32_t message, intptr_t a1, intptr_t a2, intptr_t a3, intptr_t a4, intptr_t a5) {
    constexpr int32_t kCallLevel = 1;
    return ExecPostZBMessage(static_cast<int32_t>(wAPPWIND), message, a1, a2, a3, a4, a5, 0, kAnyLoop, kCallLevel);
}

void TopLevelErrorStop(DSHeader* ds, VirtualInstrument* vi, int32_t node, MgErr code) {
    PostExecMessage(kExecMsgErrorStop, reinterpret_cast<intptr_t>(ds->dataSpace), reinterpret_cast<intptr_t>(vi),
                    node, code, static_cast<intptr_t>(ds->runCounter));
}
