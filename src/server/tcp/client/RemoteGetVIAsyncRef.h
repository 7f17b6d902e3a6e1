// An open of a VI reference waiting for another engine's reply: the local
// reference made in advance is paired with the server's, or released.
#pragma once

#include "server/vis/refs/GetVIAsyncRef.h"

class RemoteGetVIAsyncRef final : public GetVIAsyncRef {
public:
    using GetVIAsyncRef::GetVIAsyncRef;
    // The server's reference and reentrancy from an open's reply (13): the
    // pair recorded, a reentrant VI reserved for calls given a data space
    // of its own. A reference that cannot be paired is released there (7);
    // any other message, a reference 0 or a short body gives 42; a local
    // reference gone meanwhile gives 1026 and the server's is released
    // there. On every error the local reference goes, and the callback is
    // always told.
    void Finish(int err, unsigned char* errText, void* conn) override;
};
