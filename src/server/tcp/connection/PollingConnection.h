// The VI-server connection that watches its peer: after pingDelay ms
// without data it sends one ping and, when nothing arrives within
// pingTimeout ms, declares the peer unresponsive (the checks waiting on it
// fail with 1130) until data arrives again. Timers find the connection
// again by its cookie, so a late one does nothing.
#pragma once

#include <cstdint>

#include "manager/threads/OccurTimer.h"
#include "server/base/AsyncRef.h"
#include "server/net/Connection.h"

enum TSPingState : int32_t {
    kTSPingIdle = 0,
    kTSPingSent = 1,
    kTSPingUnresponsive = 2,
};

// Configuration tokens of the two times (ms; negative switches pinging off).
inline constexpr int32_t kTSPingDelayToken = 336;
inline constexpr int32_t kTSPingTimeoutToken = 337;
// The application method of the connection check.
inline constexpr int32_t kTSCheckConnectionMethod = 2039;

// A connection check waiting for the outcome of a ping.
class CheckConnAsyncRef final : public MethAsyncRef {
public:
    explicit CheckConnAsyncRef(AppRefCore* owner);
    void UserCancel() override;
    // Stores the error and calls the callback.
    void Finish(int err, unsigned char* errText, void* conn) override;
    char const* GetClassString() const override { return "CheckConnAsyncRef"; }

    int32_t busy = 1;
};

class PollingConnection : public Connection {
public:
    PollingConnection(unsigned char const* name, uint32_t ipAddr, int32_t port);
    ~PollingConnection() override;

    virtual void ConnectionAliveCheck() = 0;
    virtual void ConnectionIsUnresponsive() = 0;

    void StartPolling();
    void StopPolling();
    // Data arrived: ends an outstanding ping.
    void NoteActivity();
    void PingCheck();
    // out (when given) receives the check to wait on; 0 or an error.
    MgErr SendPing(CheckConnAsyncRef** out);
    // Finishes and deletes every pending check with err.
    void FinishPendingChecks(int32_t err);
    // Stores the old times where asked; a new time of 0 is taken as 1. A new
    // delay re-runs the alive check now or arms the delay timer for the rest.
    MgErr SetPingParams(int32_t const* newDelay, int32_t const* newTimeout, int32_t* oldDelay, int32_t* oldTimeout);

    static void PingDelayCallback(uintptr_t cookie);
    static void PingTimeoutCallback(uintptr_t cookie);

    int32_t pingState = kTSPingIdle;
    int32_t pingDelay;
    int32_t pingTimeout;
    OccurTimer delayTimer;
    OccurTimer timeoutTimer;
    int32_t timersArmed = 0;
    uint32_t lastActivity;
    int32_t checkInProgress = 0;
    CheckConnAsyncRef* pendingChecks = nullptr;

protected:
    // Queues the ping message itself.
    virtual MgErr SendPingMessage() = 0;
    // The owner of the check references.
    virtual AppRefCore* CheckOwner() { return nullptr; }
    // Milliseconds since data last arrived (wrap-safe).
    uint32_t SinceActivity() const;
};
