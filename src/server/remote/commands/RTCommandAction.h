// The command dispatch of the target's connections: one received header
// (and its tail, already read) checked, handed to its handler and answered.
#pragma once

#include <cstdint>

#include "manager/report/MgErr.h"

class RTEmbConnection;

// Nonzero when the read goes on with the next header; 0 after a read
// error, without a protocol, and when the request stops reading.
int32_t RTEmbCommandAction(RTEmbConnection* conn, MgErr err);
