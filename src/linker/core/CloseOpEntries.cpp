// The entries of the single close operation: it starts when none is in
// progress and, when it finishes, the delayed uninitialisations of contexts
// run (once, not again from inside themselves).

#include "context/app/ZBContext.h"
#include "linker/core/LinkObj.h"

namespace {

bool s_closeOpInProgress = false;
bool s_processingUnInits = false;

}  // namespace

MgErr LinkObj::StartCloseOp(int32_t, int32_t, int32_t) {
    if (s_closeOpInProgress)
        return mgArgErr;
    s_closeOpInProgress = true;
    ClearDynFlagsInAll(kLinkObjTransientMarks);
    return mgNoErr;
}

void LinkObj::FinishCloseOp(int32_t) {
    s_closeOpInProgress = false;
    if (s_processingUnInits)
        return;
    s_processingUnInits = true;
    ZBContext::ProcessDelayedUnInits();
    s_processingUnInits = false;
}

bool LinkObj::CloseOpInProgress() {
    return s_closeOpInProgress;
}
