// The names, attributes and actions of a target's I/O classes, answered by
// the name provider registered for the class and the application reference
// in the tag service of the context's target. The built-in providers: the
// driver module's when one serves the class, else the tag lists' for "VISA"
// and "OpenSessions", the alias table's for "MachineAlias".
#pragma once

#include <cstdint>

#include "IO/NameProvider.h"

class ZBContext;
class TargetTagServiceImp;

// What an operation answers for a class no provider serves: 8, and 1 for
// the attributes.
inline constexpr MgErr kNoNameProvider = 8;
inline constexpr MgErr kNoAttributeProvider = 1;

// The built-in provider of the class; null without one. Nothing registered.
NameProvider* FindNameProvider(ZBAppReference_t app, ConstPStr tagClass);

// The tag service of the context's target; null for no context or target,
// or a target without registrations (its service not installed).
TargetTagServiceImp* ContextTagService(ZBContext* context);

// Each asks the tag service of the context's target with the context's
// application reference; a target without the service answers as for a
// class no provider serves. Without a context the names and attributes come
// from the built-in provider for reference 0, unregistered (8 without one).
MgErr TargetTagNames(ZBContext* context, ConstPStr tagClass, LStrArrayHandle* names, ZbVariantArrayHandle* attributes,
                     ZbVariant* filter, int32_t flags, void* userData);
MgErr TargetTagAttributes(ZBContext* context, ConstPStr tagClass, LStrHandle ioName, LStrArrayHandle* attributeNames,
                          ZbVariant* filter, void* userData);
MgErr TargetTagRtClickMenuItems(ZBContext* context, void* userData, ZBObjReference_t obj, ConstPStr tagClass,
                                ZbVariant* filter, LStrHandle ioName, int32_t a, ZbVariantArrayHandle* items);
MgErr TargetTagHandleMenuItem(ZBContext* context, void* userData, ZBObjReference_t obj, ConstPStr tagClass,
                              ZbVariant* filter, LStrHandle ioName, int32_t a, int32_t b);
MgErr TargetTagGetInfo(ZBContext* context, void* userData, ZBObjReference_t obj, ConstPStr tagClass,
                       ZbVariant* filter, int32_t selector, ZbVariant* in, ZbVariant** out);
MgErr TargetTagDoAction(ZBContext* context, void* userData, ZBObjReference_t obj, ConstPStr tagClass,
                        ZbVariant* filter, int32_t selector, ZbVariant* in, ZbVariant** out);
// The provider the context's tag service finds; null without a service.
NameProvider* TargetTagFindProvider(ZBContext* context, ConstPStr tagClass, int32_t registerIfMissing);

// Registers the provider for the class and reference in the tag service of
// the reference's application target (replacing one there); 0 and nothing
// done for an unresolved reference.
MgErr RegisterNameProvider(ZBAppReference_t app, ConstPStr tagClass, NameProvider* provider);
// Removes the registration; 1 for an unresolved reference.
MgErr UnRegisterNameProvider(ZBAppReference_t app, ConstPStr tagClass);
// The class's built-in provider, registered for the reference; null when no
// built-in provider serves the class.
NameProvider* RegisterBuiltinNameProvider(ZBAppReference_t app, ConstPStr tagClass);
