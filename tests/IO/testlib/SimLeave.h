/* The simulators' return from a call that holds their lock g_lock: the
   value is taken first, then the lock is released. */
#pragma once

#include <pthread.h>

#define LEAVE(x)                           \
    do {                                   \
        ViStatus r_ = (x);                 \
        pthread_mutex_unlock(&g_lock);     \
        return r_;                         \
    } while (0)
