#include "panel/load/PanelObjVisibility.h"

#include "panel/load/PanelFlagWords.h"

HookSlot<int32_t (*)(UHandle heap, int32_t offset)> gPanelObjOwner{"PanelObjHooks.objOwner"};

namespace {

constexpr uint32_t kHiddenBit = 0x80;
constexpr uint32_t kFlag9 = 0x200;
constexpr uint32_t kHiddenBit3 = 0x08;

// The flag word at the offset; 0 for an offset outside the block.
uint32_t FlagsOf(UHandle heap, int32_t offset) {
    int32_t const size = heap && *heap ? DSGetHandleSize(heap) : 0;
    if (offset < 0 || size < 4 || offset > size - 4)
        return 0;
    return *GetObjFlags(HOPair{heap, offset});
}

}  // namespace

int32_t WhyIsObjHidden(UHandle heap, int32_t offset, CheckACLEnum) {
    uint32_t const flags = FlagsOf(heap, offset);
    return (flags & kHiddenBit) ? 2 : (flags & kFlag9) ? 1 : 0;
}

int32_t IsObjOrOwnerHidden(UHandle heap, int32_t offset, CheckACLEnum) {
    auto const owner = gPanelObjOwner.load();
    // An owner chain can hold each object once at most.
    int32_t steps = heap && *heap ? DSGetHandleSize(heap) / 4 : 0;
    for (int32_t o = offset; o > 0 && steps > 0; --steps) {
        if (FlagsOf(heap, o) & kHiddenBit)
            return 1;
        o = owner ? owner(heap, o) : 0;
    }
    return 0;
}

int32_t IsObjFlag9Set(UHandle heap, int32_t offset, CheckACLEnum) {
    return (FlagsOf(heap, offset) & kFlag9) ? 1 : 0;
}

int32_t ObjFlagHiddenBit3(UHandle heap, int32_t offset, CheckACLEnum) {
    return (FlagsOf(heap, offset) & kHiddenBit3) ? 2 : 0;
}

int32_t IsObjFlagHiddenBit3(UHandle heap, int32_t offset, CheckACLEnum check) {
    return ObjFlagHiddenBit3(heap, offset, check) != 0;
}
