/*
 * Keeps the two hooks in separate slots and forwards the lookups through them. An empty slot
 * answers 0 for an error text and kFileNotFound for an archive member.
 */
#include "data/viflex/VRQBridgeHooks.h"

#include "manager/report/HookCensus.h"

namespace {

HookSlot<int32_t (*)(MgErr, LStrHandle*)> gGetOneErrorCode{"data.SetVRQBridgeHooks.getOneErrorCode"};
HookSlot<MgErr (*)(Path_t**, unsigned char const*, void*)> gFileInArchive{"data.SetVRQBridgeHooks.fileInArchive"};

constexpr MgErr kFileNotFound = 7;

}  // namespace

VRQBridgeHooks GetVRQBridgeHooks() {
    return {gGetOneErrorCode.load(), gFileInArchive.load()};
}

// Replaces both slots, so a null member takes its hook out.
void SetVRQBridgeHooks(VRQBridgeHooks const& hooks) {
    gGetOneErrorCode.store(hooks.getOneErrorCode);
    gFileInArchive.store(hooks.fileInArchive);
}

int32_t GGetOneErrorCode(MgErr code, LStrHandle* text) {
    // Loaded once, so the pointer tested is the pointer called even if the slot changes meanwhile.
    auto const hook = gGetOneErrorCode.load();
    return hook ? hook(code, text) : 0;
}

int32_t QLGetOneErrorCode(MgErr code, LStrHandle* text) {
    return GGetOneErrorCode(code, text);
}

MgErr FileInArchive(Path_t** directory, unsigned char const* name, void* entry) {
    auto const hook = gFileInArchive.load();
    return hook ? hook(directory, name, entry) : kFileNotFound;
}
