#include "IO/TargetTagServiceImp.h"

#include <cstring>
#include <utility>
#include <vector>

#include "IO/TargetTags.h"
#include "context/app/ZBContext.h"
#include "manager/report/DebugStream.h"

static const char _rcsid_[] = "";

TargetTagClass::TargetTagClass(ZBAppReference_t ref, ConstPStr tagClass) : app(ref) {
    if (tagClass && tagClass[0] != 0)
        std::memcpy(name, tagClass, static_cast<size_t>(tagClass[0]) + 1);
}

bool TargetTagClass::operator<(TargetTagClass const& other) const {
    int const order = std::memcmp(name, other.name, sizeof name);
    return order != 0 ? order < 0 : app < other.app;
}

NameProvider* TargetTagServiceImp::Registered(ZBAppReference_t app, ConstPStr tagClass) const {
    auto const it = m_providers.find(TargetTagClass(app, tagClass));
    return it == m_providers.end() ? nullptr : it->second;
}

NameProvider* TargetTagServiceImp::FindProvider(ZBAppReference_t app, ConstPStr tagClass, int32_t registerIfMissing) {
    if (m_providers.count(TargetTagClass(app, tagClass)))
        return Registered(app, tagClass);
    if (!registerIfMissing || !RegisterBuiltinNameProvider(app, tagClass))
        return nullptr;
    if (!m_providers.count(TargetTagClass(app, tagClass))) {
        DebugStream("IO/TargetTagService", __LINE__, _rcsid_, kDWarnInternal) << "Lost Interface Entry";
        return nullptr;
    }
    return Registered(app, tagClass);
}

MgErr TargetTagServiceImp::Register(ZBAppReference_t app, ConstPStr tagClass, NameProvider* provider) {
    NameProvider*& slot = m_providers[TargetTagClass(app, tagClass)];
    NameProvider* const previous = std::exchange(slot, provider);
    if (provider)
        provider->AddRef();
    if (previous)
        previous->ReleaseRef();
    return mgNoErr;
}

template <class Pred>
void TargetTagServiceImp::Drop(Pred matches) {
    std::vector<std::pair<TargetTagClass, NameProvider*>> dropped;
    for (auto it = m_providers.begin(); it != m_providers.end();) {
        if (matches(it->first)) {
            dropped.emplace_back(it->first, it->second);
            it = m_providers.erase(it);
        } else {
            ++it;
        }
    }
    for (auto& [key, provider] : dropped) {
        if (!provider)
            continue;
        provider->ReleasingAppRef(key.app, key.name, nullptr);
        provider->ReleaseRef();
    }
}

MgErr TargetTagServiceImp::UnRegister(ZBAppReference_t app, ConstPStr tagClass) {
    TargetTagClass const wanted(app, tagClass);
    Drop([&](TargetTagClass const& key) { return !(key < wanted) && !(wanted < key); });
    return mgNoErr;
}

MgErr TargetTagServiceImp::ReleaseAppRef(ZBAppReference_t app) {
    Drop([app](TargetTagClass const& key) { return key.app == app; });
    return mgNoErr;
}

MgErr TargetTagServiceImp::ForgetContextRegistrations(ZBContext* context) {
    return context ? ReleaseAppRef(context->App().SelfRef()) : mgNoErr;
}

MgErr TargetTagServiceImp::GetIOControlNames(ZBAppReference_t app, ConstPStr tagClass, LStrArrayHandle* names,
                                             ZbVariantArrayHandle* attributes, ZbVariant* filter, int32_t flags,
                                             void* userData) {
    NameProvider* const p = FindProvider(app, tagClass, 1);
    return p ? p->GetIOControlNames(app, tagClass, names, attributes, filter, flags, userData) : kNoNameProvider;
}

MgErr TargetTagServiceImp::GetIOControlAttributes(ZBAppReference_t app, ConstPStr tagClass, LStrHandle ioName,
                                                  LStrArrayHandle* attributeNames, ZbVariant* filter, void* userData) {
    NameProvider* const p = FindProvider(app, tagClass, 1);
    return p ? p->GetIOControlAttributes(app, tagClass, ioName, attributeNames, filter, userData)
             : kNoAttributeProvider;
}

MgErr TargetTagServiceImp::GetIOControlRtClickMenuItems(ZBAppReference_t app, void* userData, ZBObjReference_t obj,
                                                        ConstPStr tagClass, ZbVariant* filter, LStrHandle ioName,
                                                        int32_t a, ZbVariantArrayHandle* items) {
    NameProvider* const p = FindProvider(app, tagClass, 1);
    return p ? p->GetIOControlRtClickMenuItems(app, userData, obj, tagClass, filter, ioName, a, items)
             : kNoNameProvider;
}

MgErr TargetTagServiceImp::HandleIOControlMenuItem(ZBAppReference_t app, void* userData, ZBObjReference_t obj,
                                                   ConstPStr tagClass, ZbVariant* filter, LStrHandle ioName, int32_t a,
                                                   int32_t b) {
    NameProvider* const p = FindProvider(app, tagClass, 1);
    return p ? p->HandleIOControlMenuItem(app, userData, obj, tagClass, filter, ioName, a, b) : mgNoErr;
}

MgErr TargetTagServiceImp::GetInfo(ZBAppReference_t app, void* userData, ZBObjReference_t obj, ConstPStr tagClass,
                                   ZbVariant* filter, int32_t selector, ZbVariant* in, ZbVariant** out) {
    NameProvider* const p = FindProvider(app, tagClass, 1);
    return p ? p->GetInfo(app, userData, obj, tagClass, filter, selector, in, out) : kNoNameProvider;
}

MgErr TargetTagServiceImp::DoAction(ZBAppReference_t app, void* userData, ZBObjReference_t obj, ConstPStr tagClass,
                                    ZbVariant* filter, int32_t selector, ZbVariant* in, ZbVariant** out) {
    NameProvider* const p = FindProvider(app, tagClass, 1);
    return p ? p->DoAction(app, userData, obj, tagClass, filter, selector, in, out) : kNoNameProvider;
}

TargetTagService* NewTargetTagServiceImp() {
    return new TargetTagServiceImp;
}
