#include "context/app/TargetCfgAccess.h"

#include "manager/config/ConfigAccess.h"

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
