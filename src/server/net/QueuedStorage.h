// What a queued message record owns by op-code: the parameter word that
// holds a pointer block or a handle, freed when the element goes.
#pragma once

#include <cstdint>

enum class QueuedStorageKind { kPtr, kHandle };

struct QueuedStorage {
    uint32_t opCode;
    int32_t param;
    QueuedStorageKind kind;
};

// Frees (and clears) the words of params that rows of the op-code name.
void FreeQueuedStorage(QueuedStorage const* rows, int32_t nRows, uint32_t opCode, uintptr_t* params);
