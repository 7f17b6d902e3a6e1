#include "server/tcp/client/ProxyAppMethAsyncRef.h"

#include <cinttypes>
#include <cstdio>
#include <utility>

#include "context/app/AppRefCore.h"
#include "context/app/TargetRefRequests.h"
#include "manager/report/DebugStream.h"
#include "manager/threads/ThreadManager.h"
#include "server/tcp/client/CliReplyReaders.h"
#include "server/tcp/client/ClientConnection.h"
#include "server/tcp/client/ProxifyObjRef.h"
#include "server/tcp/client/ProxyApp.h"
#include "server/base/ZBObjLookups.h"
#include "server/vis/refs/VIRef.h"

static const char _rcsid_[] = "";

namespace {

constexpr int32_t kRunMethod = 1003;
constexpr int32_t kRunDisposesParam = 2;
// The method's outputs may hold object references.
constexpr uint32_t kMayHoldRefs = 0x400;

}  // namespace

void ProxyAppMethAsyncRef::Own(std::vector<ZBObjParamRec> records) {
    m_owned = std::move(records);
    params = m_owned.data();
    paramCount = static_cast<int32_t>(m_owned.size());
}

void ProxyAppMethAsyncRef::Finish(int err, unsigned char* errText, void* conn) {
    if (selector == kRunMethod && err == 0 && paramCount > kRunDisposesParam && params &&
        params[kRunDisposesParam].data && *static_cast<uint8_t const*>(params[kRunDisposesParam].data)) {
        ThMutexLock lock(gVIRefMutex);
        if (VIRef* const ref = ResolveVIRef(targetVIRef))
            ref->flags |= kViroRemoteRunDone;
    }
    if (!RecordResult(err, errText))
        return;
    unsigned char text[256] = {};
    if (err == 0 && conn) {
        auto* const c = static_cast<ClientConnection*>(conn);
        error = CliRcvMethParams(owner ? owner->GetContext() : nullptr, c->peerVersion, static_cast<int32_t>(classId),
                                 paramCount, params, selector, text, c);
        if (text[0])
            errorText = text;
        if (error == mgNoErr)
            ProxifyOutputs(c);
    }
    Notify();
    errorText = nullptr;
}

void ProxyAppMethAsyncRef::ProxifyOutputs(ClientConnection* c) {
    if (!params || !MethTestFlags(static_cast<int32_t>(classId), selector, 0, kMayHoldRefs))
        return;
    ProxifyContext const context{dynamic_cast<ProxyApp*>(owner), ownerVI};
    for (int32_t i = 0; i < paramCount; ++i)
        if (MgErr const err = ProxifyRecord(params[i], context, c))
            DebugStream("server/tcpserver", __LINE__, _rcsid_, kDPrintf)
                << "ProxifyMethodOutputs:VisitAllObjRefs returned err " << err;
}

void ProxyAppMethAsyncRef::DBPrint(char const* prefix) {
    MethAsyncRef::DBPrint(prefix);
    char line[128];
    std::snprintf(line, sizeof line, "... (ProxyAppMethAsyncRef continued)\n\t\towVI=0x%0*" PRIxPTR,
                  static_cast<int>(2 * sizeof(void*)), reinterpret_cast<uintptr_t>(ownerVI));
    DebugStream("server/tcpserver", __LINE__, _rcsid_, kDPrintf) << line;
}
