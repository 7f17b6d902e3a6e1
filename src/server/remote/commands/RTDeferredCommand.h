// The host's requests that the command dispatch hands to the user-interface
// thread (window event kind 19): the next header read restarted when asked,
// then the resets of a VI with their answers, and the quit.
#pragma once

#include <cstdint>

// The event's words: the op-code, the VI, a value (the host channel), the
// answered sequence number, two words, the restart flag and the protocol.
void RTEmbDeferredCommandAction(intptr_t opCode, intptr_t vi, intptr_t value, intptr_t answeredSeq, intptr_t word1,
                                intptr_t word2, intptr_t restart, intptr_t protocol);
