// Small services of the panel layer: the resource-number counter, the
// minimum object size, and the network-variable callbacks, which do nothing
// on this target.
#pragma once

#include <cstdint>

#include "manager/memory/MemoryManager.h"

void SetRsrcCounter(int32_t n);
// The counter after one step up.
int32_t NextRsrcNum();
int32_t GetRsrcCounter();

// 48 for every heap.
int32_t GetMinimumStructSize(UHandle heap);

extern "C" {
void OnQuilletDataUpdate();
void OnQuilletStatusUpdate();
void OnQuilletQualityUpdate();
}
