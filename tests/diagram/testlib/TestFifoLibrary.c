/* A FIFO library for the tests: a ring of elements per FIFO, each element
 * with the byte count it was written with, blocking and polling transfers
 * with time-outs in milliseconds, and control functions for the tests
 * (injected errors, counters). Built a second time without exporting
 * ReadCNBFIFO. */
#include <errno.h>
#include <pthread.h>
#include <stdatomic.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include "TestFifoControls.h"
#include "diagram/fifo/NBFifoInterface.h"

/* Keeps the entry points findable by name even when the library is compiled with hidden
   visibility. */
#define ZB_EXPORT __attribute__((visibility("default")))
/* The second build keeps ReadCNBFIFO to itself. */
#ifdef TEST_FIFO_WITHOUT_READ
#define ZB_READ_EXPORT
#else
#define ZB_READ_EXPORT ZB_EXPORT
#endif


/* The library's own error for a write larger than an element. */
#define TEST_FIFO_TOO_LARGE 1

/* The lock guards head, count, lengths and slots. The oldest element is at head, and the write
   position is derived from head and count rather than stored; head stays below depth and count
   never exceeds it. Readers and writers share the one condition variable, so changes are
   broadcast: a single signal could wake a thread that cannot proceed. */
typedef struct TestFifo {
    pthread_mutex_t lock;
    pthread_cond_t changed;
    uint32_t depth;
    uint32_t elementBytes;
    uint32_t readMode;
    uint32_t writeMode;
    uint32_t head;
    uint32_t count;
    uint32_t* lengths;
    unsigned char* slots;
} TestFifo;

/* An instance borrows its FIFO and does not own it. The hinted flag is written and read under the
   FIFO's lock and is never cleared, so later waits on that instance return at once. */
typedef struct TestFifoInstance {
    TestFifo* fifo;
    int hinted;
} TestFifoInstance;

/* What transfers read is atomic, so that they take no lock of the tests'. */
static _Atomic int32_t gCounts[kCountKinds];
static _Atomic int32_t gInjected;
static _Atomic uint32_t gExtraReadBytes;
/* Guards gFailCreates and gLastWord, which transfers do not touch. */
static pthread_mutex_t gControl = PTHREAD_MUTEX_INITIALIZER;
static int32_t gFailCreates;
static uint32_t gLastWord;

static void Count(int kind) {
    atomic_fetch_add_explicit(&gCounts[kind], 1, memory_order_relaxed);
}

/* An injected error, taken by the next transfer. */
static int32_t TakeInjected(void) {
    /* The plain load spares transfers the exchange in the usual case. If two transfers both see an
       error, the exchange still gives it to only one of them. */
    if (atomic_load_explicit(&gInjected, memory_order_relaxed) == 0)
        return 0;
    return atomic_exchange(&gInjected, 0);
}

static uint32_t ExtraReadBytes(void) {
    return atomic_load_explicit(&gExtraReadBytes, memory_order_relaxed);
}

static void Deadline(uint32_t timeoutMs, struct timespec* at) {
    /* A condition variable with default attributes measures its deadline on the realtime clock, so
       the time must be taken from the same one. */
    clock_gettime(CLOCK_REALTIME, at);
    at->tv_sec += (time_t)(timeoutMs / 1000u);
    at->tv_nsec += (long)(timeoutMs % 1000u) * 1000000L;
    /* The nanoseconds must stay below one second. For 1500 ms at 700000000 ns the sum is
       1200000000, which carries: two seconds more in all, and 200000000 ns. */
    if (at->tv_nsec >= 1000000000L) {
        at->tv_sec += 1;
        at->tv_nsec -= 1000000000L;
    }
}

/* Waits under the FIFO's lock while blocked says so, until the deadline or a
 * hint; nonzero when the wait ended without the condition. */
static int Wait(TestFifoInstance* in, uint32_t mode, uint32_t timeoutMs, int (*blocked)(TestFifo const*)) {
    TestFifo* f = in->fifo;
    if (!blocked(f))
        return 0;
    /* Polling mode and a time-out of 0 give up at once, but only after the check above, so a
       transfer that can proceed still does. */
    if (mode != kNBFifoBlocking || timeoutMs == 0)
        return 1;
    struct timespec at;
    Deadline(timeoutMs, &at);
    /* The condition is tested again after each wake-up, because wake-ups may be spurious and
       another thread may have taken the element or the free slot. */
    while (blocked(f) && !in->hinted)
        if (pthread_cond_timedwait(&f->changed, &f->lock, &at) == ETIMEDOUT)
            break;
    /* Asked once more so that a change arriving together with the deadline or a hint still counts
       as success. */
    return blocked(f);
}

