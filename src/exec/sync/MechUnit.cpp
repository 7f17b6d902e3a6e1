/*
 * Sets up and tears down what queues and notifiers have in common, and reads out their contents: a
 * queue gives an array of its elements, a notifier one element or the type's default value.
 */
#include "exec/sync/MechUnit.h"

#include "manager/format/ZBExcept.h"
#include "manager/memory/MemoryManager.h"

MechUnit::MechUnit(ZBContext* ctx, LStrHandle const* nameIn, int32_t initialSlots, int32_t maximum, TDR const& type,
                   int32_t lossy) {
    buffer.Init(initialSlots, maximum, type, lossy);
    context = ctx;
    if (nameIn && *nameIn && **nameIn && (**nameIn)->cnt > 0) {
        // The 4 extra bytes hold the count in front of the characters: a 5-character name takes a
        // 9-byte handle.
        name = reinterpret_cast<LStrHandle>(DSNewHandle(static_cast<uint32_t>(4 + (**nameIn)->cnt)));
        if (!name) {
            buffer.Dispose();
            throw ZBExcept(mFullErr, "Out of memory when copying name in MechUnit", "MechUnit", 88);
        }
        (*name)->cnt = (**nameIn)->cnt;
        MoveBlock((**nameIn)->str, (*name)->str, static_cast<uint32_t>((**nameIn)->cnt));
    }
    // A constructor that throws never reaches ~MechUnit, so the name and the buffer have to be
    // given up here by hand.
    if (MgErr err = ThMutexCreate(&lock, "MechUnit")) {
        DSDisposeHandle(reinterpret_cast<UHandle>(name));
        buffer.Dispose();
        throw ZBExcept(err, "Failed create mutex in MechUnit", "MechUnit", 100);
    }
}

MechUnit::~MechUnit() {
    DSDisposeHandle(reinterpret_cast<UHandle>(name));
    ThMutexDestroy(lock);
    buffer.Dispose();
}

MgErr QueueUnit::GetAll(TDR const& type, void* output, int32_t keep) {
    MgErr const err = buffer.GetAll(type, static_cast<DSHandle*>(output), keep);
    return err == kMechBufferEmpty ? MgErr{mgNoErr} : err;
}

MgErr NotifierUnit::GetAll(TDR const& type, void* output, int32_t keep) {
    // Having no notification is a success, and a null output is simply left unwritten.
    if (buffer.Count() <= 0) {
        if (output)
            type.ResetToDefaultData(output);
        return mgNoErr;
    }
    return buffer.Remove(output, keep);
}
