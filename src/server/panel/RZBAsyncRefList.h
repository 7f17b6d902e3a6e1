// The asynchronous operations of a protocol connection waiting for the
// peer's reply, named by 32-bit request ids.
#pragma once

#include <cstdint>

#include "manager/memory/MemoryManager.h"
#include "manager/report/MgErr.h"
#include "manager/text/GnrcList.h"

class AsyncRef;
class VirtualInstrument;

class RZBAsyncRefList {
public:
    RZBAsyncRefList();
    virtual ~RZBAsyncRefList();
    RZBAsyncRefList(RZBAsyncRefList const&) = delete;
    RZBAsyncRefList& operator=(RZBAsyncRefList const&) = delete;

    virtual MgErr Add(AsyncRef* ref, uint32_t id, void* objRef, VirtualInstrument* vi);
    // Takes out the first element of the id: 0, or 1 when there is none.
    virtual int32_t Get(uint32_t id, AsyncRef** ref, void** objRef);
    // Finishes and deletes the pending references, newest first, only vi's
    // when vi is given. With a connection, its body buffer is made 4 bytes
    // holding 0 for each, so that each completion sees an empty reply.
    virtual int32_t SignalAll(int32_t error, void* conn, UHandle body, int32_t* outWord, VirtualInstrument* vi);

    int32_t Count() const;

private:
    struct Elt {
        AsyncRef* ref;
        void* objRef;
        uint32_t id;
        VirtualInstrument* vi;
    };

    GnrcList m_list;
};
