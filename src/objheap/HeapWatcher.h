// Watchers keep the address of one object of an object heap and learn when
// the object goes. The watchers of a heap form a list whose head is in the
// heap's header.
//
// A watcher whose verifier is wrong is reported and otherwise left alone: Get
// answers null, the list operations stop at it and destroying it unlinks nothing.
#pragma once

#include <cstdint>

#include "manager/memory/MemoryManager.h"

struct heapWatcher {
    static constexpr uint32_t kVerifier = 0x48574348;  // "HWCH"

    UHandle heap;
    int32_t alive;
    void* object;
    uint32_t verifier;
    heapWatcher* next;

    // Pushed at the front of the heap's list when a heap is given.
    heapWatcher(UHandle heap, void* object);
    ~heapWatcher();
    heapWatcher(heapWatcher const&) = delete;
    heapWatcher& operator=(heapWatcher const&) = delete;

    // The object while it is alive, else null.
    void* Get();
    // This watcher and those after it no longer find the object.
    void ObjectGone(void* gone);
    // Clears the heap, alive flag, object and link of this watcher and those
    // after it (the heap is going away).
    void ClearAll();

private:
    bool Verified();
};
