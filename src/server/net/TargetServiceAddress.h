// Addresses of targets named "machine" or "machine::target": the target's
// service port comes from the service locator of its machine.
#pragma once

#include <cstdint>

#include "manager/net/TCPConnections.h"
#include "manager/report/MgErr.h"

inline constexpr char kTargetServicesBase[] = "Quarnell/Zembrol Real-Time/Targets";
inline constexpr int32_t kTargetLookupMs = 30000;
inline constexpr int32_t kTargetNameRetryMs = 2000;

// The machine part and the target part of a name (Pascal strings of 256
// bytes): true when a target is named.
bool SplitTargetName(unsigned char const* name, unsigned char* machine, unsigned char* target);
// The port of "<base>/<target>/Services/<service>" at the locator on host;
// 54 for an empty or missing name. target: a Pascal string.
MgErr LookupTargetServicePort(uint32_t host, unsigned char const* target, int32_t service, uint16_t* port,
                              int32_t timeoutMs);
// The address of the machine part with the port of the service part (looked
// up as service number port), or port itself without one; 1 for an address
// that is not IPv4.
MgErr TCPOpenConnectionByName(unsigned char const* name, uint16_t port, NetAddr* out);
// 1 once TCPOpenConnectionByName succeeds within the seconds, else 0.
int32_t WaitForTargetName(unsigned char const* name, uint16_t port, int32_t seconds);
