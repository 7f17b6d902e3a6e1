// The names and attributes of a target's I/O classes, from the name provider
// of the class: the driver module's when one serves it, else the tag lists'
// for "VISA" and "OpenSessions", the alias table's for "MachineAlias". Until
// the target's tag service with its registrations is built the providers are
// asked directly, with the application reference 0 (the tag lists then
// answer 7).
#pragma once

#include <cstdint>

#include "IO/NameProvider.h"

class ZBContext;

inline constexpr MgErr kNoNameProvider = 8;

// The provider of the class; null (8 from the calls below) without one.
NameProvider* FindNameProvider(ZBAppReference_t app, ConstPStr tagClass);

MgErr TargetTagNames(ZBContext* context, ConstPStr tagClass, LStrArrayHandle* names, ZbVariantArrayHandle* attributes,
                     ZbVariant* filter, int32_t flags, void* contextPtr);
MgErr TargetTagAttributes(ZBContext* context, ConstPStr tagClass, LStrHandle ioName, LStrArrayHandle* attributeNames,
                          ZbVariant* filter, void* contextPtr);
