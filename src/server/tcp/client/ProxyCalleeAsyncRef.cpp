#include "server/tcp/client/ProxyCalleeAsyncRef.h"

#include <cinttypes>
#include <cstdio>

#include "manager/report/DebugStream.h"
#include "server/tcp/client/CliCallReplyReader.h"
#include "server/tcp/client/ClientConnection.h"
#include "server/tcp/message/TSMessage.h"
#include "server/vis/refs/PxCallee.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kSource[] = "server/tcpserver";
constexpr MgErr kMismatchErr = 42;
constexpr MgErr kCallAbnormalErr = 1039;

}  // namespace

void ProxyCalleeAsyncRef::UserCancel() {
    DebugStream(kSource, __LINE__, _rcsid_, kDWarnInternal)
        << "ProxyCalleeAsyncRef::UserCancel: should never happen???";
}

void ProxyCalleeAsyncRef::Finish(int err, unsigned char* errText, void* conn) {
    if (!RecordResult(err, errText))
        return;
    if (err == 0) {
        auto* const c = static_cast<ClientConnection*>(conn);
        PxCalleeCall const* const call = PxCalleeCallOf(ds);
        if (!c || c->header.msgId == kTSResetDownReturn || !c->receiveBuffer || c->header.length == 0)
            error = kCallAbnormalErr;
        else if (c->header.msgId != kTSCallReturn || !call || call->pending != this)
            error = kMismatchErr;
        else
            error = CliRcvVICallParams(c, vRef, ds, nullptr);
    }
    Notify();
}

void ProxyCalleeAsyncRef::DBPrint(char const* prefix) {
    AsyncRef::DBPrint(prefix);
    char line[160];
    std::snprintf(line, sizeof line, "... (ProxyCalleeAsyncRef continued)\n\t\tcbak=0x%0*" PRIxPTR "; vRef=0x%08lx",
                  static_cast<int>(2 * sizeof(void*)), reinterpret_cast<uintptr_t>(GetCallback()),
                  static_cast<unsigned long>(vRef));
    DebugStream(kSource, __LINE__, _rcsid_, kDPrintf) << line;
}
