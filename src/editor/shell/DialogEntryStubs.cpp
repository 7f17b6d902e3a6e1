#include "editor/shell/DialogEntryStubs.h"

namespace {
constexpr MgErr kNotSupported = 53;
}

extern "C" {

MgErr DlgSetKbdFocus(void*, int32_t) {
    return mgNoErr;
}

MgErr DumpDialogsToDirectory(Path_t**) {
    return mgNoErr;
}

MgErr RecompileDialogs(void) {
    return kNotSupported;
}

MgErr SaveDialogAsVIExternal(void*, Path_t**) {
    return kNotSupported;
}

MgErr InitAutoSaveHandler(void) {
    return kNotSupported;
}

MgErr JustInTimeAdvice(int32_t, uint32_t, int32_t) {
    return mgNoErr;
}

}  // extern "C"
