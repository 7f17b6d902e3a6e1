// The reference requests: a VI reference by name or path, and the requests
// this engine does not serve (new VIs and objects, object references, type
// casts), which still read their bodies and answer with an error reply.
#pragma once

#include "manager/app/WindowManager.h"
#include "server/tcp/server/TSBodyRequest.h"
#include "server/tcp/message/TSRefBodies.h"

class GetVIRefRequest final : public TSBodyRequest {
public:
    using TSBodyRequest::TSBodyRequest;
    bool CanExecuteImmediatelySelf() override;
    int32_t ExecuteSelf() override;

private:
    MgErr Inflate(TCPPacketInflateHelper& r) override;
    // The open's result in the server log; never the password.
    void Log(MgErr err, uint32_t ref);

    TSGetVIRefBody m_body;
};

// A request read by Read and answered with Answer after the check of the
// reference it names (none for kind -1); it runs at once at the root level.
template <class Body, MgErr (*Read)(TCPPacketInflateHelper&, int32_t, Body*), MgErr Answer>
class TSNotServedRequest : public TSBodyRequest {
public:
    using TSBodyRequest::TSBodyRequest;
    bool CanExecuteImmediatelySelf() override { return WIsAtRootLevel(); }
    int32_t ExecuteSelf() override {
        if (!ResolveConnection())
            return 0;
        error = CheckRef();
        if (error == mgNoErr)
            error = Answer;
        RespondWithError(nullptr);
        return 0;
    }

protected:
    virtual MgErr CheckRef() { return mgNoErr; }
    MgErr Inflate(TCPPacketInflateHelper& r) override { return Read(r, peerVersion, &m_body); }

    Body m_body;
};

using CreateNewVIRequest = TSNotServedRequest<TSCreateNewVIBody, TSReadCreateNewVIBody, mgNotSupported>;
using GetObjRequest = TSNotServedRequest<TSGetObjRefBody, TSReadGetObjRefBody, mgNotSupported>;
using CreateNewVIObjRequest = TSNotServedRequest<TSCreateNewVIObjBody, TSReadCreateNewVIObjBody, 1043>;

// 30, 51 and 56: no cast is served here; a reference the connection does
// not hold is refused first. Casts run at once in any loop.
class TypeCastRequestBase final : public TSNotServedRequest<TSTypeCastBody, TSReadTypeCastBody, mgNotSupported> {
public:
    using TSNotServedRequest::TSNotServedRequest;
    bool CanExecuteImmediatelySelf() override { return true; }

private:
    MgErr CheckRef() override;
};
