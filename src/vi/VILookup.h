// The loaded VI of an identity, which the VI loader answers through the proc
// it installs; no VI is loaded until then.
#pragma once

#include "vi/LinkIdentity.h"

class VirtualInstrument;

using FindVIByIdentityFn = VirtualInstrument* (*)(LinkIdentity const& identity);
void InstallFindVIByIdentity(FindVIByIdentityFn fn);

// The VI of that identity loaded in its context; null when none is.
VirtualInstrument* FindVIByIdentity(LinkIdentity const& identity);
