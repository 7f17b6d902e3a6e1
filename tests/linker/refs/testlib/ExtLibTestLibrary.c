/* A library that VIs call: one function, and no answer to the maker's
 * validation. */
#define EXPORT __attribute__((visibility("default")))

EXPORT int ExtLibTestFunction(int x) {
    return x + 1;
}

/* Callbacks a call-library node names beside its function. */
EXPORT int ExtLibTestLoaded(void* instance) {
    return instance != 0;
}

EXPORT int ExtLibTestUnloading(void* instance) {
    return instance == 0;
}
