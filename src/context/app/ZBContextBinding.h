// What ties a context to the host or target it serves: the configuration
// access it reads its settings through, its on-line state and the settings
// access of the target application. A TargetBinding starts off line, a
// LocalHostBinding on line; a clone takes its kind's initial state.
//
// Counted with a plain integer on the user-interface thread; the release to
// 0 deletes the binding.
#pragma once

#include <cstdint>

#include "manager/report/MgErr.h"

class CfgAccess;
class ITargetCfgAccess;
class ZBContext;

enum ZBContextOnLineState : int32_t {
    kZBContextOffLine = 0,
    kZBContextOnLine = 1
};

class ZBContextBinding {
public:
    // The configuration access may be null; it is referenced.
    explicit ZBContextBinding(CfgAccess* cfg);
    virtual ~ZBContextBinding();
    ZBContextBinding(ZBContextBinding const&) = delete;
    ZBContextBinding& operator=(ZBContextBinding const&) = delete;

    virtual int32_t AddRef();
    // At 1 deletes the binding (0). A release at 0 is a fault of the caller:
    // it is reported at level 3 and the count stays 0.
    virtual int32_t ReleaseRef();
    // Records the context (not counted).
    virtual MgErr Init(ZBContext* context);
    virtual ZBContextOnLineState GetZBContextOnLineState();
    // The previous state.
    virtual ZBContextOnLineState SetZBContextOnLineState(ZBContextOnLineState state);
    // No real-time server port: -1.
    virtual int32_t GetRTServerPort();
    // Without a new reference.
    virtual CfgAccess* GetCfgAccess();
    virtual ITargetCfgAccess* GetTargetAppCfgAccess() = 0;
    // 0; nothing changes.
    virtual MgErr UpdateURL(unsigned char const* url);
    // A new binding of the same kind over the same configuration access,
    // without context, count 0; owned by the caller.
    virtual ZBContextBinding* Clone() = 0;

    ZBContext* GetContext() const { return m_context; }
    int32_t RefCount() const { return m_refCount; }

private:
    ZBContext* m_context = nullptr;
    CfgAccess* m_cfg;
    ZBContextOnLineState m_onLineState = kZBContextOffLine;
    int32_t m_refCount = 0;
};

class TargetBinding : public ZBContextBinding {
public:
    explicit TargetBinding(CfgAccess* cfg);
    ~TargetBinding() override;

    // Made once, over the binding's configuration access and its context;
    // the binding keeps it.
    ITargetCfgAccess* GetTargetAppCfgAccess() override;
    ZBContextBinding* Clone() override;

private:
    ITargetCfgAccess* m_targetAppCfgAccess = nullptr;
};

class LocalHostBinding : public TargetBinding {
public:
    explicit LocalHostBinding(CfgAccess* cfg);

    ZBContextBinding* Clone() override;
};