static int Empty(TestFifo const* f) { return f->count == 0; }
static int Full(TestFifo const* f) { return f->count == f->depth; }

ZB_EXPORT void* CreateCNBFIFO(uint32_t depth, uint32_t elementBytes, uint32_t readMode, uint32_t writeMode) {
    pthread_mutex_lock(&gControl);
    int fail = gFailCreates > 0;
    if (fail)
        --gFailCreates;
    pthread_mutex_unlock(&gControl);
    /* The injected failure is used up before the arguments are looked at, so a creation with a
       depth of 0 consumes one too. */
    if (fail || depth == 0 || elementBytes == 0)
        return NULL;
    TestFifo* f = (TestFifo*)calloc(1, sizeof *f);
    if (!f)
        return NULL;
    f->lengths = (uint32_t*)calloc(depth, sizeof *f->lengths);
    f->slots = (unsigned char*)calloc(depth, elementBytes);
    /* Either allocation may have failed; free accepts null, so one path covers both. */
    if (!f->lengths || !f->slots) {
        free(f->lengths);
        free(f->slots);
        free(f);
        return NULL;
    }
    pthread_mutex_init(&f->lock, NULL);
    pthread_cond_init(&f->changed, NULL);
    f->depth = depth;
    f->elementBytes = elementBytes;
    f->readMode = readMode;
    f->writeMode = writeMode;
    Count(kCountCreates);
    return f;
}

ZB_EXPORT void* CreateCNBFIFOInstance(void* fifo) {
    if (!fifo)
        return NULL;
    TestFifoInstance* in = (TestFifoInstance*)calloc(1, sizeof *in);
    if (in) {
        in->fifo = (TestFifo*)fifo;
        Count(kCountInstances);
    }
    return in;
}

ZB_EXPORT void DestroyCNBFIFOInstance(void* instance) {
    if (!instance)
        return;
    free(instance);
    Count(kCountInstanceDestroys);
}

ZB_EXPORT void DestroyHintCNBFIFOInstance(void* instance) {
    TestFifoInstance* in = (TestFifoInstance*)instance;
    if (!in)
        return;
    /* The flag is set under the lock, so a waiter cannot miss it between its check and its sleep.
       The broadcast wakes the waiters of other instances too, but they find their own flag clear
       and wait on. */
    pthread_mutex_lock(&in->fifo->lock);
    in->hinted = 1;
    pthread_cond_broadcast(&in->fifo->changed);
    pthread_mutex_unlock(&in->fifo->lock);
    Count(kCountHints);
}

ZB_EXPORT void DestroyCNBFIFO(void* fifo) {
    TestFifo* f = (TestFifo*)fifo;
    if (!f)
        return;
    /* No transfer may still be running or waiting here, since destroying a mutex or condition
       variable in use is undefined. Instances are not freed along with the FIFO. */
    pthread_cond_destroy(&f->changed);
    pthread_mutex_destroy(&f->lock);
    free(f->lengths);
    free(f->slots);
    free(f);
    Count(kCountDestroys);
}

ZB_READ_EXPORT int32_t ReadCNBFIFO(void* instance, void* buffer, uint32_t* byteCount, uint32_t timeout,
                              uint32_t* timedOut, uint32_t* remaining, uint32_t mode) {
    (void)mode;
    Count(kCountReads);
    int32_t err = TakeInjected();
    /* An injected error returns before the instance is touched, so the output arguments keep their
       old values. */
    if (err)
        return err;
    TestFifoInstance* in = (TestFifoInstance*)instance;
    TestFifo* f = in->fifo;
    pthread_mutex_lock(&f->lock);
    int late = Wait(in, f->readMode, timeout, Empty);
    uint32_t bytes = 0;
    if (!late) {
        /* The stored length decides how much is copied, so a short element comes back as short as
           it was written. The buffer needs room for a full element, because byteCount is only
           written. */
        bytes = f->lengths[f->head];
        memcpy(buffer, f->slots + (size_t)f->head * f->elementBytes, bytes);
        f->head = (f->head + 1) % f->depth;
        --f->count;
        pthread_cond_broadcast(&f->changed);
    }
    if (remaining)
        *remaining = f->count;
    pthread_mutex_unlock(&f->lock);
    /* The overstated bytes are added only when an element was read; a read that timed out reports
       0. */
    if (byteCount)
        *byteCount = late ? 0 : bytes + ExtraReadBytes();
    if (timedOut)
        *timedOut = (uint32_t)late;
    return 0;
}

