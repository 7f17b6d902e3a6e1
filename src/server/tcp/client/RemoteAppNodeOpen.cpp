#include "server/tcp/client/RemoteAppNodeOpen.h"

#include <cstdint>
#include <limits>

#include "server/tcp/client/GetAppAsyncRef.h"
#include "server/tcp/client/RemoteAppOpen.h"

namespace {

// The greeting's answer: the reference, 0 when the open failed.
void AppOpened(GetAppAsyncRef* async, void* record) {
    AppRefCompletion const result{async->error, async->errorText, async->error ? 0u : async->appRef};
    GetZBAppRefCallback(&result, static_cast<ExecPostedProcRec*>(record));
}

}  // namespace

MgErr TSOpenRemoteAppRefForNode(ZBContext* context, unsigned char const* name, uint16_t port, uintptr_t timeLimit,
                                uint32_t* out, unsigned char* errText, void** async, AppRefCompletionFn done,
                                ExecPostedProcRec* record) {
    if (!out || !async || !record || done != GetZBAppRefCallback)
        return mgArgErr;
    auto const limit = static_cast<int32_t>(
        timeLimit > static_cast<uintptr_t>(std::numeric_limits<int32_t>::max()) ? std::numeric_limits<int32_t>::max()
                                                                                 : timeLimit);
    GetAppAsyncRef* pending = nullptr;
    ZBAppReference_t ref = 0;
    MgErr const err = OpenAppRefByTCP(context, name, port, limit, &ref, errText, &pending);
    if (err == kAsyncInProgress && pending) {
        pending->SetCallback(AppOpened, record);
        *async = pending;
        return err;
    }
    *out = err ? 0u : ref;
    return err;
}
