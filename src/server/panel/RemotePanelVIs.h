// The VIs that remote-panel requests name. A name is a qualified name
// (segments joined by ':') of a VI of the local machine's application, or
// a URL-like "host/application/qualified name" whose last part is taken.
#pragma once

class VirtualInstrument;

// The VI in memory that the Pascal-string name gives, or null; a name with
// one "/" or more than two gives null.
VirtualInstrument* FindVIForRemotePanelName(unsigned char const* name);
