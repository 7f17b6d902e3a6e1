// The open of an application reference on another engine while the
// connection is made and greeted: the greeting's answer finishes it, and a
// failure releases the application reference it opened.
#pragma once

#include "context/app/AppRefCookies.h"
#include "server/base/AsyncRef.h"

class GetAppAsyncRef final : public AsyncRef, public AsyncCallback<GetAppAsyncRef> {
public:
    GetAppAsyncRef(AppRefCore* owner, ZBAppReference_t appRef);
    // Nobody waits any longer; the application reference is released, and
    // with it this reference when that was the proxy's last one.
    void UserCancel() override;
    void Finish(int err, unsigned char* errText, void* conn) override;
    char const* GetClassString() const override { return "GetAppAsyncRef"; }
    void DBPrint(char const* prefix) override;

    ZBAppReference_t appRef;

    friend class AsyncCallback<GetAppAsyncRef>;
};
