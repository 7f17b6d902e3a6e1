/*
 * Measures how long a peer has been silent and moves pingState from idle to sent to unresponsive,
 * and back to idle when data comes. StartPolling arms the delay timer, whose callback leads to the
 * derived class's ConnectionAliveCheck; SendPing starts the timeout timer, and NoteActivity stops
 * it and arms the delay again. Callers of SendPing wait on references in the pendingChecks list,
 * which this class owns and deletes once the outcome is known.
 */
#include "server/tcp/connection/PollingConnection.h"

#include <atomic>
#include <new>

#include "manager/config/ZBConfigSettings.h"
#include "manager/time/TimeManager.h"
#include "server/tcp/connection/ConnInfo.h"

CheckConnAsyncRef::CheckConnAsyncRef(AppRefCore* owner_)
    : MethAsyncRef(owner_, 0, kTSCheckConnectionMethod, 0, nullptr) {}

void CheckConnAsyncRef::UserCancel() {
    CancelCallback();
}

void CheckConnAsyncRef::Finish(int err, unsigned char*, void*) {
    error = err;
    Notify();
    busy = 0;
}

PollingConnection::PollingConnection(unsigned char const* peerName, uint32_t peerAddr, int32_t peerPort)
    : Connection(peerName, peerAddr, peerPort),
      pingDelay(std::atomic_ref<int32_t>(gZBConfigSettings.token336).load()),
      pingTimeout(std::atomic_ref<int32_t>(gZBConfigSettings.token337).load()),
      lastActivity(MilliSecs()) {}

PollingConnection::~PollingConnection() {
    // Timers stop first so that none is left running while the waiting checks are told that the
    // connection is closing.
    StopPolling();
    FinishPendingChecks(kTSClosingErr);
    delayTimer.Dispose();
    timeoutTimer.Dispose();
}

uint32_t PollingConnection::SinceActivity() const {
    // Unsigned subtraction survives the wrap of the clock: from 0xFFFFFFF0 to 0x10 gives 32 ms.
    return MilliSecs() - lastActivity;
}

void PollingConnection::StartPolling() {
    if (timersArmed)
        return;
    if (delayTimer.Init(PingDelayCallback, conn) != mgNoErr || timeoutTimer.Init(PingTimeoutCallback, conn) != mgNoErr)
        return;
    delayTimer.Start(pingDelay);
    timersArmed = 1;
}

void PollingConnection::StopPolling() {
    if (!timersArmed)
        return;
    delayTimer.Cancel();
    timeoutTimer.Cancel();
    timersArmed = 0;
}

void PollingConnection::NoteActivity() {
    lastActivity = MilliSecs();
    if (pingState == kTSPingIdle)
        return;
    pingState = kTSPingIdle;
    timeoutTimer.Cancel();
    FinishPendingChecks(mgNoErr);
    if (timersArmed)
        delayTimer.Start(pingDelay);
}

void PollingConnection::FinishPendingChecks(int32_t err) {
    // The head is unlinked before its callback runs, so a callback that looks at the list never
    // meets the reference about to be deleted. A check added meanwhile is finished by the same
    // loop.
    while (CheckConnAsyncRef* const ref = pendingChecks) {
        pendingChecks = static_cast<CheckConnAsyncRef*>(ref->next);
        ref->next = nullptr;
        ref->FinishOnce(err, nullptr, nullptr);
        delete ref;
    }
    checkInProgress = 0;
}

void PollingConnection::PingCheck() {
    if (pingDelay < 0)
        return;
    uint32_t const passed = SinceActivity();
    // With a delay of 5000 and 2000 ms of silence the timer is armed for the remaining 3000 ms.
    if (passed > static_cast<uint32_t>(pingDelay))
        SendPing(nullptr);
    else
        delayTimer.Start(pingDelay - static_cast<int32_t>(passed));
}

MgErr PollingConnection::SendPing(CheckConnAsyncRef** out) {
    if (out)
        *out = nullptr;
    MgErr result = mgNoErr;
    if (pingTimeout < 0)
        return result;
    CheckConnAsyncRef* ref = nullptr;
    // A waiting check is shared unless checkInProgress is set; otherwise a new one goes to the
    // head of the list.
    if (pendingChecks && !checkInProgress) {
        ref = pendingChecks;
    } else if ((ref = new (std::nothrow) CheckConnAsyncRef(CheckOwner())) != nullptr) {
        ref->next = pendingChecks;
        pendingChecks = ref;
    }
    if (out)
        *out = ref;
    // Lack of memory matters only to a caller that wants a check to wait on; without out the ping
    // is still sent.
    if (out && !ref) {
        result = mFullErr;
    } else if (pingState == kTSPingIdle) {
        SendPingMessage();
        pingState = kTSPingSent;
        result = timeoutTimer.Start(pingTimeout);
        // The waiting checks are deleted without their callbacks, since no timeout would ever end
        // them; the caller learns of it from the result.
        if (result != mgNoErr) {
            while (CheckConnAsyncRef* const dropped = pendingChecks) {
                pendingChecks = static_cast<CheckConnAsyncRef*>(dropped->next);
                delete dropped;
            }
            checkInProgress = 0;
        }
    }
    if (result != mgNoErr && out)
        *out = nullptr;
    return result;
}

MgErr PollingConnection::SetPingParams(int32_t const* newDelay, int32_t const* newTimeout, int32_t* oldDelay,
                                       int32_t* oldTimeout) {
    if (oldDelay)
        *oldDelay = pingDelay;
    if (oldTimeout)
        *oldTimeout = pingTimeout;
    if (newTimeout)
        pingTimeout = *newTimeout == 0 ? 1 : *newTimeout;
    if (!newDelay)
        return mgNoErr;
    pingDelay = *newDelay == 0 ? 1 : *newDelay;
    uint32_t const passed = SinceActivity();
    // A delay of 5000 after 6000 ms of silence checks at once, after 2000 ms it arms the timer for
    // 3000. A negative delay passes -1 to the timer.
    if (pingDelay >= 0 && passed >= static_cast<uint32_t>(pingDelay))
        ConnectionAliveCheck();
    else
        delayTimer.Start(pingDelay < 0 ? -1 : pingDelay - static_cast<int32_t>(passed));
    return mgNoErr;
}

void PollingConnection::PingDelayCallback(uintptr_t cookie) {
    ConnInfo* const c = TSFindConnection(static_cast<MagicCookie_t>(cookie));
    // The delay may have been made negative after this timer was armed.
    if (c && c->pingDelay >= 0)
        c->ConnectionAliveCheck();
}

void PollingConnection::PingTimeoutCallback(uintptr_t cookie) {
    ConnInfo* const c = TSFindConnection(static_cast<MagicCookie_t>(cookie));
    // Data that came first has already set the state to idle, so a timeout that fires late is
    // ignored.
    if (!c || c->pingState != kTSPingSent)
        return;
    c->pingState = kTSPingUnresponsive;
    c->FinishPendingChecks(kTSUnresponsiveErr);
    c->ConnectionIsUnresponsive();
}
