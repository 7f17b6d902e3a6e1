// The accounting of front-panel traffic: each message written or read is
// counted, when the connection's protocol globals log net load, on the
// connection's own loggers or on those of the panel it belongs to.
#pragma once

#include <cstdint>

class FPConnection;

enum class FPTrafficClass : uint8_t {
    kUnrecognized,
    kConnection,  // the connection's own loggers
    kPanel,       // the loggers of the VI's remote observer for the connection
    kUncounted,
};
FPTrafficClass FPTrafficClassOf(uint32_t opCode);

// Counts n bytes of the message just read (received) or being written.
void LogNetTraffic(FPConnection* conn, uint32_t n, bool received);
