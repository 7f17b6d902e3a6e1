// A module for the external-code tests: a header with a main routine or a
// dispatch table, and the answer to the library check.
#include <dlfcn.h>

#include <cstdint>

#include "manager/app/ExternalCode.h"

namespace {

int32_t s_answerMode = 0;

// The module handle the engine's loader gave this library.
void* OwnModule() {
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void*>(&OwnModule), &info) || !info.dli_fname)
        return nullptr;
    void* self = dlopen(info.dli_fname, RTLD_LAZY | RTLD_NOLOAD);
    if (self)
        dlclose(self);
    return self;
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) ExtCodeHeader ZBSBHead = {0, 0, 0, 3, nullptr, 0, 7, nullptr,
                                                                  nullptr, 7, nullptr, nullptr, 0};

__attribute__((visibility("default"))) int32_t ZBSBMain(void) {
    return 42;
}

__attribute__((visibility("default"))) void* gZBExtCodeDispatchTable[1] = {reinterpret_cast<void*>(&ZBSBMain)};

__attribute__((visibility("default"))) void zbExtCodeTestSetVersion(int32_t version) {
    ZBSBHead.version = version;
}

// 0 answers as the maker's libraries do, 1 with another handle, 2 leaves the challenge alone.
__attribute__((visibility("default"))) void zbExtCodeTestSetAnswer(int32_t mode) {
    s_answerMode = mode;
}

__attribute__((visibility("default"))) void ValidateQLLibrary(QLChallenge* challenge) {
    void* self = OwnModule();
    if (s_answerMode == 1)
        self = reinterpret_cast<void*>(reinterpret_cast<uintptr_t>(self) + 16);
    if (s_answerMode != 2)
        QLAnswerChallenge(challenge, self);
}

}  // extern "C"
