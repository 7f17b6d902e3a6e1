// Calls of a VI through a reference reserved for calls: the request fills
// the proxy caller's parameter table, starts the call and lives until it
// ends; its completion answers with the outputs, or with the VI's error,
// after which the request waits for the client's reset. The reset request
// cancels a running call or ends a call that stopped on an error.
#pragma once

#include <cstdint>
#include <vector>

#include "context/app/AppRefCookies.h"
#include "server/tcp/server/TSBodyRequest.h"
#include "server/tcp/message/TSRefBodies.h"
#include "typedesc/core/descriptor/TDHandles.h"

class ProxyCallerAsyncRef;

class CallVIRefRequest final : public TSBodyRequest {
public:
    using TSBodyRequest::TSBodyRequest;
    bool CanExecuteImmediatelySelf() override { return true; }
    bool RunsAheadOfPosted() override { return true; }
    int32_t ExecuteSelf() override;

    // The end of the call: the reply of the ending state (the outputs, the
    // VI's error, or the reset's answer).
    void Ended(ProxyCallerAsyncRef* async, ConnInfo* c);
    VIReference_t Ref() const { return m_body.ref; }

private:
    MgErr Inflate(TCPPacketInflateHelper& r) override;
    MgErr FillTable();
    MgErr SendOutputs(ConnInfo* c, ProxyCallerAsyncRef* async);

    TSCallBody m_body;
    TDR m_pane;
};

// Always posted, and run by the next pass of any loop, a nested one too.
class ResetDownRequest final : public TSBodyRequest {
public:
    ResetDownRequest(ConnInfo* conn, int32_t replyId) : TSBodyRequest(conn, replyId) { eventLoop = 0; }
    bool CanExecuteImmediatelySelf() override { return false; }
    int32_t ExecuteSelf() override;

private:
    MgErr Inflate(TCPPacketInflateHelper&) override { return mgNoErr; }
};

// The completion procedure of the calls the requests start.
void TSNonNativeCallCallback(ProxyCallerAsyncRef* async, void* request);
// Releases a VI reference of a client. A call still running on it never
// ends through its request, which goes with it.
MgErr TSReleaseCalledVIRef(VIReference_t ref);
// Deletes the calls of the connection that wait for a reset.
void TSDropStoppedCalls(MagicCookie_t conn);
// The calls that wait for a reset.
int32_t TSStoppedCallCount();
