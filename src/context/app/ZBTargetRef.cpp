#include "context/app/ZBTargetRef.h"

#include "context/app/ContextServices.h"
#include "context/app/ThisApp.h"
#include "manager/report/DebugStream.h"
#include "typedesc/refnum/TDRIDoClassQueries.h"

static const char _rcsid_[] = "";

CookieJar<ZBTargetRef*> gZBTargetRefJar;

namespace {

DebugStream Report(int line, _DebugOutputLevel level) {
    return DebugStream("context/ZBTargetRef", line, _rcsid_, level);
}

}  // namespace

MgErr ZBTargetRef::Clone(ZBTargetRef** out) {
    if (m_classID != kZBTargetClassID) {
        Report(__LINE__, kDWarnInternal) << "ZBTargetRef::Clone : Unsupported & unneeded so far";
        return mgArgErr;
    }
    return NewZBTargetRefObj(m_app, m_classID, m_flags, m_target, out);
}

MgErr InitZBTargetRefJar() {
    return gZBTargetRefJar.Create();
}

MgErr DisposeZBTargetRefJar() {
    // References nobody closed go with the jar.
    CookieArray cookies;
    if (gZBTargetRefJar.IsValid() && gZBTargetRefJar.GetCookies(cookies) == mgNoErr)
        for (int32_t i = 0; i < cookies.Size(); ++i) {
            ZBTargetRef* ref = nullptr;
            if (gZBTargetRefJar.GetCookieInfo(cookies[i], &ref) == mgNoErr && ref)
                ObroReleaseCore(ref);
        }
    return gZBTargetRefJar.Dispose();
}

MgErr NewZBTargetRefObj(AppRefCore* app, int32_t classID, uint32_t flags, ZBTarget* target, ZBTargetRef** out) {
    if (!out)
        return mgNoErr;
    ZBTargetRef* ref = nullptr;
    if (classID == kZBTargetClassID)
        ref = new ZBTargetRef(app, kZBTargetClassID, target);
    else
        Report(__LINE__, kDWarn) << "NewZBTargetRefObj : Wrong Type!";
    *out = nullptr;
    if (!ref)
        return mFullErr;
    const MagicCookie_t cookie = gZBTargetRefJar.NewCookie(ref);
    if (!cookie) {
        delete ref;
        return mFullErr;
    }
    ref->SetCookie(cookie);
    ref->SetObroFlags(flags);
    if (const MgErr err = ref->Register()) {
        delete ref;
        gZBTargetRefJar.DisposeCookie(cookie);
        return err;
    }
    *out = ref;
    return mgNoErr;
}

MgErr NewZBTargetRefObj(uint32_t appRef, int32_t classID, uint32_t flags, ZBTarget* target, ZBTargetRef** out) {
    if (appRef == 0)
        Report(__LINE__, kDWarn) << "NewZBTargetRefObj : Bad Appref";
    AppRefCore* const app = ResolveZBAppRef(appRef);
    if (!app)
        return kTargetRefNoAppErr;
    return NewZBTargetRefObj(app, classID, flags, target, out);
}

MgErr MakeZBTargetRefnum(uint32_t appRef, ZBTarget* target, ZBTargetReference_t* refnum, int32_t mark) {
    if (!refnum)
        return mgNoErr;
    ZBTargetRef* ref = nullptr;
    const MgErr err = NewZBTargetRefObj(appRef, kZBTargetClassID, mark > 0 ? 1u : 0u, target, &ref);
    *refnum = err == mgNoErr && ref ? ref->Cookie() : 0;
    return err;
}

MgErr LookupZBTargetRef(ZBTargetReference_t cookie, ZBTargetRef** out, int32_t live) {
    ZBTargetRef* ref = nullptr;
    if (cookie == 0 || gZBTargetRefJar.GetCookieInfo(cookie, &ref) != mgNoErr || !ref)
        return kTargetRefNotLiveErr;
    if (live && !ref->IsProxy() && !ref->GetZBTarget())
        return kTargetRefNotLiveErr;
    if (out)
        *out = ref;
    return mgNoErr;
}

MgErr CloseZBTargetRef(ZBTargetReference_t cookie) {
    ZBTargetRef* ref = nullptr;
    if (const MgErr err = LookupZBTargetRef(cookie, &ref, 0))
        return err;
    return ref->App() ? ref->App()->ReleaseZBTargetRef(ref) : ObroReleaseCore(ref);
}

MgErr ObroReleaseCore(ZBTargetRef* ref) {
    if (!ref) {
        Report(__LINE__, kDWarn) << "ObroReleaseCore : Null obro";
        return mgArgErr;
    }
    const MagicCookie_t cookie = ref->Cookie();
    ref->Release();
    return gZBTargetRefJar.DisposeCookie(cookie);
}

void ForgetTargetInZBTargetRefs(ZBTarget const* target) {
    if (!target || !gZBTargetRefJar.IsValid())
        return;
    CookieArray cookies;
    if (gZBTargetRefJar.GetCookies(cookies) != mgNoErr)
        return;
    for (int32_t i = 0; i < cookies.Size(); ++i) {
        const MagicCookie_t cookie = cookies[i];
        ZBTargetRef* ref = nullptr;
        if (gZBTargetRefJar.GetCookieInfo(cookie, &ref) == mgNoErr && ref && ref->GetZBTarget() == target)
            ref->ForgetTarget();
    }
}

MgErr ZBTargetRefTypeCastRef(ZBTargetReference_t*) {
    return mgNotSupported;
}

bool IsZBTargetClass(int32_t classID) {
    if (classID < 0 || classID > UINT16_MAX)
        return false;
    return TDZBObjClassIsA(static_cast<uint16_t>(classID), static_cast<uint16_t>(kZBTargetClassID));
}

int32_t IsValidZBTargetRefnum(ZBTargetReference_t cookie) {
    return LookupZBTargetRef(cookie, nullptr, 0) == mgNoErr ? 1 : 0;
}

void MarkZBTargetRef(ZBTargetRef* ref) {
    if (ref)
        ref->SetObroFlags(ref->GetObroFlags() | 1u);
}

bool IsZBTargetRefMarked(ZBTargetRef const* ref) {
    return ref && (ref->GetObroFlags() & 1u) != 0;
}
