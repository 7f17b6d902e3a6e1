// The property and method requests of the application and of VIs: the
// parsed vector goes to the dispatch, and the reply vector goes back in the
// client's types. A run that completes later (55) keeps the request and its
// records alive until its completion, which answers once.
#pragma once

#include <cstdint>

#include "context/app/TargetRefRequests.h"
#include "server/tcp/server/TSBodyRequest.h"
#include "server/tcp/message/TSParamVector.h"
#include "server/tcp/message/TSVectorPrefix.h"

class AsyncRef;

class ServerParamVectorRequest : public TSBodyRequest {
public:
    ServerParamVectorRequest(ConnInfo* conn, int32_t replyId, bool isMethod);
    bool CanExecuteImmediatelySelf() override;
    int32_t ExecuteSelf() override;
    // The end of a run that completed later: err, or the reply.
    void Completed(MgErr err, unsigned char const* text);

protected:
    MgErr Inflate(TCPPacketInflateHelper& r) override;
    // The run: 0 with the reply to send, 55 with *async when it completes
    // later, else the error (its text in errText).
    virtual MgErr Perform(ServerConnection* c, AsyncRef** async) = 0;
    // The reply of the records as they are now, on the request's reply id.
    MgErr SendReply(ConnInfo* c);
    // Whether the references a run returns are registered with the
    // connection: not for the application's own requests.
    virtual bool RetainsReturnedRefs() const { return true; }
    // Registers the object references in the values the run returned whose
    // descriptors say they may hold some.
    MgErr RetainReturnedRefs(ServerConnection* c);

    bool m_isMethod;
    TSVectorPrefix m_prefix;
    uint32_t m_options = 0;
    TSParamVector m_vector;
    int32_t m_errCode = 0;
    uint32_t m_errIndex = 0;
    unsigned char m_errText[256] = {0};
};

class AppPropertyRequest final : public ServerParamVectorRequest {
public:
    AppPropertyRequest(ConnInfo* conn, int32_t replyId) : ServerParamVectorRequest(conn, replyId, false) {}
    bool RetainsReturnedRefs() const override { return false; }

private:
    MgErr Perform(ServerConnection* c, AsyncRef** async) override;
};

class VIPropertyRequest final : public ServerParamVectorRequest {
public:
    VIPropertyRequest(ConnInfo* conn, int32_t replyId) : ServerParamVectorRequest(conn, replyId, false) {}

private:
    MgErr Perform(ServerConnection* c, AsyncRef** async) override;
};

class AppMethodRequest final : public ServerParamVectorRequest {
public:
    AppMethodRequest(ConnInfo* conn, int32_t replyId) : ServerParamVectorRequest(conn, replyId, true) {}
    bool RetainsReturnedRefs() const override { return false; }

private:
    MgErr Perform(ServerConnection* c, AsyncRef** async) override;
};

class VIMethodRequest final : public ServerParamVectorRequest {
public:
    VIMethodRequest(ConnInfo* conn, int32_t replyId) : ServerParamVectorRequest(conn, replyId, true) {}

private:
    MgErr Perform(ServerConnection* c, AsyncRef** async) override;
};

// 22 and 36: the properties of an object (a plug-in object's).
class ZBObjPropertyRequest final : public ServerParamVectorRequest {
public:
    ZBObjPropertyRequest(ConnInfo* conn, int32_t replyId) : ServerParamVectorRequest(conn, replyId, false) {}

private:
    MgErr Perform(ServerConnection* c, AsyncRef** async) override;
};

// 24, 38 and 58: a built-in, plug-in or external method of an object.
class ZBObjMethodRequest final : public ServerParamVectorRequest {
public:
    ZBObjMethodRequest(ConnInfo* conn, int32_t replyId) : ServerParamVectorRequest(conn, replyId, true) {}

private:
    MgErr Perform(ServerConnection* c, AsyncRef** async) override;

    ZBMethCallRec m_call;
};

// 47 and 49: the properties and methods of a target, run through the
// target reference with the value types of the descriptors.
class ZBTargetRequest : public ServerParamVectorRequest {
public:
    using ServerParamVectorRequest::ServerParamVectorRequest;

private:
    MgErr Perform(ServerConnection* c, AsyncRef** async) override;
};
template <bool IsMethod>
class ZBTargetVectorRequest final : public ZBTargetRequest {
public:
    ZBTargetVectorRequest(ConnInfo* conn, int32_t replyId) : ZBTargetRequest(conn, replyId, IsMethod) {}
};

// 40 and 42: project items are not served here (1); the body is not read.
class ProjRequest final : public TSBodyRequest {
public:
    using TSBodyRequest::TSBodyRequest;
    // No entries are read to look up: at the root level only.
    bool CanExecuteImmediatelySelf() override;
    int32_t ExecuteSelf() override;

private:
    MgErr Inflate(TCPPacketInflateHelper&) override { return mgNoErr; }
};
