#include "context/app/TargetCfgAccess.h"

#include "context/app/ContextServices.h"
#include "context/app/ZBContext.h"
#include "context/target/ZBTarget.h"
#include "manager/config/ConfigAccess.h"
#include "manager/report/DebugStream.h"

static const char _rcsid_[] = "";

namespace {
constexpr char kSource[] = "context/TargetCfgAccess";
}

ITargetCfgAccess::ITargetCfgAccess(CfgAccess* cfg, ZBContext* context) : m_context(context), m_cfg(cfg) {
    if (m_cfg)
        m_cfg->AddRef();
}

ITargetCfgAccess::~ITargetCfgAccess() {
    if (m_cfg)
        m_cfg->RemoveRef();
    m_cfg = nullptr;
    m_context = nullptr;
}

MgErr ITargetCfgAccess::Apply() {
    return mgNoErr;
}

MgErr ITargetCfgAccess::Update() {
    return mgNoErr;
}

MgErr ITargetCfgAccess::Compare(int32_t& difference) {
    difference = 0;
    return mgNoErr;
}

bool IRTCfgAccess::HasPartner() const {
    ZBContext* const context = GetContext();
    if (!ZBContextIsValid(context))
        return false;
    RTProtocol* const protocol = context->GetRTProtocol();
    auto const valid = GetContextServices().isValidRTProtocol;
    return protocol && (!valid || valid(protocol));
}

MgErr IRTCfgAccess::Apply() {
    return HasPartner() ? mgNoErr : mgArgErr;
}

MgErr IRTCfgAccess::Update() {
    if (!HasPartner())
        return mgArgErr;
    DebugStream(kSource, __LINE__, _rcsid_, kDPrintf)
        << "Update the current settings to RT Target and save it to cfgAccess";
    return mgNoErr;
}

MgErr IRTCfgAccess::Compare(int32_t& difference) {
    difference = 0;
    if (!HasPartner())
        return mgArgErr;
    DebugStream(kSource, __LINE__, _rcsid_, kDPrintf) << "Diff the current settings with RT Target's setting";
    return mgNoErr;
}

MgErr IFPGACfgAccess::Apply() {
    ZBContext* const context = GetContext();
    ZBTarget* const target = ZBContextIsValid(context) ? context->GetZBTarget() : nullptr;
    if (!target)
        return mgArgErr;
    target->ApplyTargetAppPropertyChanges(context, GetCfgAccess());
    return mgNoErr;
}
