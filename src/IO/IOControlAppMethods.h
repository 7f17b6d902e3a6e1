// The application methods that ask a target's I/O classes for names (2091)
// and for the attributes of a name (2092); the caller's appVIServer, when
// given, travels to the providers as the filter's only attribute.
#pragma once

#include "manager/report/LStr.h"
#include "manager/report/MgErr.h"
#include "manager/text/StringSupport.h"

class ZBContext;

// The status of a failed array or variant step, else 1 when the tag service
// failed, else 0; the names are emptied first.
MgErr AppMethodGetIOControlNames(ZBContext* context, LStrHandle tagClass, LStrHandle appVIServer,
                                 LStrArrayHandle* names);
// The tag service's status, or that of a failed variant step.
MgErr AppMethodGetIOControlAttributes(ZBContext* context, LStrHandle tagClass, LStrHandle ioName,
                                      LStrHandle appVIServer, LStrArrayHandle* attributeNames);
