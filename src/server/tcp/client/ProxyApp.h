// The application object of an application in another engine, reached
// through this engine's client connection to that engine's VI server. Every
// operation becomes a request on the connection; its reply finishes the
// pending asynchronous reference the request handed out.
//
// Threads: a proxy and its ClientConnection change only on the
// user-interface thread. Its operations run there (VI-server work and the
// C interface are moved there), and so do the connection's completions (its
// socket is made with completions on that thread); a caller on another
// thread posts its work to that thread.
#pragma once

#include <cstdint>

#include "context/app/AppRefCore.h"
#include "server/base/AsyncRef.h"

class ClientConnection;

class ProxyApp final : public AppRefCore {
public:
    ProxyApp(ZBContext* context, unsigned char const* machineName);
    ~ProxyApp() override;

    MgErr GetRefByName(ZBAppReference_t* app, CPStrList const& name, TDR const& type, uint32_t options, LStr** pw,
                       VirtualInstrument* caller, VIRef** out, unsigned char* errText,
                       GetVIAsyncRef** async) override;
    MgErr GetRefByPath(ZBAppReference_t* app, Path_t** path, TDR const& type, uint32_t options, LStr** pw,
                       VirtualInstrument* caller, VIRef** out, unsigned char* errText,
                       GetVIAsyncRef** async) override;
    MgErr CheckVIRefObj(VIRef* ref) override;
    MgErr VIAttrVector(VIRef* ref, uint32_t n, ZBObjParamRec* params, PropMethOptions const& options,
                       int32_t* errCode, uint32_t* errIndex, unsigned char* errText, PropAsyncRefBase** async,
                       DSHeader* callerDS) override;
    MgErr AppAttrVector(ZBAppReference_t* app, uint32_t n, ZBObjParamRec* params, PropMethOptions const& options,
                        int32_t* errCode, uint32_t* errIndex, unsigned char* errText,
                        PropAsyncRefBase** async) override;
    MgErr VIDoMethod(VIRef* ref, int32_t selector, int32_t n, ZBObjParamRec* params, PropMethOptions const& options,
                     unsigned char* errText, MethAsyncRef** async, VIRefMethPB* pb) override;
    MgErr AppDoMethod(ZBAppReference_t* app, int32_t selector, int32_t n, ZBObjParamRec* params,
                      PropMethOptions const& options, unsigned char* errText, MethAsyncRef** async,
                      void const* conn) override;
    MgErr GetObjRef(VIReference_t* vi, ZBObjReference_t* obj, TDR const& type, int32_t a, LStr** b, LStrArray** c,
                    int32_t d, LStr** e, uint32_t f, ZBObjRef** out, unsigned char* errText,
                    GetObjAsyncRef** async) override;
    MgErr ReleaseAppRef(ZBAppReference_t* app) override;
    MgErr Release(VIRef* ref) override;
    int32_t DieIfUnreferenced() override;
    MgErr ReleaseObjRef(ZBObjRef* ref) override;
    MgErr DestroyObjRef(ZBObjRef* ref) override;
    MgErr ReleaseProjRef(ProjRef* ref) override;
    MgErr DestroyProjRef(ProjRef* ref) override;
    MgErr ReleaseZBTargetRef(ZBTargetRef* ref) override;
    MgErr DestroyZBTargetRef(ZBTargetRef* ref) override;
    MgErr ObjAttrVector(ZBObjRef* ref, int32_t classId, uint32_t n, ZBObjParamRec* params,
                        PropMethOptions const& options, int32_t* errCode, uint32_t* errIndex, unsigned char* errText,
                        PropAsyncRefBase** async, VIRefAttrPB* pb) override;
    MgErr ObjDoMethod(ZBObjRef* ref, int32_t classId, ZBMethCallRec call, PropMethOptions const& options,
                      unsigned char* errText, MethAsyncRef** async, VIRefMethPB* pb) override;
    MgErr TypeCastObjRef(ZBObjRef* ref, TDR const& from, TDR const& to, int32_t a, unsigned char*** out,
                         unsigned char* errText, TypeCastAsyncRef** async) override;
    MgErr ProjAttrVector(ProjRef* ref, PropMethOptions const& options, VIRefAttrPB* pb, unsigned char* errText,
                         PropAsyncRefBase** async) override;
    MgErr ProjDoMethod(ProjRef* ref, PropMethOptions const& options, VIRefMethPB* pb, unsigned char* errText,
                       MethAsyncRef** async) override;
    MgErr TypeCastProjRef(ProjRef* ref, TDR const& from, TDR const& to, int32_t a, unsigned char*** out,
                          unsigned char* errText, TypeCastAsyncRef** async) override;
    MgErr TypeCastVIRef(VIRef* ref, TDR const& from, TDR const& to, int32_t a, unsigned char*** out,
                        unsigned char* errText, TypeCastAsyncRef** async) override;
    MgErr ZBTargetAttrVector(ZBTargetRef* ref, PropMethOptions const& options, VIRefAttrPB* pb,
                             unsigned char* errText, PropAsyncRefBase** async) override;
    MgErr ZBTargetDoMethod(ZBTargetRef* ref, PropMethOptions const& options, VIRefMethPB* pb, unsigned char* errText,
                           MethAsyncRef** async) override;
    MgErr TypeCastZBTargetRef(ZBTargetRef* ref, TDR const* from, TDR const* to, int32_t a, unsigned char*** out,
                              unsigned char* errText, TypeCastAsyncRef** async) override;
    MgErr CreateNewVI(ZBAppReference_t* app, uint32_t options, VIRefVIType type, VIReference_t* tmpl, Path_t** path,
                      LStr** pw, TDR const& conPane, VIRef** out, unsigned char* errText,
                      CreateNewVIAsyncRef** async) override;
    MgErr CreateNewVIObj(VIReference_t* vi, ZBObjReference_t* owner, TDR const& type, int32_t style,
                         ZbVariant* value, Path_t** path, CPStrList const& name, int32_t a, Point where,
                         ZBObjReference_t* b, ZBRefRelOffset* offset, ZBBounds* bounds, int32_t c, uint32_t d,
                         ZBObjRef** out, unsigned char* errText, CreateNewVIObjAsyncRef** async) override;
    bool Equal(AppRefCore* other) override;
    bool IsThisApp() override { return false; }
    void DPrintfAppRef(char const* format, ...) override;

