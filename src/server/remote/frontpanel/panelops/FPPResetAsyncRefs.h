// A reset's part of the clients' pending requests: a VI element waiting for
// a client (its subVI panel shown there) sees its abort only when it runs
// again, so the reset hands it back to its run queue rather than leaving
// it, and the reset, waiting for the client.
#pragma once

// For every server connection: each pending request that a reset frees
// (its element aborted while it waits) is taken out of the connection's
// list and deleted. Runs on the user-interface thread.
void FPPResetAsyncRefs();

// What a reset asks of the front-panel protocol before it walks its data
// spaces: the freed requests above, then the queued messages written.
void FPPFlushForReset();
