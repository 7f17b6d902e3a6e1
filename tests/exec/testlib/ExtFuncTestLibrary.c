/* A library that a call-library node binds at run time: a function, its
 * three callbacks and the thread-index export. It reports each callback to
 * the test program's recorder, found by name, with the library's own tag. */
#include <dlfcn.h>
#include <stdint.h>

#define EXPORT __attribute__((visibility("default")))

typedef void (*Recorder)(char const* library, char const* event, int32_t* instance);

static void Record(char const* event, int32_t* instance) {
    Recorder recorder = (Recorder)dlsym(RTLD_DEFAULT, "ExtFuncTestRecord");
    if (recorder)
        recorder(ZB_EXTFUNC_TEST_TAG, event, instance);
}

EXPORT void ExtFuncTestFunction(void* ds) {
    (void)ds;
}

EXPORT void ExtFuncTestReserve(int32_t* instance) {
    Record("reserve", instance);
    *instance = ZB_EXTFUNC_TEST_ID;
}

EXPORT void ExtFuncTestUnreserve(int32_t* instance) {
    Record("unreserve", instance);
}

EXPORT void ExtFuncTestAbort(int32_t* instance) {
    Record("abort", instance);
}

EXPORT void SetZBRTTLSIndex(int32_t index) {
    (void)index;
}
