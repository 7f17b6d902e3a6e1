// A method request waiting for another engine's reply: its Finish reads the
// returned parameters back into the caller's records.
#pragma once

#include <vector>

#include "context/app/AppRefCookies.h"
#include "context/app/TargetRefRequests.h"
#include "server/base/AsyncRef.h"

class ClientConnection;
class VirtualInstrument;

class ProxyAppMethAsyncRef final : public MethAsyncRef {
public:
    using MethAsyncRef::MethAsyncRef;
    void UserCancel() override { CancelCallback(); }
    // A successful remote Run that disposes its reference marks the local
    // record, whose release then tells the other engine nothing.
    void Finish(int err, unsigned char* errText, void* conn) override;
    char const* GetClassString() const override { return "ProxyAppMethAsyncRef"; }
    void DBPrint(char const* prefix) override;

    // The call's parameters become records the reference keeps until it
    // goes (made for a caller whose parameters are no parameter records).
    void Own(std::vector<ZBObjParamRec> records);

    VirtualInstrument* ownerVI = nullptr;
    VIReference_t targetVIRef = 0;

private:
    // The references in the outputs read replaced by local ones, for a
    // method whose outputs may hold them; one that cannot be made local is
    // cleared and logged, the reply's result stands.
    void ProxifyOutputs(ClientConnection* c);

    std::vector<ZBObjParamRec> m_owned;
};
