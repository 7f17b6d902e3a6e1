/*
 * Disposes of the parameter words that a table assigns to one op-code.
 */
#include "server/net/QueuedStorage.h"

#include "manager/memory/MemoryManager.h"

void FreeQueuedStorage(QueuedStorage const* rows, int32_t nRows, uint32_t opCode, uintptr_t* params) {
    for (int32_t i = 0; i < nRows; ++i) {
        QueuedStorage const& row = rows[i];
        uintptr_t& word = params[row.param];
        if (row.opCode != opCode || !word)
            continue;
        if (row.kind == QueuedStorageKind::kPtr)
            DSDisposePtr(reinterpret_cast<UPtr>(word));
        else
            DSDisposeHandle(reinterpret_cast<UHandle>(word));
        // Keeps a repeated call, or another row for this word, from freeing it twice.
        word = 0;
    }
}
