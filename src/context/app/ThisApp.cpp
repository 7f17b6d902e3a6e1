#include "context/app/ThisApp.h"

#include <cstdarg>
#include <cstdio>

#include "context/app/TargetRefRequests.h"
#include "context/app/ZBContext.h"
#include "manager/numeric/Geometry.h"

static const char _rcsid_[] = "";

namespace {

// The error of an invalid application reference, and of operations this
// target leaves out.
constexpr MgErr kBadAppRefErr = 1025;
constexpr MgErr kNotAvailableErr = 1043;

// Made with the module, so that the census sees its slot from the start.
ThisAppHooks gThisAppHooks;

}  // namespace

ThisAppHooks& GetThisAppHooks() {
    return gThisAppHooks;
}

ThisApp::ThisApp(ZBContext* context) : AppRefCore(context) {
    AppRefCore* const self = this;
    m_selfRef = gAppRefJar.NewCookie(self);
}

ThisApp::~ThisApp() {
    if (m_selfRef)
        gAppRefJar.DisposeCookie(m_selfRef);
}

// Opening references, property and method dispatch and object references
// are the VI server's; until it serves them they are not supported.
MgErr ThisApp::GetRefByName(ZBAppReference_t*, CPStrList const& name, TDR const& type, uint32_t options, LStr** pw,
                            VirtualInstrument* caller, VIRef** out, unsigned char* errText, GetVIAsyncRef**) {
    if (out)
        *out = nullptr;
    auto const open = GetThisAppHooks().getRefByName.load(std::memory_order_acquire);
    return open ? open(this, name, type, options, pw, caller, out, errText) : MgErr{mgNotSupported};
}

MgErr ThisApp::GetRefByPath(ZBAppReference_t*, Path_t** path, TDR const& type, uint32_t options, LStr** pw,
                            VirtualInstrument* caller, VIRef** out, unsigned char* errText, GetVIAsyncRef** async) {
    if (out)
        *out = nullptr;
    auto const open = GetThisAppHooks().getRefByPath.load(std::memory_order_acquire);
    return open ? open(this, path, type, options, pw, caller, out, errText, async) : MgErr{mgNotSupported};
}

MgErr ThisApp::CheckVIRefObj(VIRef*) {
    return mgNoErr;
}

MgErr ThisApp::VIAttrVector(VIRef* ref, uint32_t n, ZBObjParamRec* params, PropMethOptions const& options,
                            int32_t* errCode, uint32_t* errIndex, unsigned char* errText, PropAsyncRefBase** async,
                            DSHeader* callerDS) {
    auto const run = GetThisAppHooks().viAttrVector.load(std::memory_order_acquire);
    return run ? run(this, ref, n, params, options, errCode, errIndex, errText, async, callerDS)
               : MgErr{mgNotSupported};
}

MgErr ThisApp::AppAttrVector(ZBAppReference_t*, uint32_t n, ZBObjParamRec* params, PropMethOptions const& options,
                             int32_t* errCode, uint32_t* errIndex, unsigned char* errText, PropAsyncRefBase** async) {
    auto const run = GetThisAppHooks().appAttrVector.load(std::memory_order_acquire);
    return run ? run(this, n, params, options, errCode, errIndex, errText, async) : MgErr{mgNotSupported};
}

MgErr ThisApp::VIDoMethod(VIRef* ref, int32_t selector, int32_t n, ZBObjParamRec* params,
                          PropMethOptions const& options, unsigned char* errText, MethAsyncRef** async,
                          VIRefMethPB* pb) {
    auto const run = GetThisAppHooks().viDoMethod.load(std::memory_order_acquire);
    return run ? run(this, ref, selector, n, params, options, errText, async, pb) : MgErr{mgNotSupported};
}

MgErr ThisApp::AppDoMethod(ZBAppReference_t*, int32_t selector, int32_t n, ZBObjParamRec* params,
                           PropMethOptions const& options, unsigned char* errText, MethAsyncRef** async,
                           void const* conn) {
    auto const run = GetThisAppHooks().appDoMethod.load(std::memory_order_acquire);
    return run ? run(this, selector, n, params, options, errText, async, conn) : MgErr{mgNotSupported};
}

MgErr ThisApp::GetObjRef(VIReference_t*, ZBObjReference_t*, TDR const&, int32_t, LStr**, LStrArray**, int32_t,
                         LStr**, uint32_t, ZBObjRef**, unsigned char*, GetObjAsyncRef**) {
    return mgNotSupported;
}

MgErr ThisApp::ReleaseAppRef(ZBAppReference_t* app) {
    const uint32_t cookie = RefCookie(app);
    if (!gAppRefJar.IsValid()) {
        // The server has stopped: the reference no longer holds the context.
        RemoveOpenAppRef(cookie);
        return mgNoErr;
    }
    if (cookie == m_selfRef || cookie == kUnknownAppRefCookie)
        return mgNoErr;
    if (cookie == kNoRefCookie)
        return kBadAppRefErr;
    const MgErr err = gAppRefJar.DisposeCookie(cookie);
    if (err == mgNoErr)
        RemoveOpenAppRef(cookie);
    DieIfUnreferenced();
    return err;
}

