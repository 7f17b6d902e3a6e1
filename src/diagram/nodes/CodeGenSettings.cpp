/*
 * Keeps one static settings record and publishes it through gCompile, which is null until
 * InitCompile runs with a nonzero argument. Before that the two getters answer 0 and 8 themselves.
 */
#include "diagram/nodes/CodeGenSettings.h"

#include <algorithm>

#include "manager/config/CfgValue.h"
#include "manager/config/ConfigAccess.h"
#include "manager/memory/MemoryManager.h"
#include "manager/report/FourCharCode.h"

namespace {

constexpr int16_t kDefaultAlignment = 8;
// A Pascal string: the first byte, 0x0F, counts the 15 characters after it.
constexpr unsigned char kCacheAlignKey[] = "\x0F" "POWE_CacheAlign";

CodeGenSettings gCachedCompile{};

}  // namespace

CodeGenSettings* gCompile = nullptr;
CodeGenSettings* gGCGCache[kCodeGenCacheSlots] = {};

extern "C" {

MgErr InitCompile(int32_t init) {
    if (init) {
        gCompile = &gCachedCompile;
        gCachedCompile = CodeGenSettings{};
        gCachedCompile.alignment = kDefaultAlignment;
        gCachedCompile.cacheAlign = kDefaultAlignment;
        gCachedCompile.targetProcessor = kZBProcessorCode;
        // The look-up writes to a local, so cacheAlign keeps 8 when it fails.
        int32_t align = gCachedCompile.cacheAlign;
        if (CfgGetDefault(kCfgLong, kCacheAlignKey, &align) == mgNoErr)
            gCachedCompile.cacheAlign = align;
        gCachedCompile.setting = 0;
        std::fill(std::begin(gGCGCache), std::end(gGCGCache), nullptr);
        return mgNoErr;
    }
    for (CodeGenSettings*& spare : gGCGCache) {
        if (spare)
            DSDisposePtr(reinterpret_cast<UPtr>(spare));
        // Nulling each slot lets a second teardown find nothing to free. The cached record is
        // static and is not freed.
        spare = nullptr;
    }
    return mgNoErr;
}

}  // extern "C"

int32_t GetCodeGenAlignMode(int32_t) {
    return gCompile ? gCompile->setting : 0;
}

int16_t CodeGenReentrantDebugSetting() {
    return gCompile ? gCompile->alignment : kDefaultAlignment;
}
