// The start-up steps of the extension nodes: what the generic prototypes
// read of the engine (its string lists, an ability VI's connector pane and
// link object, the extension-node abilities), and the call tracer's tab
// hook as the debug reports' one.
#pragma once

void InstallExtNodeServices();
void InstallExtNodeTracer();
