#include "IO/TargetTags.h"

#include "IO/MachineAliasNameProvider.h"
#include "IO/TagCompatibilityNameProvider.h"
#include "IO/TagDriverNameProvider.h"
#include "IO/TagDriverTable.h"

NameProvider* FindNameProvider(ZBAppReference_t app, ConstPStr tagClass) {
    if (IsTagDriverTagClass(app, tagClass))
        return GetTagDriverNameProvider();
    if (IsTagCompatibilityTagClass(tagClass))
        return GetTagCompatibilityNameProvider();
    if (IsMachineAliasTagClass(tagClass))
        return GetMachineAliasNameProvider();
    return nullptr;
}

MgErr TargetTagNames(ZBContext*, ConstPStr tagClass, LStrArrayHandle* names, ZbVariantArrayHandle* attributes,
                     ZbVariant* filter, int32_t flags, void* contextPtr) {
    NameProvider* const provider = FindNameProvider(0, tagClass);
    return provider ? provider->GetIOControlNames(0, tagClass, names, attributes, filter, flags, contextPtr)
                    : kNoNameProvider;
}

MgErr TargetTagAttributes(ZBContext*, ConstPStr tagClass, LStrHandle ioName, LStrArrayHandle* attributeNames,
                          ZbVariant* filter, void* contextPtr) {
    NameProvider* const provider = FindNameProvider(0, tagClass);
    return provider ? provider->GetIOControlAttributes(0, tagClass, ioName, attributeNames, filter, contextPtr)
                    : kNoNameProvider;
}
