#include "context/app/ContextVIQueries.h"

#include "context/app/ContextServices.h"
#include "context/app/ZBContext.h"
#include "context/target/ZBTarget.h"

namespace {

constexpr uint32_t kCloneFlag3 = 0x40000;
constexpr uint32_t kFlag4 = 0x4;

}  // namespace

ZBContext* GetLinkIdentityZBContext(VirtualInstrument const* vi) {
    VIIdentityRef identity{nullptr, nullptr, nullptr, 0};
    auto const get = GetContextServices().viIdentity;
    return vi && get && get(vi, &identity) ? identity.context : nullptr;
}

int32_t VIIndicatorConstantsEnabled(VirtualInstrument* vi) {
    ZBContext* const context = GetLinkIdentityZBContext(vi);
    ZBTarget* const target = context ? context->GetZBTarget() : nullptr;
    return target ? target->IndicatorConstantsEnabled() : 0;
}

bool VIOrCloneSourceTestFlag4(VirtualInstrument const* vi) {
    ContextServices const& s = GetContextServices();
    if (vi && s.viFlags3 && (s.viFlags3(vi) & kCloneFlag3))
        vi = s.viCloneSource ? s.viCloneSource(vi) : nullptr;
    return vi && s.viFlags2 && (s.viFlags2(vi) & kFlag4) != 0;
}
