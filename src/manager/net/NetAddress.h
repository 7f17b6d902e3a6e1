// Network addresses and host names: conversions between address records, IP
// addresses, dotted decimal text and host names. Texts are Pascal strings.
// Name-service look-ups run without the socket layer's lock, so that a slow
// look-up holds up no socket.
#pragma once

#include <cstdint>

#include "manager/memory/MemoryManager.h"
#include "manager/net/TCPConnections.h"

// The machine part of a text is cut to this many characters.
inline constexpr int32_t kNCMachineNameMax = 64;

extern "C" {

// The address of the machine part of the text (this machine when it is
// empty): a dotted address, else a host name. ip and ipList are optional but
// not both null; *ipList becomes a handle holding an int32 count (1) and the
// address. An unknown host gives 54.
MgErr NCStrToIPArray(unsigned char const* text, uint32_t* ip, UHandle* ipList);
MgErr NCParseIPArray(unsigned char const* text, uint32_t* ip);
MgErr NCStrToAddr(unsigned char const* text, NetAddr* addr);
// A named device (kind 1), the name cut to kNCDeviceNameMax characters; an empty name gives 54.
MgErr NCNameToAddr(unsigned char const* name, NetAddr* addr);
MgErr NCAddrToStr(NetAddr const* addr, unsigned char* text, int32_t dottedOnly);
// The host name of the address, or its dotted form when dottedOnly is set,
// "DNSLookupEnabled" is off or the look-up fails.
MgErr NCIPToStr2(uint32_t ip, unsigned char* text, int32_t dottedOnly);
// Splits "machine::rest"; 1 when the text held "::". Null outputs are skipped.
int32_t NCSplitMachineName(unsigned char const* text, unsigned char* machine, unsigned char* rest);

}  // extern "C"
