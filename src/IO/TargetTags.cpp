#include "IO/TargetTags.h"

#include "IO/MachineAliasNameProvider.h"
#include "IO/TagCompatibilityNameProvider.h"
#include "IO/TagDriverNameProvider.h"
#include "IO/TagDriverTable.h"
#include "IO/TargetTagServiceImp.h"
#include "context/app/AppRefCore.h"
#include "context/app/ZBContext.h"
#include "context/target/ZBTarget.h"

namespace {

TargetTagServiceImp* TargetServiceOf(ZBContext* context) {
    ZBTarget* const target = context ? context->GetZBTarget() : nullptr;
    return target ? dynamic_cast<TargetTagServiceImp*>(target->TagService()) : nullptr;
}

TargetTagServiceImp* AppTagService(ZBAppReference_t app) {
    AppRefCore* const core = ResolveZBAppRef(app);
    return core ? TargetServiceOf(core->GetContext()) : nullptr;
}

ZBAppReference_t AppOf(ZBContext* context) {
    return context ? context->App().SelfRef() : 0;
}

}  // namespace

NameProvider* FindNameProvider(ZBAppReference_t app, ConstPStr tagClass) {
    if (IsTagDriverTagClass(app, tagClass))
        return GetTagDriverNameProvider();
    if (IsTagCompatibilityTagClass(tagClass))
        return GetTagCompatibilityNameProvider();
    if (IsMachineAliasTagClass(tagClass))
        return GetMachineAliasNameProvider();
    return nullptr;
}

TargetTagServiceImp* ContextTagService(ZBContext* context) {
    return TargetServiceOf(context);
}

MgErr TargetTagNames(ZBContext* context, ConstPStr tagClass, LStrArrayHandle* names, ZbVariantArrayHandle* attributes,
                     ZbVariant* filter, int32_t flags, void* userData) {
    if (TargetTagServiceImp* service = TargetServiceOf(context))
        return service->GetIOControlNames(AppOf(context), tagClass, names, attributes, filter, flags, userData);
    NameProvider* const provider = context ? nullptr : FindNameProvider(0, tagClass);
    return provider ? provider->GetIOControlNames(0, tagClass, names, attributes, filter, flags, userData)
                    : kNoNameProvider;
}

MgErr TargetTagAttributes(ZBContext* context, ConstPStr tagClass, LStrHandle ioName, LStrArrayHandle* attributeNames,
                          ZbVariant* filter, void* userData) {
    if (TargetTagServiceImp* service = TargetServiceOf(context))
        return service->GetIOControlAttributes(AppOf(context), tagClass, ioName, attributeNames, filter, userData);
    NameProvider* const provider = context ? nullptr : FindNameProvider(0, tagClass);
    if (provider)
        return provider->GetIOControlAttributes(0, tagClass, ioName, attributeNames, filter, userData);
    return context ? kNoAttributeProvider : kNoNameProvider;
}

MgErr TargetTagRtClickMenuItems(ZBContext* context, void* userData, ZBObjReference_t obj, ConstPStr tagClass,
                                ZbVariant* filter, LStrHandle ioName, int32_t a, ZbVariantArrayHandle* items) {
    TargetTagServiceImp* const service = TargetServiceOf(context);
    return service ? service->GetIOControlRtClickMenuItems(AppOf(context), userData, obj, tagClass, filter, ioName,
                                                           a, items)
                   : kNoNameProvider;
}

MgErr TargetTagHandleMenuItem(ZBContext* context, void* userData, ZBObjReference_t obj, ConstPStr tagClass,
                              ZbVariant* filter, LStrHandle ioName, int32_t a, int32_t b) {
    TargetTagServiceImp* const service = TargetServiceOf(context);
    return service ? service->HandleIOControlMenuItem(AppOf(context), userData, obj, tagClass, filter, ioName, a, b)
                   : mgNoErr;
}

MgErr TargetTagGetInfo(ZBContext* context, void* userData, ZBObjReference_t obj, ConstPStr tagClass,
                       ZbVariant* filter, int32_t selector, ZbVariant* in, ZbVariant** out) {
    TargetTagServiceImp* const service = TargetServiceOf(context);
    return service ? service->GetInfo(AppOf(context), userData, obj, tagClass, filter, selector, in, out)
                   : kNoNameProvider;
}

MgErr TargetTagDoAction(ZBContext* context, void* userData, ZBObjReference_t obj, ConstPStr tagClass,
                        ZbVariant* filter, int32_t selector, ZbVariant* in, ZbVariant** out) {
    TargetTagServiceImp* const service = TargetServiceOf(context);
    return service ? service->DoAction(AppOf(context), userData, obj, tagClass, filter, selector, in, out)
                   : kNoNameProvider;
}

NameProvider* TargetTagFindProvider(ZBContext* context, ConstPStr tagClass, int32_t registerIfMissing) {
    TargetTagServiceImp* const service = TargetServiceOf(context);
    return service ? service->FindProvider(AppOf(context), tagClass, registerIfMissing) : nullptr;
}

MgErr RegisterNameProvider(ZBAppReference_t app, ConstPStr tagClass, NameProvider* provider) {
    TargetTagServiceImp* const service = AppTagService(app);
    return service ? service->Register(app, tagClass, provider) : mgNoErr;
}

MgErr UnRegisterNameProvider(ZBAppReference_t app, ConstPStr tagClass) {
    if (!ResolveZBAppRef(app))
        return mgArgErr;
    TargetTagServiceImp* const service = AppTagService(app);
    return service ? service->UnRegister(app, tagClass) : mgNoErr;
}

NameProvider* RegisterBuiltinNameProvider(ZBAppReference_t app, ConstPStr tagClass) {
    NameProvider* const provider = FindNameProvider(app, tagClass);
    if (provider)
        RegisterNameProvider(app, tagClass, provider);
    return provider;
}
