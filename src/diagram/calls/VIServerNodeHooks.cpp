#include "diagram/calls/VIServerNodeHooks.h"

#define ZB_NODE_HOOK(type, name) HookSlot<type> g##name{"VIServerNodeHooks." #name}

ZB_NODE_HOOK(VIRefOpenFn<Path_t**>, VIRefOpenByPath);
ZB_NODE_HOOK(VIRefOpenFn<CPStrList*>, VIRefOpenByName);
ZB_NODE_HOOK(RefAttrFn, VIRefAttr);
ZB_NODE_HOOK(RefAttrFn, AppRefAttr);
ZB_NODE_HOOK(RefAttrFn, ZBTargetRefAttr);
ZB_NODE_HOOK(RefAttrFn, ZBObjRefAttr);
ZB_NODE_HOOK(RefMethFn, VIRefMeth);
ZB_NODE_HOOK(RefMethFn, AppRefMeth);
ZB_NODE_HOOK(RefMethFn, ZBTargetRefMeth);
ZB_NODE_HOOK(RefMethFn, ZBObjRefMeth);
ZB_NODE_HOOK(RefReleaseFn, VIRefRelease);
ZB_NODE_HOOK(RefReleaseFn, ZBAppRefRelease);
ZB_NODE_HOOK(RefReleaseFn, ProjRefRelease);
ZB_NODE_HOOK(RefReleaseFn, ZBTargetRefRelease);
ZB_NODE_HOOK(RefReleaseFn, ZBObjRefRelease);
ZB_NODE_HOOK(void (*)(uint32_t, uint32_t), VIRefClearFlags);
ZB_NODE_HOOK(MgErr (*)(VirtualInstrument*, int32_t, int32_t, int32_t, int32_t, uint32_t*),
             ZBObjUIDGetImplicitControlRef);
ZB_NODE_HOOK(bool (*)(int32_t), IsProjRefClass);
