#include "editor/shell/ShellStubs.h"

MgErr InstallFDFilter(void*) {
    return mgNotSupported;
}

int32_t LocateFileUIHook(Path_t**) {
    return 1;
}

int32_t PromptForFileStub(Path_t**) {
    return 1;
}
