// The panel observers of a VI: a chain, from the VI's first observer on, of
// the places its front panel is shown (the local one, remote panels and a
// development host's panel). Object properties and methods go to them; the
// observers of statuses 2, 3 and 4 hold control and send their answers back
// to the caller.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "context/app/AppRefCookies.h"
#include "manager/report/MgErr.h"
#include "server/panel/FPNetLoadLogger.h"

class AbstractEvent;
class AppRefCore;
class Connection;
class PropAsyncRefBase;
class PropMethOptions;
class RTEmbConnection;
class VirtualInstrument;
struct ZBObjParamRec;

// Observer statuses.
enum : int32_t {
    kFPObsNoControl = 0,
    kFPObsAsking = 1,
    kFPObsControl = 2,
    kFPObsGivingUp = 3,
    kFPObsDefaultControl = 4,
};
// Control deadline of an observer without one.
inline constexpr uint32_t kFPObsNoDeadline = 0xFFFFFFFFu;

class FPObserver {
public:
    FPObserver();
    virtual ~FPObserver();
    FPObserver(FPObserver const&) = delete;
    FPObserver& operator=(FPObserver const&) = delete;

    virtual bool IsRemotePanelObserver() { return false; }
    virtual bool IsLocalPanelObserver() { return false; }
    virtual bool IsPublishingDataToRemoteObserver() { return IsRemotePanelObserver(); }
    virtual void DeleteSelf() = 0;
    virtual Connection* GetConnection() { return nullptr; }
    // Carries an object's property vector to where the panel lives; 0, 55
    // with a pending reference in *out, or an error.
    virtual MgErr SendAttrVector(AppRefCore* app, VirtualInstrument* vi, ZBObjReference_t ref, int32_t classId,
                                 uint32_t n, ZBObjParamRec* params, PropMethOptions const& options,
                                 PropAsyncRefBase** out, int32_t* errCode, uint32_t* errIndex,
                                 unsigned char* errText) = 0;
    virtual void SetFPObserverStatusInternal(int32_t value);
    virtual void SetFPObserverStatus(int32_t value) { SetFPObserverStatusInternal(value); }
    virtual int32_t GetVIRefC() { return 0; }
    virtual int32_t GetVIRefS() { return 0; }
    virtual void SetNumEmbeddedFPObservers(int32_t n);
    virtual int32_t EmbeddedFPObservers() { return m_embedded; }
    virtual int32_t GetNetLoadData(uint32_t since, FPNetLoadEntry* sent, FPNetLoadEntry* received);
    virtual MgErr GiveupControlRight() = 0;
    virtual void AcceptControlRight(int32_t) {}
    virtual bool IsBoolTracking(unsigned char** obj, int32_t index) = 0;
    virtual void SetTrackingBoolObj(unsigned char** obj, int32_t index, int32_t value) = 0;
    virtual MgErr AddSubPanelVI(VirtualInstrument*) { return mgNoErr; }
    virtual int32_t RemoveSubPanelVI(VirtualInstrument*) { return 0; }
    virtual VirtualInstrument* GetVI() { return nullptr; }

    // Whether the observer holds control, so that its answers come back.
    bool Answers() const { return status == kFPObsControl || status == kFPObsGivingUp || status == kFPObsDefaultControl; }
    int32_t Status() const { return status; }
    uint32_t StatusTime() const { return m_statusTime; }
    // Orders the status changes of one second among themselves.
    uint32_t StatusOrder() const { return m_statusOrder; }
    uint32_t Created() const { return m_created; }

    uint32_t controlDeadline = kFPObsNoDeadline;
    int32_t subPanelObserver = 0;
    int32_t status = kFPObsNoControl;
    // A local panel's run-mode bit from before a client's panel set it.
    int32_t savedRunMode = 0;
    FPObserver* next = nullptr;

protected:
    // Takes over status and embedded count of another observer.
    void TakeOver(FPObserver const* previous, bool embeddedToo);
    void SetEmbeddedCount(int32_t n) { m_embedded = n; }

    uint32_t m_created;
    uint32_t m_statusTime;
    uint32_t m_statusOrder = 0;

private:
    int32_t m_embedded = 0;
    std::shared_ptr<AbstractEvent> m_event;
};

// The panel of the VI on this target, which has none to show: nothing to
// carry.
class LocalFPObserver final : public FPObserver {
public:
    LocalFPObserver() = default;
    explicit LocalFPObserver(FPObserver const* previous) { TakeOver(previous, true); }

