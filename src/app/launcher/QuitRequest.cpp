#include "app/launcher/QuitRequest.h"

#include <cstdio>

#include "app/launcher/LaunchFailures.h"
#include "platform/PlatformTasks.h"

MgErr RequestQuit(QuitPoster post) {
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
    if (err != mgNoErr)
        std::fprintf(stderr, "zbrt: %s\n", QuitNotPosted(err).line.c_str());
    return err;
}
