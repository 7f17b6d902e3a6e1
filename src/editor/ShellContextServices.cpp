#include "editor/ShellContextServices.h"

#include <atomic>

#include "context/app/ContextServices.h"
#include "context/dirchain/ShellServices.h"
#include "linker/LinkerServices.h"

namespace {

std::atomic<int32_t> s_namedActionCalls{0};

}  // namespace

MgErr CloseContextVIs(ZBContext* context, int32_t, int32_t, int32_t, int32_t, int32_t) {
    const bool started = LinkObj::StartCloseOp(1, 0, 0) == mgNoErr;
    CleanUpTestSet(0, 0, context);
    if (started)
        LinkObj::FinishCloseOp(0);
    return mgNoErr;
}

MgErr ExecuteNamedAction(void const*, char const*, ZbVariant*, ZbVariant**, int32_t) {
    ++s_namedActionCalls;
    return mgNoErr;
}

int32_t ExecuteNamedActionCalls() {
    return s_namedActionCalls.load();
}

void InstallShellContextServices() {
    GetContextServices().closeContextVIs = CloseContextVIs;
    GetShellServices().executeNamedAction = [](char const* name, ZbVariant* input, ZbVariant** output,
                                               int32_t flags) { return ExecuteNamedAction(nullptr, name, input, output, flags); };
}
