#include "context/execbehavior/RTProtocol.h"

#include "context/execbehavior/ExecBehaviorServices.h"
#include "context/execbehavior/RTExecBehavior.h"
#include "manager/config/ConfigAccess.h"

RTProtocol::RTProtocol(uint32_t port, CfgAccess* cfg) : m_port(port), m_cfg(cfg) {
    if (m_cfg)
        m_cfg->AddRef();
}

RTProtocol::~RTProtocol() {
    if (m_cfg)
        m_cfg->RemoveRef();
}

void RTProtocol::Attach(RTExecBehavior* behavior) {
    m_behavior = behavior;
    m_context = behavior ? behavior->GetContext() : nullptr;
}

MgErr RTProtocol::Init(RTExecBehavior* behavior, int32_t) {
    Attach(behavior);
    if (auto const init = GetExecBehaviorServices().protocolInit)
        init(this);
    return mgNoErr;
}

MgErr RTProtocol::unInit() {
    if (auto const unInit = GetExecBehaviorServices().protocolUnInit)
        unInit(this);
    m_behavior = nullptr;
    m_connection = nullptr;
    m_context = nullptr;
    return mgNoErr;
}

int32_t RTProtocol::RTProtoServer() {
    return 1;
}

MgErr RTProtocol::GetZBRTHostIP(uint32_t*) {
    return mgArgErr;
}

MgErr RTProtocol::SetZBRTHostIP(uint32_t) {
    return mgArgErr;
}
