// The settings of a target application: its configuration access paired
// with the context that runs it, applied to the target, updated from it and
// compared with it. This base kind has no partner: every operation is 0.
#pragma once

#include <cstdint>

#include "manager/report/MgErr.h"

class CfgAccess;
class ZBContext;

class ITargetCfgAccess {
public:
    // The configuration access (may be null) is referenced; the context is not.
    ITargetCfgAccess(CfgAccess* cfg, ZBContext* context);
    virtual ~ITargetCfgAccess();
    ITargetCfgAccess(ITargetCfgAccess const&) = delete;
    ITargetCfgAccess& operator=(ITargetCfgAccess const&) = delete;

    virtual MgErr Apply();
    virtual MgErr Update();
    // Sets the difference to 0 (the settings agree).
    virtual MgErr Compare(int32_t& difference);

    CfgAccess* GetCfgAccess() const { return m_cfg; }
    ZBContext* GetContext() const { return m_context; }

private:
    ZBContext* m_context;
    CfgAccess* m_cfg;
};

// The settings of a real-time target application; its partner is the live
// host-target protocol object of a live context. Without one every
// operation is 1 (Compare still sets the difference to 0).
class IRTCfgAccess : public ITargetCfgAccess {
public:
    using ITargetCfgAccess::ITargetCfgAccess;

    MgErr Apply() override;
    MgErr Update() override;
    MgErr Compare(int32_t& difference) override;

private:
    bool HasPartner() const;
};

// The settings of an FPGA target application; its partner is the target of
// a live context, whose answer to the applied changes is not kept.
class IFPGACfgAccess : public ITargetCfgAccess {
public:
    using ITargetCfgAccess::ITargetCfgAccess;

    MgErr Apply() override;
};
