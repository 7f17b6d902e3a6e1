// The code-generation settings: the alignments data spaces are made with
// and the processor the engine's own compiled code is for.
#pragma once

#include <cstdint>

#include "manager/report/MgErr.h"

struct CodeGenSettings {
    int16_t alignment;        // 8, also the reentrant-debugging setting
    int32_t cacheAlign;       // 8, or the long "POWE_CacheAlign"
    int32_t setting;          // 0
    uint32_t targetProcessor; // kZBProcessorCode
};

inline constexpr int32_t kCodeGenCacheSlots = 4;

// The settings in use: the cached record from InitCompile(1) on; null
// before. The spare records, null after start-up.
extern CodeGenSettings* gCompile;
extern CodeGenSettings* gGCGCache[kCodeGenCacheSlots];

extern "C" {

// With init set: gCompile at the cleared cached record, alignments 8, the
// target processor kZBProcessorCode, then "POWE_CacheAlign" read into the
// cache alignment and the spare records cleared. Without: the spare records
// freed. 0.
MgErr InitCompile(int32_t init);

}  // extern "C"

// The alignment mode the data layout follows: the record's 32-bit setting
// (0 after start-up); 0 before start-up.
int32_t GetCodeGenAlignMode(int32_t unused);
// The 16-bit setting (8 after start-up): reentrant VIs are debuggable only
// while it is negative, unless their target allows it.
int16_t CodeGenReentrantDebugSetting();
