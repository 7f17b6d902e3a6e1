#include "app/launcher/QuitRequest.h"

#include <atomic>
#include <cstdio>

#include "app/launcher/LaunchFailures.h"
#include "editor/events/QuitHandling.h"
#include "manager/threads/OccurrenceManager.h"
#include "platform/PlatformTasks.h"

namespace {

std::atomic<bool> gUnderWay{false};
std::atomic<OccHandler> gRefusedWatch{0};

// Only a refusal of zbrt's own request is reported.
void QuitRefused(uintptr_t) {
    if (gUnderWay.exchange(false))
        std::fprintf(stderr, "zbrt: %s\n", QuitRefusedByEngine().line.c_str());
}

}  // namespace

MgErr RequestQuit(QuitPoster post) {
    // Under way and watched before the post, so that a refusal that follows
    // it is seen.
    gUnderWay = true;
    if (OccHandler const watch = gRefusedWatch)
        OnOccurrence(watch, 1);
    WEvent quit{};
    quit.what = kWEvQuitRequest;
    quit.who = wAPPWIND;
    MgErr err = post(&quit, 1, 7);
    for (int32_t tries = 1; err != mgNoErr && tries < kQuitPostTries; ++tries) {
        taskDelay(kQuitRetryTicks);
        err = post(&quit, 1, 7);
    }
    // Not through the engine's printf, whose settings the user-interface
    // thread may be writing meanwhile.
    if (err != mgNoErr) {
        gUnderWay = false;
        std::fprintf(stderr, "zbrt: %s\n", QuitNotPosted(err).line.c_str());
    }
    return err;
}

MgErr WatchRefusedQuits() {
    Occurrence aborted = 0;
    // Removing an occurrence never listed installs nothing: it only hands
    // out the quit-aborted occurrence.
    InstallQuitNotification(0, 0, &aborted);
    if (!aborted)
        return mFullErr;
    OccHandler const watch = AllocThreadSafeOccurHdlr(aborted, QuitRefused, 0);
    if (!watch)
        return mFullErr;
    gRefusedWatch = watch;
    return mgNoErr;
}

bool QuitUnderWay() {
    return gUnderWay;
}
