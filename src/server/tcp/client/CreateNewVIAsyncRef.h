// A new VI made on the other engine, waiting for its reply: the local
// reference to the new VI's proxy callee is made from the reply's name and
// paired with the server's reference.
#pragma once

#include "context/app/AppRefCookies.h"
#include "manager/text/StringCPStr.h"
#include "server/base/AsyncRef.h"

class CreateNewVIAsyncRef final : public AsyncRef, public AsyncCallback<CreateNewVIAsyncRef> {
public:
    CreateNewVIAsyncRef(AppRefCore* owner, ZBAppReference_t app) : AsyncRef(owner), aRef(app) {}
    // Nobody waits any longer; nothing was made here yet.
    void UserCancel() override;
    // The server's reference and the VI's qualified name from the reply
    // (27): a long string from peers above 10, else a Pascal string. A
    // reference that cannot be made or paired here is released there (7);
    // another message, a reference 0 or a short body gives 42.
    void Finish(int err, unsigned char* errText, void* conn) override;
    char const* GetClassString() const override { return "CreateNewVIAsyncRef"; }
    void DBPrint(char const* prefix) override;

    ZBAppReference_t aRef;
    VIReference_t vRef = 0;
    CPStrList name;

    friend class AsyncCallback<CreateNewVIAsyncRef>;
};
