// The host op-codes the target handles: each with its handler and the
// op-code of its acknowledgement (0 when it has none of its own).
#pragma once

#include <cstdint>

#include "server/remote/commands/RTCommandHandlers.h"

struct RTCommandEntry {
    int32_t opCode;
    RTCommandHandler handler;
    uint32_t replyOpCode;
};

// The entry of the op-code; null for one the target does not know.
RTCommandEntry const* FindRTCommand(int32_t opCode);
