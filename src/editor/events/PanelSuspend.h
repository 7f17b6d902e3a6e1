// The panel suspend of a called VI (internal messages 1, 2 and 48): the
// element that waits while the VI's panel is shown goes back to its run
// queue when the suspend ends, unless a remote observer or the development
// host takes the resume over. Each message carries the header's run counter
// at posting; a message whose counter is stale is ignored.
#pragma once

#include <cstdint>

#include "manager/app/EventQueue.h"

class VirtualInstrument;
struct QElement;

// Element states the messages test and set.
enum : uint8_t {
    kQEReadied = 1,
    kQESuspended = 3,
    kQESuspendEnding = 4
};

void HandlePanelSuspend(WEvent const& event);
void HandlePanelSuspendEnd(WEvent const& event);
void HandlePanelSuspendWait(WEvent const& event);

// Clears the panel-wait mark (of the element's header, else of the VI's
// own); with notify, a remote panel or the development host may take the
// resume over. 1 when the caller is to queue the element.
int32_t ResumeVIFromPanelSuspend(VirtualInstrument* vi, QElement* element, int32_t notify);
