#include "context/app/TargetAppRefs.h"

#include "context/app/ContextServices.h"
#include "context/app/ZBContext.h"
#include "context/app/ZBContextBinding.h"
#include "context/target/ZBTarget.h"
#include "manager/config/CfgValue.h"
#include "manager/config/ConfigAccess.h"
#include "manager/text/StringLStr.h"

namespace {

CfgAccess* AccessOf(ZBContext* context) {
    ZBContextBinding* const binding = context->GetBinding();
    return binding ? binding->GetCfgAccess() : nullptr;
}

}  // namespace

ZBContext* ResolveTargetAppRef(uint32_t cookie) {
    AppRefCore* const app = ResolveZBAppRef(cookie);
    ZBContext* const context = app ? app->GetContext() : nullptr;
    return ZBContextIsValid(context) ? context : nullptr;
}

MgErr TargetAppContextGetConfig(ZBContext* context, int32_t type, unsigned char const* key, void* value) {
    if (!context)
        return kContextNotLiveErr;
    CfgAccess* const cfg = AccessOf(context);
    return cfg ? cfg->CfgGetDefault(type, key, value) : MgErr{kCfgNoValueErr};
}

MgErr TargetAppContextSetConfig(ZBContext* context, int32_t type, unsigned char const* key, void const* value,
                                int32_t flag) {
    if (!key || key[0] == 0)
        return mgArgErr;
    if (!context)
        return kContextNotLiveErr;
    CfgAccess* const cfg = AccessOf(context);
    return cfg ? cfg->CfgWrite(type, key, value, flag) : MgErr{fnfErr};
}

extern "C" MgErr TargetAppGetConfigSettings(uint32_t refnum, int32_t type, unsigned char const* key, void* value) {
    return TargetAppContextGetConfig(ResolveTargetAppRef(refnum), type, key, value);
}

extern "C" MgErr TargetAppSetConfigSettings(uint32_t refnum, int32_t type, unsigned char const* key,
                                            void const* value, int32_t flag) {
    return TargetAppContextSetConfig(ResolveTargetAppRef(refnum), type, key, value, flag);
}

extern "C" MgErr TargetURL(uint32_t refnum, LStr*** url) {
    if (!url)
        return mgArgErr;
    ZBContext* const context = ResolveTargetAppRef(refnum);
    ZBTarget* const target = context ? context->GetZBTarget() : nullptr;
    if (!target)
        return kContextNotLiveErr;
    return PToLHStr(target->URL(), url);
}

extern "C" MgErr TargetClassName(uint32_t refnum, LStr*** name) {
    if (!name)
        return mgArgErr;
    ZBContext* const context = ResolveTargetAppRef(refnum);
    ZBTarget* const target = context ? context->GetZBTarget() : nullptr;
    if (!target)
        return kContextNotLiveErr;
    return CopyTargetClassName(target, name);
}

extern "C" MgErr TargetGetPPSymbol(void) {
    return mgNotSupported;
}

extern "C" MgErr TargetIfdefinedPPSymbol(void) {
    return mgNoErr;
}

extern "C" MgErr TargetModelName(void) {
    return mgNotSupported;
}

extern "C" MgErr TargetProject(void) {
    return mgNoErr;
}
