#include "IO/instruments/OpenSessionFlags.h"

#include <atomic>

namespace {

std::atomic<int32_t> s_visaChanged{0};
std::atomic<int32_t> s_iviChanged{0};

std::atomic<int32_t>* FlagOf(int32_t kind) {
    if (kind == kVisaSesnKind)
        return &s_visaChanged;
    return kind == kIVISesnKind ? &s_iviChanged : nullptr;
}

}  // namespace

int32_t ModifyRefNumOpenSesnFlag(UpdateOpenSessionActions action, int32_t kind) {
    std::atomic<int32_t>* const flag = FlagOf(kind);
    if (!flag)
        return 0;
    if (action == kClearOpenSesnFlag)
        flag->store(0);
    else if (action == kSetOpenSesnFlag)
        flag->store(1);
    return flag->load();
}
