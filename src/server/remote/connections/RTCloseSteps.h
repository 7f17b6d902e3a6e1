// The steps of the host-target close sequence that reach past the
// connection: the tag listeners, the remote references and profiling, the
// VIs of the context and the panels the host showed of them.
#pragma once

#include <cstdint>

#include "manager/report/HookCensus.h"
#include "manager/report/MgErr.h"

class ZBContext;

struct RTCloseHooks {
    // NotifyTagTargetState: tells every registered tag listener that the
    // target with the URL (a Pascal string) changed its connection state.
    // Without it: nobody is told.
    HookSlot<void (*)(unsigned char const* url, int32_t state)> notifyTagTargetState{
        "RTCloseHooks.notifyTagTargetState"};
};

extern RTCloseHooks gRTCloseHooks;

// The connection state the tag listeners get at a close.
inline constexpr int32_t kTagTargetDisconnected = 0;

// The tag listeners told that the target of the context's URL is
// disconnected.
void RTTellTagListenersDisconnected(ZBContext* context);
// Every pair of the remote reference mapping unresolved, the VI profile
// switch cleared and the context's profiling stopped.
void RTEndRemoteReferencesAndProfiling(ZBContext* context);
// For every VI of the context: its link object's channel cleared and its
// remote debugging ended.
void RTReleaseContextVIs(ZBContext* context);
// Every VI of the context whose local panel observer is the host's gets a
// LocalFPObserver that takes over its status: 0, or 2 (reported) when
// memory runs out.
MgErr RTRevertHostPanels(ZBContext* context);
