#include "manager/report/ProcessorGlue.h"

#include <atomic>
#include <cmath>

#include "manager/report/DebugStream.h"
#include "manager/report/MgErr.h"

static const char _rcsid_[] = "";

namespace {

constexpr double kTwoTo31 = 2147483648.0;
constexpr double kTwoTo32 = 4294967296.0;
constexpr uintptr_t kCacheLine = 32;

void ReportUnused(char const* name) {
    DebugStream("manager/ProcessorGlue", __LINE__, _rcsid_, kDWarn) << name
                                                                    << " is not used on this processor";
}

}  // namespace

extern "C" uint32_t AtomicFetchAndClear(uint32_t* p) {
    return std::atomic_ref<uint32_t>(*p).exchange(0);
}

extern "C" uint32_t AtomicTestAndSet(uint32_t* p) {
    uint32_t old = 0;
    std::atomic_ref<uint32_t>(*p).compare_exchange_strong(old, 1);
    return old;
}

extern "C" uint32_t AtomicFetchAndAdd(uint32_t* p, int32_t delta) {
    return std::atomic_ref<uint32_t>(*p).fetch_add(static_cast<uint32_t>(delta));
}

extern "C" void SaveFR14ToFR31(double*) {}

extern "C" void RestoreFR14ToFR31(const double*) {}

extern "C" uintptr_t CallCompiledCode(CompiledCodeProc code, void* context, void* elementArea, void* argument,
                                      void* callbacks) {
    if (!code)
        return mgArgErr;
    return code(context, elementArea, argument, callbacks);
}

extern "C" void StdVIEntryHelper(void) {
    ReportUnused("StdVIEntryHelper");
}

extern "C" void StdVIExitHelper(void) {
    ReportUnused("StdVIExitHelper");
}

extern "C" uint32_t PPCAsmF64ToU32(double x) {
    if (x < 0.0)
        return 0;
    if (std::isnan(x) || x >= kTwoTo32)
        return 0xFFFFFFFFu;
    // Both halves round to a whole number in [0, 2^31], exactly representable.
    if (x < kTwoTo31)
        return static_cast<uint32_t>(std::nearbyint(x));
    double high = std::nearbyint(x - kTwoTo31);
    if (high >= kTwoTo31)
        return 0xFFFFFFFFu;
    return static_cast<uint32_t>(high) + 0x80000000u;
}

extern "C" void FlushCodeCache(void* start, uint32_t length) {
    if (!start || length == 0)
        return;
    uintptr_t first = reinterpret_cast<uintptr_t>(start) & ~(kCacheLine - 1);
    uintptr_t end = reinterpret_cast<uintptr_t>(start) + length;
    if (end < first)
        end = UINTPTR_MAX;  // the range runs to the top of the address space
    __builtin___clear_cache(reinterpret_cast<char*>(first), reinterpret_cast<char*>(end));
}
