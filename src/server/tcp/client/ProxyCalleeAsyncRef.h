// A VI call waiting for another engine's reply: its Finish reads the
// outputs the call asked for into the proxy callee's parameter table.
#pragma once

#include "context/app/AppRefCookies.h"
#include "server/base/AsyncRef.h"

struct DSHeader;

class ProxyCalleeAsyncRef final : public AsyncRef, public AsyncCallback<ProxyCalleeAsyncRef> {
public:
    ProxyCalleeAsyncRef(AppRefCore* owner, VIReference_t ref, DSHeader* callDS)
        : AsyncRef(owner), vRef(ref), ds(callDS) {}
    // Nobody cancels a call: it ends through its reply or a reset.
    void UserCancel() override;
    // A call return (14) with the outputs; a reset's answer (19) or a reply
    // without body ends the call with 1039; any other message with 42.
    void Finish(int err, unsigned char* errText, void* conn) override;
    char const* GetClassString() const override { return "ProxyCalleeAsyncRef"; }
    void DBPrint(char const* prefix) override;

    VIReference_t vRef;
    // The data space the call runs in; its call record names this
    // reference while the call waits.
    DSHeader* ds;

    friend class AsyncCallback<ProxyCalleeAsyncRef>;
};
