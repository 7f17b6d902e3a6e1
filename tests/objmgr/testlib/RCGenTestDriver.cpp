// A driver library for the tests of registered refnum kinds: entry points
// that count their calls, filters that keep their arguments, and the file
// the library was loaded from.
#include <dlfcn.h>

#include <cstdint>

namespace {

int32_t s_opens = 0;
void* s_args[3] = {};
uint32_t s_address = 0;
int32_t s_unreg[4] = {};
constexpr uint32_t kNoAddress = 0xFFFFFFFFu;

}  // namespace

extern "C" {

__attribute__((visibility("default"))) int32_t RCGenDrvOpen(void) {
    return ++s_opens;
}

__attribute__((visibility("default"))) int32_t RCGenDrvOpens(void) {
    return s_opens;
}

// The filter called in mode "filtering"; it leaves no address.
__attribute__((visibility("default"))) int32_t RCGenDrvFilter3(void* a, void* b, void* c) {
    s_args[0] = a;
    s_args[1] = b;
    s_args[2] = c;
    s_address = kNoAddress;
    return 3;
}

__attribute__((visibility("default"))) int32_t RCGenDrvFilter4(void* a, void* b, void* c, uint32_t address) {
    s_args[0] = a;
    s_args[1] = b;
    s_args[2] = c;
    s_address = address;
    return 4;
}

// What the last filter call received.
__attribute__((visibility("default"))) void RCGenDrvLastFilter(void** args, uint32_t* address) {
    for (int i = 0; i < 3; ++i)
        args[i] = s_args[i];
    *address = s_address;
}

// The event unregistrations in both calling forms; the last call's
// argument count and arguments.
__attribute__((visibility("default"))) int32_t RCGenDrvUnreg3(uint32_t session, int32_t code, int32_t word) {
    s_unreg[0] = 3;
    s_unreg[1] = static_cast<int32_t>(session);
    s_unreg[2] = code;
    s_unreg[3] = word;
    return 30;
}

__attribute__((visibility("default"))) int32_t RCGenDrvUnreg2(uint32_t session, int32_t code) {
    s_unreg[0] = 2;
    s_unreg[1] = static_cast<int32_t>(session);
    s_unreg[2] = code;
    s_unreg[3] = -1;
    return 20;
}

__attribute__((visibility("default"))) void RCGenDrvLastUnreg(int32_t* out) {
    for (int i = 0; i < 4; ++i)
        out[i] = s_unreg[i];
}

__attribute__((visibility("default"))) char const* RCGenDrvFile(void) {
    Dl_info info{};
    return dladdr(reinterpret_cast<void*>(&RCGenDrvFile), &info) ? info.dli_fname : nullptr;
}

}  // extern "C"
