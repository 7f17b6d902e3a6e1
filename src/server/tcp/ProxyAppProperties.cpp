// The application's property vector sent to the other engine: the request
// waits in the proxy's pending list as a PropAsyncRef whose reply is read
// into the caller's entries.
#include <new>

#include "context/app/TargetRefRequests.h"
#include "server/base/ZBObjLookups.h"
#include "server/tcp/CliParamVector.h"
#include "server/tcp/ClientConnection.h"
#include "server/tcp/PropAsyncRef.h"
#include "server/tcp/ProxyApp.h"

namespace {

constexpr int32_t kAppClass = 1;

}  // namespace

MgErr ProxyApp::AppAttrVector(ZBAppReference_t*, uint32_t n, ZBObjParamRec* params, PropMethOptions const& options,
                              int32_t*, uint32_t*, unsigned char*, PropAsyncRefBase** async) {
    if (MgErr const err = IsProxyUsable(this))
        return err;
    if (n == 0 || !params || static_cast<int32_t>(n) < 0)
        return mgArgErr;
    auto* const ref = new (std::nothrow) PropAsyncRef(this, kAppClass, static_cast<int32_t>(n), params, nullptr);
    if (!ref)
        return mFullErr;
    uint32_t const optionWord = options.Get();
    MgErr const sent = SendParamVectorRequest(m_connInfo, kCliPropVector, kAppClass, -1, 0, n, params, ref->requestId,
                                              kTSAppAttrVectorSend, 0, &optionWord);
    return QueueOrDiscardAsyncRef(this, sent, ref, async);
}
