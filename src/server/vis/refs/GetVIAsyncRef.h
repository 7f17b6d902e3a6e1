// The pending half of an Open VI Reference that completes later: built
// around the local VI reference that the open made in advance, which is
// released when the open fails or is cancelled.
#pragma once

#include "context/app/AppRefCookies.h"
#include "server/base/AsyncRef.h"

class GetVIAsyncRef : public AsyncRef, public AsyncCallback<GetVIAsyncRef> {
public:
    GetVIAsyncRef(AppRefCore* owner, VIReference_t ref) : AsyncRef(owner), vRef(ref) {}

    // The callback is told the result; a failed open first releases the
    // reference. A cancelled one calls nobody and releases nothing.
    void Finish(int err, unsigned char* errText, void* conn) override;
    // The callback cleared and the reference released.
    void UserCancel() override;
    char const* GetClassString() const override { return "GetVIAsyncRef"; }
    void DBPrint(char const* prefix) override;

    VIReference_t vRef;

    friend class AsyncCallback<GetVIAsyncRef>;
};
