#include "editor/appres/ZBClassInstance.h"

#include "data/measure/WaveformObjects.h"
#include "manager/report/DebugStream.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kModule[] = "editor/ZBClassInstance";
constexpr int32_t kDoubleWaveFlavor = 3;

void* NewWaveData(uint8_t array) {
    void* object = nullptr;
    NewOwnedWaveObject(&object, kDoubleWaveFlavor, array);
    return object;
}

}  // namespace

int32_t gLogFileSaved = 0;

void* NewAsyncTCPSocketObject() {
    return nullptr;
}

void* AddRefUserSessionManager() {
    DebugStream(kModule, __LINE__, _rcsid_, kDWarn) << "UserSessionManager not initialized.";
    return nullptr;
}

void* NewAsyncSocketThreadProvider() {
    return nullptr;
}

extern "C" void* CreateZBClassInstance(int32_t classNumber) {
    switch (classNumber) {
        case 1:
            return NewAsyncTCPSocketObject();
        case 2:
            return AddRefUserSessionManager();
        case 3:
            return NewWaveData(0);
        case 4:
            return NewWaveData(1);
        case 8:
            return NewAsyncSocketThreadProvider();
        default:
            return nullptr;
    }
}

extern "C" void LogFileHasBeenSaved(void) {
    gLogFileSaved = 1;
}
