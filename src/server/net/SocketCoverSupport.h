// What the socket covers share: the clean-up of a connection when the VI
// that opened it stops, the resumption of a VI waiting on a completion, and
// the tracing and profiling around an operation.
#pragma once

#include <cstdint>

#include "manager/app/ZBCodeABI.h"
#include "manager/net/TCPConnections.h"

inline constexpr char kSocketCoverSource[] = "server/tcpsupp";

extern "C" {

// The clean-up procedure of a connection or listener: closes it.
MgErr ActiveConnCleanup(uint32_t conn);

}  // extern "C"

// Registers the connection's clean-up with the calling VI's data space.
void RegisterConnCleanup(MagicCookie_t conn);
// Removes it, so that closing the connection is not done again at clean-up.
void RemoveConnCleanup(MagicCookie_t conn);
// Before an operation that may pend starts. Once SettleWaitingVI has told
// that it pends, a reset of the waiting VI takes the VI out of the slot and
// puts it on its run queue, so that it sees its abort at once, and the
// operation's completion leaves it alone.
void ArmWaitingVI(QElement** waitingElement);
// With the operation's result: 55 keeps the arming, any other takes it back.
void SettleWaitingVI(QElement** waitingElement, MgErr err);
// Takes the waiting element out of its slot and puts it on its run queue;
// false when a reset took it first. With owed, the connection a wait
// accepted, the slot stays armed until SettleOwedConnection: a reset before
// then closes the connection.
bool ResumeWaitingVI(QElement** waitingElement, MagicCookie_t owed = 0);
// The calling VI finishes its wait: the connection is no longer owed.
void SettleOwedConnection(QElement** waitingElement);
// A completion's result, stored in the block after its other outputs, so
// that whoever sees the result sees them.
void StoreCoverResult(MgErr* error, MgErr result);
// True when the completion is of the kind the callback accepts; else reports
// "wrong event for <callback>".
bool IsCoverEvent(NCEvt const* evt, int32_t kind, char const* callback);

// The calling VI is reported stopped while an operation runs, and running
// again when it completes at once.
class CoverTracing {
public:
    CoverTracing();
    // The operation completed at once.
    void Completed(MgErr err);

private:
    QElement* m_element;
};
