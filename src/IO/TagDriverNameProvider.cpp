#include "IO/TagDriverNameProvider.h"

#include "IO/TagDriverTable.h"
#include "objmgr/generic/RCGenLibraries.h"

namespace {

// The class's entry point (by the member of the entry) called with the
// arguments inside the external-call state; missing when the class has no
// entry, module or entry point.
template <class Proc, class... Args>
MgErr Forward(Proc TagClassFunctionPtrs::*member, MgErr missing, ConstPStr tagClass, Args... args) {
    TagClassFunctionPtrs e;
    if (!CopyTagClassFunctionPtrs(tagClass, &e) || !e.module || !(e.*member))
        return missing;
    Proc const proc = e.*member;
    RCGenExtCodeCall const call;
    return proc(args...);
}

template <class... Args>
void ForwardVoid(TagReleasingProc TagClassFunctionPtrs::*member, ConstPStr tagClass, Args... args) {
    TagClassFunctionPtrs e;
    if (!CopyTagClassFunctionPtrs(tagClass, &e) || !e.module || !(e.*member))
        return;
    TagReleasingProc const proc = e.*member;
    RCGenExtCodeCall const call;
    proc(args...);
}

}  // namespace

MgErr TagDriverNameProvider::GetIOControlNames(ZBAppReference_t app, ConstPStr tagClass, LStrArrayHandle* names,
                                               ZbVariantArrayHandle* attributes, ZbVariant* filter, int32_t flags,
                                               void*) {
    return Forward(&TagClassFunctionPtrs::getIOControlNames, 4, tagClass, app, tagClass, names, attributes, filter,
                   flags);
}

MgErr TagDriverNameProvider::GetIOControlAttributes(ZBAppReference_t app, ConstPStr tagClass, LStrHandle ioName,
                                                    LStrArrayHandle* attributeNames, ZbVariant* filter, void*) {
    return Forward(&TagClassFunctionPtrs::getIOControlAttributes, mgNotSupported, tagClass, app, tagClass, ioName,
                   attributeNames, filter);
}

void TagDriverNameProvider::ReleasingIOControlNameList(ZBAppReference_t app, ConstPStr tagClass, void*) {
    ForwardVoid(&TagClassFunctionPtrs::releasingIOControlNameList, tagClass, app, tagClass);
}

MgErr TagDriverNameProvider::GetIOControlRtClickMenuItems(ZBAppReference_t app, void*, ZBObjReference_t obj,
                                                          ConstPStr tagClass, ZbVariant* filter, LStrHandle ioName,
                                                          int32_t a, ZbVariantArrayHandle* items) {
    return Forward(&TagClassFunctionPtrs::getIOControlRtClickMenuItems, 4, tagClass, app, obj, tagClass, filter,
                   ioName, a, items);
}

MgErr TagDriverNameProvider::HandleIOControlMenuItem(ZBAppReference_t app, void*, ZBObjReference_t obj,
                                                     ConstPStr tagClass, ZbVariant* filter, LStrHandle ioName,
                                                     int32_t a, int32_t b) {
    return Forward(&TagClassFunctionPtrs::handleIOControlMenuItem, mgNoErr, tagClass, app, obj, tagClass, filter,
                   ioName, a, b);
}

MgErr TagDriverNameProvider::GetInfo(ZBAppReference_t app, void*, ZBObjReference_t obj, ConstPStr tagClass,
                                     ZbVariant* filter, int32_t selector, ZbVariant* in, ZbVariant** out) {
    return Forward(&TagClassFunctionPtrs::getInfo, fnfErr, tagClass, app, obj, tagClass, filter, selector, in, out);
}

MgErr TagDriverNameProvider::DoAction(ZBAppReference_t app, void*, ZBObjReference_t obj, ConstPStr tagClass,
                                      ZbVariant* filter, int32_t selector, ZbVariant* in, ZbVariant** out) {
    return Forward(&TagClassFunctionPtrs::doAction, 5, tagClass, app, obj, tagClass, filter, selector, in, out);
}

void TagDriverNameProvider::ReleasingAppRef(ZBAppReference_t app, ConstPStr tagClass, void*) {
    ForwardVoid(&TagClassFunctionPtrs::releasingAppRef, tagClass, app, tagClass);
}

TagDriverNameProvider* GetTagDriverNameProvider() {
    static TagDriverNameProvider s_provider;
    return &s_provider;
}
