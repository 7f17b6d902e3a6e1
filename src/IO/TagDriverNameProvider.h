// The provider of the tag classes that driver modules serve: each operation
// calls the class's entry point, or answers what a missing one answers.
#pragma once

#include "IO/NameProvider.h"

class TagDriverNameProvider final : public NameProvider {
public:
    MgErr GetIOControlNames(ZBAppReference_t app, ConstPStr tagClass, LStrArrayHandle* names,
                            ZbVariantArrayHandle* attributes, ZbVariant* filter, int32_t flags,
                            void* context) override;
    MgErr GetIOControlAttributes(ZBAppReference_t app, ConstPStr tagClass, LStrHandle ioName,
                                 LStrArrayHandle* attributeNames, ZbVariant* filter, void* context) override;
    void ReleasingIOControlNameList(ZBAppReference_t app, ConstPStr tagClass, void* context) override;
    MgErr GetIOControlRtClickMenuItems(ZBAppReference_t app, void* context, ZBObjReference_t obj, ConstPStr tagClass,
                                       ZbVariant* filter, LStrHandle ioName, int32_t a,
                                       ZbVariantArrayHandle* items) override;
    MgErr HandleIOControlMenuItem(ZBAppReference_t app, void* context, ZBObjReference_t obj, ConstPStr tagClass,
                                  ZbVariant* filter, LStrHandle ioName, int32_t a, int32_t b) override;
    MgErr GetInfo(ZBAppReference_t app, void* context, ZBObjReference_t obj, ConstPStr tagClass, ZbVariant* filter,
                  int32_t selector, ZbVariant* in, ZbVariant** out) override;
    MgErr DoAction(ZBAppReference_t app, void* context, ZBObjReference_t obj, ConstPStr tagClass, ZbVariant* filter,
                   int32_t selector, ZbVariant* in, ZbVariant** out) override;
    void AddRef() override {}
    void ReleaseRef() override {}
    void ReleasingAppRef(ZBAppReference_t app, ConstPStr tagClass, void* context) override;
};

TagDriverNameProvider* GetTagDriverNameProvider();
