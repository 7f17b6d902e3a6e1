// Name providers: where an I/O name control gets the names of its I/O class.
#pragma once

#include <cstdint>

#include "manager/report/LStr.h"
#include "manager/report/MgErr.h"
#include "manager/text/StringSupport.h"
#include "manager/text/ZbString.h"

class ZbVariant;

using ZBAppReference_t = uint32_t;
using ZBObjReference_t = uint32_t;

// A 1-D array of variants: the count, then the variant pointers.
struct ZbVariantArray {
    int32_t dimSize;
    ZbVariant* elt[1];
};
using ZbVariantArrayHandle = ZbVariantArray**;

// Sizes the array to n entries: the ones past n destroyed, new ones null;
// n = 0 frees it and nulls *var. 1 for a negative n or null var, 2 without
// memory.
MgErr ZbVariantArraySetSize(ZbVariantArrayHandle* var, int32_t n);

class NameProvider {
public:
    NameProvider() = default;
    virtual ~NameProvider() = default;
    NameProvider(NameProvider const&) = delete;
    NameProvider& operator=(NameProvider const&) = delete;

    virtual MgErr GetIOControlNames(ZBAppReference_t app, ConstPStr tagClass, LStrArrayHandle* names,
                                    ZbVariantArrayHandle* attributes, ZbVariant* filter, int32_t flags,
                                    void* context) = 0;
    virtual MgErr GetIOControlAttributes(ZBAppReference_t app, ConstPStr tagClass, LStrHandle ioName,
                                         LStrArrayHandle* attributeNames, ZbVariant* filter, void* context) = 0;
    virtual void ReleasingIOControlNameList(ZBAppReference_t, ConstPStr, void*) {}
    virtual MgErr GetIOControlRtClickMenuItems(ZBAppReference_t, void*, ZBObjReference_t, ConstPStr, ZbVariant*,
                                               LStrHandle, int32_t, ZbVariantArrayHandle*) {
        return 4;
    }
    virtual MgErr HandleIOControlMenuItem(ZBAppReference_t, void*, ZBObjReference_t, ConstPStr, ZbVariant*,
                                          LStrHandle, int32_t, int32_t) {
        return mgNoErr;
    }
    virtual MgErr GetInfo(ZBAppReference_t, void*, ZBObjReference_t, ConstPStr, ZbVariant*, int32_t, ZbVariant*,
                          ZbVariant**) {
        return 4;
    }
    virtual MgErr DoAction(ZBAppReference_t, void*, ZBObjReference_t, ConstPStr, ZbVariant*, int32_t, ZbVariant*,
                           ZbVariant**) {
        return 4;
    }
    virtual void AddRef() = 0;
    virtual void ReleaseRef() = 0;
    virtual void ReleasingAppRef(ZBAppReference_t, ConstPStr, void*) {}
};
