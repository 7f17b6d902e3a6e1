// A property request waiting for another engine's reply: its Finish reads
// the reply's values back into the caller's entries.
#pragma once

#include <cstdint>
#include <vector>

#include "context/app/TargetRefRequests.h"
#include "server/base/AsyncRef.h"

class ClientConnection;
class VirtualInstrument;

class PropAsyncRef final : public PropAsyncRefBase {
public:
    PropAsyncRef(AppRefCore* owner, uint32_t classId, int32_t entryCount, ZBObjParamRec* entries,
                 VirtualInstrument* ownerVI);
    // Nobody waits any longer: a reply that comes is not read.
    void UserCancel() override { CancelCallback(); }
    // conn: the client connection whose current body is the reply, or null.
    void Finish(int err, unsigned char* errText, void* conn) override;
    char const* GetClassString() const override { return "PropAsyncRef"; }
    void DBPrint(char const* prefix) override;
    void* GetOwnerVI() override { return m_ownerVI; }
    // The request's entries become records the reference keeps until it
    // goes (made for a caller whose entries are no parameter records).
    void Own(std::vector<ZBObjParamRec> records);

private:
    // The references in the values read replaced by local ones; one that
    // cannot be made local is cleared and logged, the reply's result stands.
    void ProxifyValues(ClientConnection* c);
    uint64_t RecordFlags(ZBObjParamRec const& rec) const;

    VirtualInstrument* m_ownerVI;
    std::vector<ZBObjParamRec> m_owned;
};
