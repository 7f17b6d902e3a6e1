// The reset of a remote VI call that was aborted here: the remote engine is
// told to reset the VI the call runs on.
#pragma once

#include "context/app/AppRefCookies.h"
#include "manager/report/MgErr.h"

class ProxyApp;
struct DSHeader;

// Sends the reset for the remote counterpart of the local VI reference (0
// when it has none) on the proxy's connection; the usability check's error
// when the proxy cannot send.
MgErr ProxySendReset(ProxyApp* proxy, VIReference_t localVIRef);
// The reset of the proxy callee's data space with a remote call pending: on
// the connection of the proxy that owns the call's VI reference; 1 without
// a pending call, 42 when its reference is not a remote application's.
// Called on another thread, the reset is posted to the user-interface
// thread, which alone touches the proxy and its connection, and goes out
// there while the call still waits; the post's result is returned.
MgErr TSPxCalleeSendReset(DSHeader* ds);
