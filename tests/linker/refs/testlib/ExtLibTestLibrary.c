/* A library that VIs call: one function, and no answer to the maker's
 * validation. */
#define EXPORT __attribute__((visibility("default")))

EXPORT int ExtLibTestFunction(int x) {
    return x + 1;
}
