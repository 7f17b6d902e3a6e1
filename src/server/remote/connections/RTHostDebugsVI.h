// Whether the host debugs a VI: the test the VI execution states ask before
// they tell the host that a VI runs held or stops suspended at a call.
#pragma once

class VirtualInstrument;

// True when the VI's context has an established protocol and the channel
// of the VI's link object carries the remote-debug flag (the host asked for
// continuous updates); false for none.
bool RTHostDebugsVI(VirtualInstrument* vi);

// Installs the test as the VI execution states' debug-connection test.
void InstallRTHostDebugsVI();
