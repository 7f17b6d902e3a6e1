// The deployments of one remote host: the context a host deploys into (made
// on first request, untitled, with the identifier of the side that asked),
// the user that started them, and the VI references opened for the VIs
// deployed, by a 32-bit key. Embedded in the host-target protocol of a
// context; everything runs on the user-interface thread.
#pragma once

#include <cstdint>
#include <map>

#include "manager/report/MgErr.h"

class VirtualInstrument;
class ZBContext;

// The conception flags of a deployment context (the private bit is added).
inline constexpr uint32_t kDeploymentConceptionFlags = 0x70C;

class ContextDeploymentRecord {
public:
    // Keeps the word and takes a reference to the deployment context.
    ContextDeploymentRecord(int32_t word, ZBContext* user, ZBContext* deploymentContext);
    // Finishes, and gives up the deployment context.
    ~ContextDeploymentRecord();
    ContextDeploymentRecord(ContextDeploymentRecord const&) = delete;
    ContextDeploymentRecord& operator=(ContextDeploymentRecord const&) = delete;

    // Releases every deployed VI's reference, purges the deployment
    // context's test set and, unless the VIs are kept, closes its VIs; 0.
    MgErr Finish(int32_t keepVIs);
    bool HasWork() const;
    // The counterpart of the VI in the deployment context, null when none.
    VirtualInstrument* FindDeployedVI(VirtualInstrument* vi);
    // 1 for a missing user or one other than the record's.
    MgErr DeploymentBegins(ZBContext* user);
    MgErr DeploymentEnds(ZBContext* user);
    ZBContext* GetDeploymentContext(MgErr* err, ZBContext* user);
    // Operation 0 reads whether the key is deployed into *state; otherwise a
    // nonzero *state deploys the VI under the key (a VI reference), 0 takes
    // it back.
    MgErr SetVIDeployed(uint32_t key, VirtualInstrument* vi, int32_t op, int32_t* state);
    // 53 once the user checks pass: deploying a single VI is not supported.
    MgErr DeployVI(VirtualInstrument* vi);

    ZBContext* DeploymentContext() const { return m_deploymentContext; }
    ZBContext* User() const { return m_user; }
    int32_t InProgress() const { return m_inProgress; }
    int32_t Word() const { return m_word; }

private:
    bool Refused(ZBContext* user) const;
    void Trace(char const* what) const;
    void ReleaseVIRef(uint32_t cookie);

    ZBContext* m_deploymentContext;
    ZBContext* m_user;
    int32_t m_inProgress = 0;
    int32_t m_word;
    std::map<uint32_t, uint32_t> m_deployedVIs;
};

// Finish the deployments of the context's host-target protocol: 1424 for a
// context that is not live, else 0. DeploymentEnds posts itself to the
// user-interface thread when called inside a nested event loop.
MgErr PurgeDeployedVIs(ZBContext* context);
MgErr DeploymentEnds(ZBContext* context);