ZB_EXPORT int32_t WriteCNBFIFO(void* instance, void const* buffer, uint32_t byteCount, uint32_t timeout,
                               uint32_t* timedOut, uint32_t* remaining, uint32_t mode) {
    (void)mode;
    Count(kCountWrites);
    int32_t err = TakeInjected();
    if (err)
        return err;
    TestFifoInstance* in = (TestFifoInstance*)instance;
    TestFifo* f = in->fifo;
    /* Checked before the lock is taken, so a refused write neither waits nor changes the ring. A
       null buffer is accepted only with a count of 0, and such a write still takes up an element. */
    if (byteCount > f->elementBytes || (byteCount && !buffer))
        return TEST_FIFO_TOO_LARGE;
    pthread_mutex_lock(&f->lock);
    int late = Wait(in, f->writeMode, timeout, Full);
    if (!late) {
        /* The first free slot, wrapped round the ring: with depth 4, head 3 and count 2 it is 5 %
           4 = 1. */
        uint32_t tail = (f->head + f->count) % f->depth;
        if (byteCount)
            memcpy(f->slots + (size_t)tail * f->elementBytes, buffer, byteCount);
        f->lengths[tail] = byteCount;
        ++f->count;
        pthread_cond_broadcast(&f->changed);
    }
    /* For a writer this is the number of free slots, whereas a read reports the elements left. */
    if (remaining)
        *remaining = f->depth - f->count;
    pthread_mutex_unlock(&f->lock);
    if (timedOut)
        *timedOut = (uint32_t)late;
    return 0;
}

/* Both callbacks keep their word and answer an error the engine ignores. */
static int32_t Callback(uint32_t word, int kind) {
    /* Both callbacks store into the same word, so only the latest call's value can be read back;
       the counters tell which kind was called. */
    pthread_mutex_lock(&gControl);
    gLastWord = word;
    pthread_mutex_unlock(&gControl);
    Count(kind);
    return 5;
}

ZB_EXPORT int32_t ResetCallbackCNBFIFO(uint32_t word) { return Callback(word, kCountResets); }
ZB_EXPORT int32_t UnreserveCallbackCNBFIFO(uint32_t word) { return Callback(word, kCountUnreserves); }

/* The tests' controls. */
ZB_EXPORT void TestFifoResetControls(void) {
    for (int i = 0; i < kCountKinds; ++i)
        atomic_store(&gCounts[i], 0);
    atomic_store(&gInjected, 0);
    atomic_store(&gExtraReadBytes, 0);
    pthread_mutex_lock(&gControl);
    gFailCreates = 0;
    gLastWord = 0;
    pthread_mutex_unlock(&gControl);
}

ZB_EXPORT int32_t TestFifoCount(int32_t kind) {
    /* An index outside the counters answers -1, which no counter reaches by counting up from 0. */
    if (kind < 0 || kind >= kCountKinds)
        return -1;
    return atomic_load(&gCounts[kind]);
}

/* The next transfer answers the error without moving data. */
ZB_EXPORT void TestFifoInjectError(int32_t err) {
    /* There is room for one pending error only: a second injection before the next transfer
       replaces the first, and 0 withdraws it. */
    atomic_store(&gInjected, err);
}

/* Reads report that many bytes more than they moved. */
ZB_EXPORT void TestFifoOverstateReads(uint32_t extra) {
    atomic_store(&gExtraReadBytes, extra);
}

/* The next n creations fail. */
ZB_EXPORT void TestFifoFailCreates(int32_t n) {
    pthread_mutex_lock(&gControl);
    gFailCreates = n;
    pthread_mutex_unlock(&gControl);
}

ZB_EXPORT uint32_t TestFifoLastWord(void) {
    pthread_mutex_lock(&gControl);
    uint32_t word = gLastWord;
    pthread_mutex_unlock(&gControl);
    return word;
}
