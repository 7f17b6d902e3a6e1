/*
 * Holds the one table of socket calls, so replacing an entry affects all connections.
 */
#include "server/tcp/connection/TSSocketCalls.h"

TSSocketCalls& GetTSSocketCalls() {
    static TSSocketCalls calls;
    return calls;
}
