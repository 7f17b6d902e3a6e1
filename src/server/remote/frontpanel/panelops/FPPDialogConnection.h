// Which remote-panel client shows a dialog raised by a VI: the client that
// controls the VI's panel or, failing that, the panel of its nearest caller.
#pragma once

#include <cstdint>

#include "manager/app/ZBCodeABI.h"

class Connection;
class VirtualInstrument;

// 1 with the controlling client's connection and the VI whose panel it
// controls; 0 (both null) when neither the data space's VI nor any caller
// up the chain is controlled by a client. The chain is walked under the
// data space's lock.
int32_t FPPFindDialogConnection(DSHeader* header, Connection** conn, VirtualInstrument** vi);
