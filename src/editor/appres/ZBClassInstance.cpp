/*
 * Makes objects by class number: the waveform ones directly, the others through hooks read at each
 * call, so an owner may install its maker late.
 */
#include "editor/appres/ZBClassInstance.h"

#include "data/measure/WaveformObjects.h"

namespace {

constexpr int32_t kDoubleWaveFlavor = 3;

void* NewWaveData(uint8_t array) {
    void* object = nullptr;
    // A failure that stores nothing leaves the null set above as the answer.
    NewOwnedWaveObject(&object, kDoubleWaveFlavor, array);
    return object;
}

void* Made(HookSlot<void* (*)()> const& hook) {
    // Loaded once, so the pointer tested is the pointer called.
    void* (*const make)() = hook.load();
    return make ? make() : nullptr;
}

}  // namespace

ZBClassInstanceHooks gZBClassInstanceHooks;

int32_t gLogFileSaved = 0;

extern "C" void* CreateZBClassInstance(int32_t classNumber) {
    switch (classNumber) {
        case 1:
            return Made(gZBClassInstanceHooks.asyncSocket);
        case 2:
            return Made(gZBClassInstanceHooks.userSessionManager);
        case 3:
            return NewWaveData(0);
        case 4:
            return NewWaveData(1);
        case 8:
            return Made(gZBClassInstanceHooks.threadProvider);
        default:
            return nullptr;
    }
}

extern "C" void LogFileHasBeenSaved(void) {
    gLogFileSaved = 1;
}