    bool IsLocalPanelObserver() override { return true; }
    void DeleteSelf() override { delete this; }
    MgErr SendAttrVector(AppRefCore* app, VirtualInstrument* vi, ZBObjReference_t ref, int32_t classId, uint32_t n,
                         ZBObjParamRec* params, PropMethOptions const& options, PropAsyncRefBase** out,
                         int32_t* errCode, uint32_t* errIndex, unsigned char* errText) override;
    MgErr GiveupControlRight() override;
    void AcceptControlRight(int32_t keepLocal) override;
    bool IsBoolTracking(unsigned char**, int32_t) override { return false; }
    void SetTrackingBoolObj(unsigned char**, int32_t, int32_t) override {}
};

// A remote-panel client's view of the panel.
class RemoteFPObserver : public FPObserver {
public:
    explicit RemoteFPObserver(Connection* conn);
    ~RemoteFPObserver() override;

    bool IsRemotePanelObserver() override { return true; }
    // Tells the development host the local panel's status and whether remote
    // panels still observe the VI, then deletes the observer.
    void DeleteSelf() override;
    Connection* GetConnection() override { return m_connection; }
    // 64 without connection; 0 for a connection that is not a server's, or
    // when an observer without control would get no sets; otherwise the
    // vector is carried to the client (with a pending reply when the
    // observer holds control).
    MgErr SendAttrVector(AppRefCore* app, VirtualInstrument* vi, ZBObjReference_t ref, int32_t classId, uint32_t n,
                         ZBObjParamRec* params, PropMethOptions const& options, PropAsyncRefBase** out,
                         int32_t* errCode, uint32_t* errIndex, unsigned char* errText) override;
    void SetFPObserverStatus(int32_t value) override;
    int32_t GetVIRefC() override { return viRefC; }
    int32_t GetVIRefS() override { return viRefS; }
    int32_t GetNetLoadData(uint32_t since, FPNetLoadEntry* sent, FPNetLoadEntry* received) override;
    // Tells the client that its control ends and keeps it giving up (status
    // 3) without a pressed Boolean: 1.
    MgErr GiveupControlRight() override;
    bool IsBoolTracking(unsigned char** obj, int32_t index) override;
    void SetTrackingBoolObj(unsigned char** obj, int32_t index, int32_t value) override;
    MgErr AddSubPanelVI(VirtualInstrument* vi) override;
    int32_t RemoveSubPanelVI(VirtualInstrument* vi) override;
    // The VIs in this panel's subpanels, the one added last first.
    std::vector<VirtualInstrument*> SubPanelVIs() const;

    int32_t viRefS = 0;
    int32_t viRefC = 0;
    VirtualInstrument* subPanelOwner = nullptr;
    int32_t trackedValue = 0;
    // The bytes of this panel's messages, sent and received.
    FPNetLoadLogger sentLoad;
    FPNetLoadLogger receivedLoad;

protected:
    struct SubPanelNode {
        VirtualInstrument* vi;
        SubPanelNode* next;
    };

    Connection* m_connection;
    unsigned char** m_trackedObj = nullptr;
    int32_t m_trackedIndex = 0;
    SubPanelNode* m_subPanels = nullptr;
};

// A panel the development host shows for a VI of this target.
class RZBFPObserver : public RemoteFPObserver {
public:
    RZBFPObserver(Connection* conn, VirtualInstrument* vi) : RemoteFPObserver(conn), m_vi(vi) {}

    bool IsRemotePanelObserver() override { return false; }
    bool IsLocalPanelObserver() override { return true; }
    void DeleteSelf() override { delete this; }
    void SetFPObserverStatus(int32_t value) override { SetFPObserverStatusInternal(value); }
    void AcceptControlRight(int32_t) override {}
    VirtualInstrument* GetVI() override { return m_vi; }

protected:
    VirtualInstrument* m_vi;
};

class RZBHostFPObserver final : public RZBFPObserver {
public:
    RZBHostFPObserver(Connection* conn, VirtualInstrument* vi) : RZBFPObserver(conn, vi) {}
    RZBHostFPObserver(FPObserver const* previous, Connection* conn, VirtualInstrument* vi);

    bool IsPublishingDataToRemoteObserver() override { return false; }
    void SetNumEmbeddedFPObservers(int32_t n) override { SetEmbeddedCount(n); }
    MgErr GiveupControlRight() override;
    void AcceptControlRight(int32_t keepLocal) override;
};

// The panel of a VI of this target shown by the development host through
// the host-target connection; its status changes are reported to the host.
class RZBEmbeddedFPObserver final : public RZBFPObserver {
public:
    RZBEmbeddedFPObserver(RTEmbConnection* conn, VirtualInstrument* vi);
    RZBEmbeddedFPObserver(FPObserver const* previous, RTEmbConnection* conn, VirtualInstrument* vi);

    bool IsPublishingDataToRemoteObserver() override;
    void SetFPObserverStatus(int32_t value) override;
    MgErr GiveupControlRight() override;
    void AcceptControlRight(int32_t keepLocal) override;

private:
    RTEmbConnection* m_rtConnection;
};
