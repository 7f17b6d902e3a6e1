// The tag-class driver table: the driver module that serves a tag class,
// loaded at run time, and its entry points. Entries are never removed; a
// class whose module failed to load keeps none. Modules load only from the
// built-in driver folders and the configured driver folder.
#pragma once

#include <cstdint>

#include "IO/NameProvider.h"
#include "platform/PlatformModules.h"

struct Path_t;

extern "C" {
typedef MgErr (*TagGetIOControlNamesProc)(ZBAppReference_t, ConstPStr, LStrArrayHandle*, ZbVariantArrayHandle*,
                                          ZbVariant*, int32_t);
typedef MgErr (*TagGetIOControlAttributesProc)(ZBAppReference_t, ConstPStr, LStrHandle, LStrArrayHandle*,
                                               ZbVariant*);
typedef MgErr (*TagGetIOControlRtClickMenuItemsProc)(ZBAppReference_t, ZBObjReference_t, ConstPStr, ZbVariant*,
                                                     LStrHandle, int32_t, ZbVariantArrayHandle*);
typedef MgErr (*TagHandleIOControlMenuItemProc)(ZBAppReference_t, ZBObjReference_t, ConstPStr, ZbVariant*,
                                                LStrHandle, int32_t, int32_t);
typedef MgErr (*TagGetInfoProc)(ZBAppReference_t, ZBObjReference_t, ConstPStr, ZbVariant*, int32_t, ZbVariant*,
                                ZbVariant**);
typedef void (*TagReleasingProc)(ZBAppReference_t, ConstPStr);
}

struct TagClassFunctionPtrs {
    unsigned char tagClass[32];
    MODULE_ID module;
    TagGetIOControlNamesProc getIOControlNames;
    TagGetIOControlAttributesProc getIOControlAttributes;
    TagGetIOControlRtClickMenuItemsProc getIOControlRtClickMenuItems;
    TagHandleIOControlMenuItemProc handleIOControlMenuItem;
    TagGetInfoProc getInfo;
    TagGetInfoProc doAction;
    TagReleasingProc releasingIOControlNameList;
    TagReleasingProc releasingAppRef;
};

// The entry of the class, added when missing (*isNew then 1); -1 for no
// class, a class of 32 characters or more, or no memory.
int32_t GetTagClassFunctionPtrsTableIndex(ConstPStr tagClass, int32_t* isNew);
// The entry at the index; null out of range. Valid until the next addition,
// which another thread may make at any time: callers outside the table copy
// the entry instead.
TagClassFunctionPtrs const* TagClassFunctionPtrsAt(int32_t index);
// A copy of the class's entry, added when missing; false for no entry.
bool CopyTagClassFunctionPtrs(ConstPStr tagClass, TagClassFunctionPtrs* out);
int32_t TagClassTableCount();
int32_t TagClassTableSize();

// The module path of the class into path (an existing handle): from its
// object-manager class, else from the built-in table. 0; 1 when the class
// has no module or the path cannot be made; 2 without memory.
MgErr GetTagDriverModulePath(ConstPStr tagClass, Path_t** path);
// 0 loaded (or loaded before); -1 not loaded (a failed load is retried only
// with force); -2 the module lacks "GetIOControlNames"; 2 no table entry.
int32_t LoadTagDriverModule(ConstPStr tagClass, Path_t** path, int32_t force);
// A driver module serves the class.
int32_t IsTagDriverTagClass(ZBAppReference_t app, ConstPStr tagClass);
// Unloads every module and frees the table (at shutdown).
void UnloadTagDriverModules();

// The built-in driver folders under the shared folder, allowed for driver
// modules; 0 or the error of making them.
MgErr AllowBuiltInTagDriverDirs();
