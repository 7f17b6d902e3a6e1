// VIs made at run time: the proxy VIs of remote calls.
#pragma once

#include <cstdint>

class LinkIdentity;
class VirtualInstrument;

// A proxy caller (8) or callee (9) of the identity, with its 'ZBIN' link
// object, on its context's test set; null for any other type and for every
// failure, with nothing left behind.
VirtualInstrument* NewVICore(int16_t viType, LinkIdentity const& identity);
