// Requests waiting for another engine's answer about an object reference:
// an open or a new object, whose local reference made in advance is paired
// with the server's, and a type cast, which the server must answer with the
// reference it was asked about.
#pragma once

#include "context/app/AppRefCookies.h"
#include "server/base/AsyncRef.h"
#include "server/tcp/message/TSMessage.h"

// An object reference opened or made on the other engine.
template <class Self>
class RemoteObjAsyncRef : public AsyncRef, public AsyncCallback<Self> {
public:
    RemoteObjAsyncRef(AppRefCore* owner, ZBObjReference_t local) : AsyncRef(owner), oRef(local) {}
    // Nobody waits any longer: the local reference is released.
    void UserCancel() override;
    // A server reference that cannot be paired is released on the server
    // (34); a failed or refused open, or a reply that is not the request's
    // answer (42), releases the local reference.
    void Finish(int err, unsigned char* errText, void* conn) override;
    void DBPrint(char const* prefix) override;

    ZBObjReference_t oRef;
};

class GetObjAsyncRef final : public RemoteObjAsyncRef<GetObjAsyncRef> {
public:
    static constexpr uint32_t kRequest = kTSGetObjRefSend;
    using RemoteObjAsyncRef::RemoteObjAsyncRef;
    char const* GetClassString() const override { return "GetObjAsyncRef"; }
    friend class AsyncCallback<GetObjAsyncRef>;
};

class CreateNewVIObjAsyncRef final : public RemoteObjAsyncRef<CreateNewVIObjAsyncRef> {
public:
    static constexpr uint32_t kRequest = kTSCreateNewVIObjSend;
    using RemoteObjAsyncRef::RemoteObjAsyncRef;
    char const* GetClassString() const override { return "CreateNewVIObjAsyncRef"; }
    friend class AsyncCallback<CreateNewVIObjAsyncRef>;
};

class TypeCastAsyncRef final : public AsyncRef, public AsyncCallback<TypeCastAsyncRef> {
public:
    // request: the cast's message (30 objects, 56 VIs, 51 targets).
    TypeCastAsyncRef(AppRefCore* owner, uint32_t local, uint32_t remote, uint32_t request = kTSTypeCastObjSend)
        : AsyncRef(owner), lRef(local), remoteRef(remote), castMsg(request) {}
    void UserCancel() override { CancelCallback(); }
    // The cast's answer with the same remote reference: the result is the
    // local one. With another: the server's new reference is released there
    // by the release of its kind (34, 7 or 53), the result is 0 and the
    // error 42. Another message under the cast's id: 42.
    void Finish(int err, unsigned char* errText, void* conn) override;
    char const* GetClassString() const override { return "TypeCastAsyncRef"; }
    void DBPrint(char const* prefix) override;

    uint32_t lRef;
    uint32_t remoteRef;
    uint32_t cRef = 0;
    uint32_t const castMsg;

    friend class AsyncCallback<TypeCastAsyncRef>;
};
