// The server operations of the C interface, on the user-interface thread.
#include <cstring>

#include "context/app/AppRefCore.h"
#include "context/target/ContextLink.h"
#include "editor/archive/ArchiveMembers.h"
#include "manager/app/ZBCodeABI.h"
#include "manager/text/ZBSubString.h"
#include "manager/text/StringCPStr.h"
#include "server/base/AsyncRef.h"
#include "server/cintf/CIntCalls.h"
#include "server/cintf/CIntTypeForms.h"
#include "server/tcp/client/GetAppAsyncRef.h"
#include "server/tcp/client/RemoteAppOpen.h"
#include "server/vis/refs/AppRefs.h"
#include "server/vis/refs/VIRef.h"
#include "server/vis/refs/VIRefOpen.h"
#include "server/vis/refs/VIRefReservation.h"
#include "vi/LinkNameSegments.h"
#include "vi/VirtualInstrument.h"

namespace {

constexpr MgErr kPending = 55;
constexpr MgErr kBadAppRef = 1025;
constexpr MgErr kBadVIRef = 1026;
constexpr uint32_t kCallerOptionsMask = 0x3F;

uint32_t LocalApp(uint32_t app) {
    return app ? app : kUnknownAppRefCookie;
}

void PropertyDone(PropAsyncRefBase* async, void* userData) {
    CIntFinishPending(userData, async->error, async->errorText, nullptr, nullptr);
}

void MethodDone(MethAsyncRef* async, void* userData) {
    CIntFinishPending(userData, async->error, async->errorText, nullptr, nullptr);
}

void RunTransaction(CIntCallInfo* info) {
    CIntGenTransaction* const t = info->transaction;
    if (!t) {
        info->result = mgArgErr;
        return;
    }
    if (info->kind == CIntKind::kProperty) {
        PropAsyncRefBase* async = nullptr;
        info->result = t->PropertyCommon(info->message, &async);
        if (info->result == kPending && async)
            async->SetCallback(PropertyDone, CIntPendingUserData(info));
        return;
    }
    MethAsyncRef* async = nullptr;
    info->result = t->DoMethod(info->message, &async);
    if (info->result == kPending && async)
        async->SetCallback(MethodDone, CIntPendingUserData(info));
}

void AppOpened(GetAppAsyncRef* async, void* userData) {
    uint32_t const app = async->appRef;
    CIntFinishPending(userData, async->error, async->errorText, &app, nullptr);
}

void OpenApp(CIntCallInfo* info) {
    GetAppAsyncRef* async = nullptr;
    info->result = OpenAppRefByTCP(gEditorZBContext, static_cast<unsigned char const*>(info->subject),
                                   static_cast<int32_t>(info->firstArg & 0xFFFF), static_cast<int32_t>(info->secondArg),
                                   info->appRef, info->message, &async);
    if (info->result == kPending && async)
        async->SetCallback(AppOpened, CIntPendingUserData(info));
}

// The VI reference's connector pane in the form the caller asked for.
MgErr PaneOut(CIntCallInfo* info, uint32_t viRef) {
    VIRef const* const ref = ResolveVIRef(viRef);
    if (!ref || !ref->vi)
        return kBadVIRef;
    *info->tdOut = CIntPaneForm(viRef, ref->vi->GetConPaneTD(), info->flatTD != 0);
    return mgNoErr;
}

// The reference's call table, the proxy caller made ready for a new call.
MgErr ParamsOut(CIntCallInfo* info, uint32_t viRef) {
    void* table = nullptr;
    if (MgErr err = VIRefGetVIParamTable(viRef, &table, nullptr, 0))
        return err;
    auto* const params = static_cast<ParamTable*>(table);
    info->paramTable = params;
    *info->paramsOut = params ? reinterpret_cast<VIParam*>(params->terminal) : nullptr;
    return mgNoErr;
}

MgErr OpenVIRefOn(CIntCallInfo* info, uint32_t app, uint32_t options, uint32_t* out) {
    auto** const pw = reinterpret_cast<LStr**>(info->firstArg);
    if (info->kind == CIntKind::kOpenVIRefByPath)
        return VIRefOpenByPath(app, static_cast<Path_t**>(const_cast<void*>(info->subject)), TDR(), options, pw,
                               nullptr, out, info->message, nullptr);
    auto* const name = static_cast<CPStrList*>(const_cast<void*>(info->subject));
    return VIRefOpenByName(app, name, TDR(), options, pw, nullptr, out, info->message, nullptr);
}

void OpenVI(CIntCallInfo* info) {
    uint32_t const app = LocalApp(*info->appRef);
    AppRefCore* const owner = ResolveZBAppRef(app);
    if (!owner) {
        info->result = kBadAppRef;
        return;
    }
    uint32_t options = (static_cast<uint32_t>(info->secondArg) & kCallerOptionsMask) | kOpenTrustedLocal;
    bool const local = owner->IsThisApp();
    if (local && info->paramsOut && info->tdOut)
        options |= kOpenReserve;
    if (!local) {
        // The remote application's references call without a proxy caller.
        options |= kOpenNativeCalls;
        if (info->tdOut)
            *info->tdOut = nullptr;
    }
    uint32_t vi = kNoRefCookie;
    MgErr err = OpenVIRefOn(info, app, options, &vi);
    if (!err && local && info->paramsOut)
        err = ParamsOut(info, vi);
    if (!err && local && info->tdOut)
        err = PaneOut(info, vi);
    if (err && vi)
        VIRefRelease(vi);
    *info->viRef = err ? kNoRefCookie : vi;
    info->result = err;
}

// The local reference of the call, or its error: 1026 unknown, 1 remote.
VIRef* LocalVIRef(CIntCallInfo* info) {
    VIRef* const ref = ResolveVIRef(*info->viRef);
    if (!ref) {
        info->result = kBadVIRef;
        return nullptr;
    }
    if (!IsLocalVIRef(*info->viRef)) {
        info->result = mgArgErr;
        return nullptr;
    }
    return ref;
}

void Reserve(CIntCallInfo* info) {
    VIRef* const ref = LocalVIRef(info);
    if (!ref)
        return;
    MgErr err = ViroSetRefReservation(ref, 2);
    if (!err)
        err = ParamsOut(info, *info->viRef);
    if (!err)
        err = PaneOut(info, *info->viRef);
    info->result = err;
}

void Unreserve(CIntCallInfo* info) {
    if (VIRef* const ref = LocalVIRef(info))
        info->result = ViroSetRefReservation(ref, 0);
}

void CloseApp(CIntCallInfo* info) {
    info->result = ZBAppRefRelease(RefWord<ZBAppReference_t>(*info->appRef));
}

void CloseVI(CIntCallInfo* info) {
    CIntForgetPane(*info->viRef);
    info->result = VIRefRelease(*info->viRef);
}

void InArchive(CIntCallInfo* info) {
    info->result = FileInArchive(static_cast<Path_t**>(const_cast<void*>(info->subject)),
                                 reinterpret_cast<unsigned char const*>(info->firstArg),
                                 reinterpret_cast<uint32_t*>(info->secondArg));
}

}  // namespace

void CIntHandleCallProc(CIntCallInfo* info) {
    switch (info->kind) {
        case CIntKind::kProperty:
        case CIntKind::kMethod: RunTransaction(info); break;
        case CIntKind::kOpenAppRef: OpenApp(info); break;
        case CIntKind::kOpenVIRefByPath:
        case CIntKind::kOpenVIRefByName: OpenVI(info); break;
        case CIntKind::kReserve: Reserve(info); break;
        case CIntKind::kUnreserve: Unreserve(info); break;
        case CIntKind::kCloseAppRef: CloseApp(info); break;
        case CIntKind::kCloseVIRef: CloseVI(info); break;
        case CIntKind::kFileInArchive: InArchive(info); break;
        default: break;
    }
}
