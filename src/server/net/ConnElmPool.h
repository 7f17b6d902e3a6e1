// The pool that a record-carrying queue element class allocates from:
// blocks of kBlockSize elements, chained into a free list, grown by a whole
// block when it runs dry and never shrunk while the module is loaded.
// InitPool runs in every constructor of the owning connection class, on
// any thread; the pool's mutex is made once with its state and, like the
// blocks, lives as long as the process, so that elements freed after the
// protocol's shutdown still return under it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <vector>

#include "manager/report/MgErr.h"
#include "manager/report/ThMutex.h"
#include "manager/threads/ThreadManager.h"

template <std::size_t kElemSize, std::size_t kElemAlign, int32_t kBlockSize>
class ConnElmPool {
public:
    static constexpr int32_t M_bufferSize = kBlockSize;

    // 0 once set up (a pool set up before keeps its blocks); 2 when the
    // mutex or the first block cannot be had.
    static MgErr InitPool() {
        State& s = Get();
        if (!s.mutex)
            return mFullErr;
        ThMutexLock const lock(s.mutex);
        return s.numElems ? mgNoErr : Grow(s, std::nothrow);
    }

    // The protocol's shutdown: the mutex and the blocks stay for elements
    // still queued.
    static void UnInitPool() {}

    // The storage of one element; throws std::bad_alloc when no block can
    // be had. onGrow (when given) hears of each new block, with the pool's
    // element count and the elements in use.
    static void* Allocate(void (*onGrow)(int32_t numElems, int32_t numObjs)) {
        State& s = Get();
        ThMutexLock const lock(s.mutex);
        if (!s.freeList) {
            if (Grow(s, std::nothrow))
                throw std::bad_alloc();
            if (onGrow)
                onGrow(s.numElems, s.numObjs);
        }
        Slot* const slot = s.freeList;
        s.freeList = slot->next;
        ++s.numObjs;
        return slot->storage;
    }

    static void Release(void* p) {
        if (!p)
            return;
        State& s = Get();
        ThMutexLock const lock(s.mutex);
        auto* const slot = reinterpret_cast<Slot*>(p);
        slot->next = s.freeList;
        s.freeList = slot;
        --s.numObjs;
    }

    static int32_t NumElems() {
        State& s = Get();
        ThMutexLock const lock(s.mutex);
        return s.numElems;
    }
    static int32_t NumObjs() {
        State& s = Get();
        ThMutexLock const lock(s.mutex);
        return s.numObjs;
    }

private:
    union Slot {
        Slot* next;
        alignas(kElemAlign) unsigned char storage[kElemSize];
    };
    struct State {
        State() { ThMutexCreate(&mutex, "ConnElmPool"); }
        int32_t numElems = 0;
        int32_t numObjs = 0;
        Slot* freeList = nullptr;
        std::vector<std::unique_ptr<Slot[]>> blocks;
        // Null only when it could not be made: InitPool then fails.
        ThMutex mutex = nullptr;
    };

    // Made once, by the first caller on any thread.
    static State& Get() {
        static State state;
        return state;
    }

    static MgErr Grow(State& s, std::nothrow_t const&) {
        std::unique_ptr<Slot[]> block(new (std::nothrow) Slot[kBlockSize]);
        if (!block)
            return mFullErr;
        for (int32_t i = 0; i < kBlockSize; ++i)
            block[i].next = i + 1 < kBlockSize ? &block[i + 1] : s.freeList;
        try {
            s.blocks.push_back(std::move(block));
        } catch (std::bad_alloc const&) {
            return mFullErr;
        }
        s.freeList = s.blocks.back().get();
        s.numElems += kBlockSize;
        return mgNoErr;
    }
};