    // Finishes and deletes every pending request with err. A proxy whose
    // last reference goes meanwhile dies once the last one is finished.
    void FailPendingAsyncRefs(int32_t err, unsigned char const* detail);
    // Finishes and deletes the pending requests accept(ref) names, likewise.
    template <class Accept>
    void FinishWaiters(int32_t err, unsigned char const* detail, Accept const& accept);
    // The connection has closed: its pairs are released, it is forgotten.
    void ConnectionGone() { m_connInfo = nullptr; }

    uint32_t m_viroRefCount = 0;
    ClientConnection* m_connInfo = nullptr;
    unsigned char m_machineName[256] = {};

private:
    // Open application references, VI references or paired application
    // references still name the proxy.
    bool Referenced();
    // The object references made for the other engine's objects name the
    // proxy: they all go before it does, and the other engine is told of
    // those still paired while the connection can carry it.
    void DropObjStandIns();

    int32_t m_finishing = 0;
    bool m_dieWhenFinished = false;
};

// 42 without proxy; 66 without connection or on a closing or closed one;
// 1130 while the connection is unresponsive; else 0.
MgErr IsProxyUsable(ProxyApp const* proxy);
// The last step of a request: a sent one (sent 0) waits in the proxy's
// pending list and is handed out with 55; otherwise it is deleted and the
// send's error returned, the out-parameter untouched.
MgErr QueueOrDiscardAsyncRef(AppRefCore* proxy, MgErr sent, AsyncRef* ref);
template <class Ref, class Out>
MgErr QueueOrDiscardAsyncRef(AppRefCore* proxy, MgErr sent, Ref* ref, Out** out) {
    MgErr const result = QueueOrDiscardAsyncRef(proxy, sent, static_cast<AsyncRef*>(ref));
    if (result == kAsyncInProgress && out)
        *out = ref;
    return result;
}
// Every pending request of the application fails with err: the proxy's own
// way for a proxy, the plain list walk for any other application object.
void FailPendingAsyncRefs(AppRefCore* app, int32_t err, unsigned char const* detail);
// The requests waiting for the greeting finish with 0.
void FinishGreetingWaiters(AppRefCore* app);
// The plug-in object and external-method messages.
bool IsPlugInObjMsg(uint32_t msgId);
