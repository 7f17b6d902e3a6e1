// The main of every test binary.

#include <gtest/gtest.h>

#include "manager/BaseLayerHooks.h"
#include "support/EmulatorFpscrReads.h"
#include "support/FreshTestHome.h"
#include "support/HookSlotWatch.h"

#if defined(__SANITIZE_ADDRESS__)
// Tests ask for sizes the heap cannot supply and expect null or std::bad_alloc.
extern "C" char const* __asan_default_options() {
    return "allocator_may_return_null=1";
}
#endif
#if defined(__SANITIZE_THREAD__)
extern "C" char const* __tsan_default_options() {
    return "allocator_may_return_null=1";
}
#endif

int main(int argc, char** argv) {
    FreshTestHome home(argc, argv);
    InstallEmulatorFpscrReads();
    InstallBaseLayerHooks();
    testing::InitGoogleTest(&argc, argv);
    // After the printer: its end of a test comes after this one's.
    testing::UnitTest::GetInstance()->listeners().Append(new HookSlotWatch);
    return RUN_ALL_TESTS();
}
