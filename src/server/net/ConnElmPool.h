// The pool that a record-carrying queue element class allocates from:
// blocks of kBlockSize elements, chained into a free list, grown by a whole
// block when it runs dry and never shrunk while the module is loaded.
// InitPool runs in every constructor of the owning connection class.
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

    // 0 once set up; the mutex's error, or 2 when the first block cannot be had.
    static MgErr InitPool() {
        State& s = Get();
        // A pool set up before keeps its blocks; its mutex is made again
        // after UnInitPool.
        if (!s.mutex) {
            if (MgErr err = ThMutexCreate(&s.mutex, "ConnElmPool"))
                return err;
        }
        if (s.numElems)
            return mgNoErr;
        ThMutexLock const lock(s.mutex);
        return s.numElems ? mgNoErr : Grow(s, std::nothrow);
    }

    static void UnInitPool() {
        State& s = Get();
        ThMutexDestroy(s.mutex);
        s.mutex = nullptr;
    }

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

    static int32_t NumElems() { return Get().numElems; }
    static int32_t NumObjs() { return Get().numObjs; }

private:
    union Slot {
        Slot* next;
        alignas(kElemAlign) unsigned char storage[kElemSize];
    };
    struct State {
        int32_t numElems = 0;
        int32_t numObjs = 0;
        Slot* freeList = nullptr;
        std::vector<std::unique_ptr<Slot[]>> blocks;
        ThMutex mutex = nullptr;
    };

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