MgErr ThisApp::Release(VIRef* ref) {
    auto const release = GetThisAppHooks().releaseVIRef.load(std::memory_order_acquire);
    return release ? release(this, ref) : MgErr{mgNotSupported};
}

int32_t ThisApp::DieIfUnreferenced() {
    const int32_t count = OpenAppRefCount();
    if (count > 0 || !GetContext())
        return count;
    GetContext()->Purge();
    return 0;
}

MgErr ThisApp::ReleaseObjRef(ZBObjRef* ref) {
    auto const release = GetThisAppHooks().releaseObjRef.load(std::memory_order_acquire);
    return release ? release(this, ref) : MgErr{mgNotSupported};
}

MgErr ThisApp::DestroyObjRef(ZBObjRef* ref) {
    auto const destroy = GetThisAppHooks().destroyObjRef.load(std::memory_order_acquire);
    return destroy ? destroy(this, ref) : MgErr{mgNotSupported};
}

MgErr ThisApp::ReleaseProjRef(ProjRef*) {
    return mgArgErr;
}

MgErr ThisApp::DestroyProjRef(ProjRef*) {
    return mgArgErr;
}

MgErr ThisApp::ObjAttrVector(ZBObjRef* ref, int32_t classId, uint32_t n, ZBObjParamRec* params,
                             PropMethOptions const& options, int32_t* errCode, uint32_t* errIndex,
                             unsigned char* errText, PropAsyncRefBase** async, VIRefAttrPB* pb) {
    auto const run = GetThisAppHooks().objAttrVector.load(std::memory_order_acquire);
    return run ? run(this, ref, classId, n, params, options, errCode, errIndex, errText, async, pb)
               : MgErr{mgNotSupported};
}

MgErr ThisApp::ObjDoMethod(ZBObjRef* ref, int32_t classId, ZBMethCallRec call, PropMethOptions const& options,
                           unsigned char* errText, MethAsyncRef** async, VIRefMethPB* pb) {
    auto const run = GetThisAppHooks().objDoMethod.load(std::memory_order_acquire);
    return run ? run(this, ref, classId, call, options, errText, async, pb) : MgErr{mgNotSupported};
}

MgErr ThisApp::TypeCastObjRef(ZBObjRef*, TDR const&, TDR const&, int32_t, unsigned char***, unsigned char*,
                              TypeCastAsyncRef**) {
    return kNotAvailableErr;
}

MgErr ThisApp::ProjAttrVector(ProjRef*, PropMethOptions const&, VIRefAttrPB*, unsigned char*, PropAsyncRefBase**) {
    return mgArgErr;
}

MgErr ThisApp::ProjDoMethod(ProjRef*, PropMethOptions const&, VIRefMethPB*, unsigned char*, MethAsyncRef**) {
    return mgArgErr;
}

MgErr ThisApp::TypeCastProjRef(ProjRef*, TDR const&, TDR const&, int32_t, unsigned char***, unsigned char*,
                               TypeCastAsyncRef**) {
    return kNotAvailableErr;
}

MgErr ThisApp::TypeCastVIRef(VIRef*, TDR const&, TDR const&, int32_t, unsigned char***, unsigned char*,
                             TypeCastAsyncRef**) {
    return kNotAvailableErr;
}

MgErr ThisApp::CreateNewVI(ZBAppReference_t*, uint32_t, VIRefVIType, VIReference_t*, Path_t**, LStr**, TDR const&,
                           VIRef**, unsigned char*, CreateNewVIAsyncRef**) {
    return mgNotSupported;
}

MgErr ThisApp::CreateNewVIObj(VIReference_t*, ZBObjReference_t*, TDR const&, int32_t, ZbVariant*, Path_t**,
                              CPStrList const&, int32_t, Point, ZBObjReference_t*, ZBRefRelOffset*, ZBBounds*,
                              int32_t, uint32_t, ZBObjRef**, unsigned char*, CreateNewVIObjAsyncRef**) {
    return mgNotSupported;
}

bool ThisApp::Equal(AppRefCore* other) {
    return other && other->IsThisApp() && other->GetContext() == GetContext();
}

void ThisApp::DPrintfAppRef(char const* format, ...) {
    char prefix[512] = "ThisApp*";
    if (format) {
        va_list args;
        va_start(args, format);
        std::vsnprintf(prefix, sizeof prefix, format, args);
        va_end(args);
    }
    DebugStream("server/appserver", __LINE__, _rcsid_, kDPrintf)
        << prefix << ": ThisApp=" << static_cast<void const*>(this) << ";" << "\tm_selfRef=" << DbgFmtCookie(m_selfRef)
        << ";" << "\tnumOpenAppRefs=" << OpenAppRefCount() << ";";
}
