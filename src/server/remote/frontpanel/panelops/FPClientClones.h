// The clones a reentrant VI gets for its panel clients: each client's panel
// of such a VI shows a clone of its own, numbered from the protocol's
// counter, which goes once no client observes it. User-interface thread.
#pragma once

#include <cstdint>

#include "context/app/AppRefCookies.h"
#include "manager/report/MgErr.h"

class FPServerConnection;
class VirtualInstrument;

// A reference for the client on the VI (options 4096), in the connection's
// list with the name and flag. A panel client of a reentrant VI gets it on
// a new clone instead, whose data space is reset and whose number is kept.
// 1 for no VI; the reference and the (possibly cloned) VI out.
MgErr FPPOpenClientVIRef(FPServerConnection* conn, VirtualInstrument* vi, unsigned char const* name, int32_t flag,
                         VIReference_t* ref, VirtualInstrument** out);
// The number a client clone was given; 0 for any other VI.
int32_t FPPClientCloneNumber(VirtualInstrument const* vi);
// A client clone no remote panel observes any more is disposed by a posted
// procedure (reset, its clone entry released, its data space disposed),
// unless it went meanwhile.
void FPPDisposeCloneWhenUnobserved(VirtualInstrument* vi);
