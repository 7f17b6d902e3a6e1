// Letting a remote-panel client go from one VI: its object references of
// the VI dropped, and, at the VI server's request, its panel closed.
#pragma once

#include <cstdint>

#include "context/app/AppRefCookies.h"

class FPServerConnection;
class VirtualInstrument;

// Walks the client's object-reference mapping from the last entry: an entry
// whose local reference does not resolve is reported (with the text given)
// and deleted, and so is one whose object belongs to vi.
void FPPDropObjRefsOfVI(FPServerConnection* conn, VirtualInstrument* vi, char const* unresolved);
// The same for the VI of ref.
void FPPCleanZBObjReferenceInfo(FPServerConnection* conn, VIReference_t ref);
// The client at the address (Pascal-string text) and port loses the VI's
// panel: 56, its object references of the VI and its VI reference. 0, or
// 1 when the VI is null or no such client or observer exists.
int32_t FPPDisconnectRemoteClient(VirtualInstrument* vi, unsigned char const* address, int32_t port);
