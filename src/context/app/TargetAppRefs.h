// The application behind a target-application refnum (an application-
// reference cookie): its configuration, its target's URL and class name,
// and the target queries this target does not support.
#pragma once

#include <cstdint>

#include "manager/report/LStr.h"
#include "manager/report/MgErr.h"

class ZBContext;

// The context of the application an application-reference cookie names;
// null when it names none.
ZBContext* ResolveTargetAppRef(uint32_t cookie);

// The configuration of a context's target application, as the refnum
// entries below read and write it; a null context gives 1424.
MgErr TargetAppContextGetConfig(ZBContext* context, int32_t type, unsigned char const* key, void* value);
MgErr TargetAppContextSetConfig(ZBContext* context, int32_t type, unsigned char const* key, void const* value,
                                int32_t flag);

extern "C" {
// 1424 for a refnum naming no context, 20 without a configuration access,
// else the access's answer.
MgErr TargetAppGetConfigSettings(uint32_t refnum, int32_t type, unsigned char const* key, void* value);
// Writes any key of the application's configuration: the VI server's access
// control guards who may. 1 for a null or empty key (first), 1424, 7
// without a configuration access.
MgErr TargetAppSetConfigSettings(uint32_t refnum, int32_t type, unsigned char const* key, void const* value,
                                 int32_t flag);
// 1 for a null output, 1424 for a refnum naming no context.
MgErr TargetURL(uint32_t refnum, LStr*** url);
MgErr TargetClassName(uint32_t refnum, LStr*** name);
// 53, 0, 53 and 0.
MgErr TargetGetPPSymbol(void);
MgErr TargetIfdefinedPPSymbol(void);
MgErr TargetModelName(void);
MgErr TargetProject(void);
}
