// The target side of the host-target protocol of a context: it listens for a
// development host while the context is initialised, withdraws the context's
// service name when it is uninitialised, and keeps the host's address.
#pragma once

#include <cstdint>

#include "context/execbehavior/RTProtocol.h"

enum : MgErr {
    kRTNoHostAddressErr = 64,   // no host address recorded
    kRTProtocolNoContextErr = 1425
};

// The default port of the host-target listener.
inline constexpr uint32_t kRTProtocolDefaultPort = 3079;

class RTEmbProtocol : public RTProtocol {
public:
    RTEmbProtocol(uint32_t port, CfgAccess* cfg);

    // Starts the context's host-target listener: its answer; 1425 with a
    // report when the behaviour has no context.
    MgErr Init(RTExecBehavior* behavior, int32_t arg) override;
    // Withdraws "<context name>/RTServiceName" at the service locator, then
    // as the base: 0, or 2 when the name could not be built.
    MgErr unInit() override;
    int32_t RTProtoServer() override;
    // An IPv4 address in host order, first octet in the high byte: 0, or 64
    // (writing 0) while none is known; 1 for a null argument.
    MgErr GetZBRTHostIP(uint32_t* ip) override;
    MgErr SetZBRTHostIP(uint32_t ip) override;

private:
    uint32_t m_hostIP = 0;
};
