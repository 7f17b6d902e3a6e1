/*
 * Keeps one call table for the process, built on first use.
 */
#include "server/tcp/TSSocketCalls.h"

TSSocketCalls& GetTSSocketCalls() {
    static TSSocketCalls calls;
    return calls;
}
