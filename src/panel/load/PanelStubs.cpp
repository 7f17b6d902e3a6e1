#include "panel/load/PanelStubs.h"

#include <atomic>

namespace {

std::atomic<int32_t> gCurRsrcNum{0};

}  // namespace

void SetRsrcCounter(int32_t n) {
    gCurRsrcNum.store(n);
}

int32_t NextRsrcNum() {
    return static_cast<int32_t>(static_cast<uint32_t>(gCurRsrcNum.fetch_add(1)) + 1u);
}

int32_t GetRsrcCounter() {
    return gCurRsrcNum.load();
}

int32_t GetMinimumStructSize(UHandle) {
    return 48;
}

void OnQuilletDataUpdate() {}
void OnQuilletStatusUpdate() {}
void OnQuilletQualityUpdate() {}
