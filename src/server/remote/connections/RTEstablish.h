// Establishing a host connection: the checks of the host's greeting, the
// target's answer carrying their status bits, and the acceptance.
#pragma once

#include <cstdint>

#include "manager/report/MgErr.h"

class RTEmbConnection;

// The failure bits of the establish status; higher bits are tolerated.
inline constexpr uint32_t kRTEstablishFailureBits = 0x3F;

// Whether the machine access list admits a host at the address.
bool RTHostAllowed(uint32_t address);

// The greeting handler: nonzero when the host is accepted. A refused host
// gets the answer with its status bits and is closed once it is written.
int32_t FPProtoSrvrEstablishAction(RTEmbConnection* conn, MgErr err);
