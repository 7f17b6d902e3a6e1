// What the execution system hands to the remote-debugging client that
// controls a VI: an element stopped at a node of the VI waits on the data
// space's single-stepping queue, and the client is sent its stop
// (kFPServerDoMultiDebugStep, naming the element's index), so that the
// client lets it go on with kFPDeQSSQ. Without such a client the element
// stays parked for the local debugger.
#pragma once

class VirtualInstrument;
struct DSHeader;
struct QElement;

// Execution threads, once the data space's "dsRights" is released; the
// client is told from the user-interface thread.
void RDElementStopped(DSHeader* ds, QElement* element);
// The end of a VI's debugging: the elements the client still holds go on.
void RDDebuggingEnded(VirtualInstrument* vi);

// The execution system's hand-offs. An element released from the wait
// queue and one leaving the highlight list tell the client nothing.
void InstallRDElementStops();
