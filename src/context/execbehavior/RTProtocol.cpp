#include "context/execbehavior/RTProtocol.h"

#include <algorithm>
#include <vector>

#include "context/execbehavior/ExecBehaviorServices.h"
#include "context/execbehavior/RTExecBehavior.h"
#include "manager/config/ConfigAccess.h"

namespace {

// The live protocol objects; created and destroyed on the user-interface
// thread.
std::vector<RTProtocol const*>& ProtocolList() {
    static std::vector<RTProtocol const*> list;
    return list;
}

}  // namespace

bool IsValidRTProtocol(RTProtocol const* protocol) {
    auto const& list = ProtocolList();
    return protocol && std::find(list.begin(), list.end(), protocol) != list.end();
}

RTProtocol::RTProtocol(uint32_t port, CfgAccess* cfg) : m_port(port), m_cfg(cfg) {
    if (m_cfg)
        m_cfg->AddRef();
    ProtocolList().push_back(this);
}

RTProtocol::~RTProtocol() {
    if (m_part)
        if (auto const destroy = GetExecBehaviorServices().protocolDestroy)
            destroy(this);
    auto& list = ProtocolList();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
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
