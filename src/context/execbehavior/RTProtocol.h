// The host-target protocol object of an execution behaviour, as far as the
// behaviours use it: the port and configuration access it is made with, the
// behaviour and context it serves, and its live connection. The protocol
// layer keeps the rest (channels, connections, the listener) through the
// execution behaviour services.
#pragma once

#include <cstdint>

#include "manager/report/MgErr.h"

class CfgAccess;
class ContextDeploymentRecord;
class RTEmbConnection;
class RTExecBehavior;
class RTProtocolPart;
class ZBContext;

class RTProtocol {
public:
    // The port is the default of the listening port; the access is counted.
    RTProtocol(uint32_t port, CfgAccess* cfg);
    virtual ~RTProtocol();
    RTProtocol(RTProtocol const&) = delete;
    RTProtocol& operator=(RTProtocol const&) = delete;

    // Records the behaviour and its context and sets up the protocol layer's
    // part; 0.
    virtual MgErr Init(RTExecBehavior* behavior, int32_t arg);
    // Releases the protocol layer's part and forgets behaviour, connection
    // and context; 0.
    virtual MgErr unInit();
    virtual int32_t RTProtoServer();
    // The host's address; in this base: 1, nothing read or stored.
    virtual MgErr GetZBRTHostIP(uint32_t* ip);
    virtual MgErr SetZBRTHostIP(uint32_t ip);

    uint32_t GetPort() const { return m_port; }
    CfgAccess* GetCfgAccess() const { return m_cfg; }
    RTExecBehavior* GetExecBehavior() const { return m_behavior; }
    ZBContext* GetZBContext() const { return m_context; }
    // The live connection, none while no host is connected.
    RTEmbConnection* GetConnection() const { return m_connection; }
    void SetConnection(RTEmbConnection* connection) { m_connection = connection; }
    // The record of the deployments of the connected host, which the
    // protocol layer builds and owns; none until then.
    ContextDeploymentRecord* DeploymentRecord() const { return m_deploymentRecord; }
    void SetDeploymentRecord(ContextDeploymentRecord* record) { m_deploymentRecord = record; }
    // Whether start-up VIs were opened into its context.
    bool StartupVIsLaunched() const { return m_startupVIsLaunched; }
    void SetStartupVIsLaunched(bool launched) { m_startupVIsLaunched = launched; }
    // The protocol layer's state of this protocol (channels, connections,
    // the protocol state); made by its Init, freed with the protocol.
    RTProtocolPart* Part() const { return m_part; }
    void SetPart(RTProtocolPart* part) { m_part = part; }

protected:
    void Attach(RTExecBehavior* behavior);

private:
    uint32_t m_port;
    CfgAccess* m_cfg;
    RTExecBehavior* m_behavior = nullptr;
    ZBContext* m_context = nullptr;
    RTEmbConnection* m_connection = nullptr;
    ContextDeploymentRecord* m_deploymentRecord = nullptr;
    bool m_startupVIsLaunched = false;
    RTProtocolPart* m_part = nullptr;
};

// True while the protocol object exists (from its construction to its
// destruction).
bool IsValidRTProtocol(RTProtocol const* protocol);
