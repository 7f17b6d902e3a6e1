#include "gfactory/GFactoryServices.h"

#include <atomic>

GFactoryHooks gGFactoryHooks;

namespace {

std::atomic<GIErrorRecorder> s_recorder{nullptr};

}  // namespace

MgErr GFactoryIndString(int32_t id, int32_t index, unsigned char* out) {
    auto const lookUp = gGFactoryHooks.indString.load();
    return lookUp && out ? lookUp(id, index, out) : MgErr{fnfErr};
}

TDR GFactoryConPane(VirtualInstrument const* vi) {
    auto const conPane = gGFactoryHooks.conPane.load();
    return conPane && vi ? conPane(vi) : TDR();
}

LinkObj* GFactoryLinkObj(VirtualInstrument const* vi) {
    auto const linkObj = gGFactoryHooks.linkObj.load();
    return linkObj && vi ? linkObj(vi) : nullptr;
}

void SetGIErrorRecorder(GIErrorRecorder recorder) {
    s_recorder.store(recorder);
}

int32_t AddGIError(GIErrorInfo* errors, LinkObj* where, int32_t code, LStrHandle name, int32_t, int32_t) {
    if (auto const recorder = s_recorder.load())
        recorder(errors, where, code, name);
    return 0;
}
