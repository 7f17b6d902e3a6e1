// The trace tool's record of the data spaces it may log: a data space joins
// when its Init procedure runs and leaves when its Dispose procedure runs.
// The trace tool sits above this layer and installs both at start-up;
// without it nothing is recorded.
#pragma once

#include "manager/app/ZBCodeABI.h"

using TraceToolDataSpaceFn = void (*)(DSHeader* ds);

void SetTraceToolAddDataSpace(TraceToolDataSpaceFn fn);
void SetTraceToolRemoveDataSpace(TraceToolDataSpaceFn fn);

void TraceToolAddDataSpace(DSHeader* ds);
void TraceToolRemoveDataSpace(DSHeader* ds);
