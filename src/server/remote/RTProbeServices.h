// The host-target protocol's side of probes: attaching a downloaded probe,
// probe values for the packets, the host's after-probe and smart-probe
// commands, and the after-probes state sent to the host (1217).
#pragma once

// Fills the protocol's probe hooks with the diagram support's probes.
void InstallRTProbeServices();
