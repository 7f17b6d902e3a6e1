// A module that exports the test module's main routine under another answer, for the tests
// that tell which of the two a load or a look-up reached.
#include <cstdint>

extern "C" __attribute__((visibility("default"))) int32_t ZBSBMain(void) {
    return 99;
}
