// The local VI reference that stands for a VI of another engine: a
// reference to the proxy callee named "<name>@<machine>:<port>" of the
// proxy's context, shared by every reference the proxy opens on that VI.
#pragma once

#include "context/app/AppRefCookies.h"
#include "manager/report/MgErr.h"
#include "typedesc/core/descriptor/TDHandles.h"

class CPStrList;
struct VIRef;

// The reference through the proxy of the application cookie to the remote
// VI of the names (its last one names the callee): a strict VI reference
// type gives the callee its connector pane, flag 0x20000 and reservation
// for calls; native sets flag 0x100. 1025 for a cookie that is no proxy,
// the callee's errors (1, 1031) or NewVIRef's (2); *out null on failure.
MgErr NewProxyCalleeVIRef(ZBAppReference_t app, CPStrList const& names, TDR const& type, bool native, VIRef** out);
