// A shared library for the module tests.

#include <cstdint>

extern "C" {

// Also defined by the test program: the library's copy is found while it is loaded.
__attribute__((visibility("default"))) int32_t zbPlatformShadowed(void) {
    return 2;
}

__attribute__((visibility("default"))) int32_t zbPlatformTestLibraryAnswer(void) {
    return 42;
}

}  // extern "C"
