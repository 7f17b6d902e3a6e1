// One message waiting in a connection's write queue. Each protocol queues
// its own kind; the queue links them through next.
#pragma once

#include <cstdint>

class ConnWriteQueElm {
public:
    virtual ~ConnWriteQueElm() = default;

    // Whether offering this message compares it with the queued ones.
    virtual int32_t NeedToCheckDuplicate() { return 0; }
    // Asked of a queued message with the one offered: nonzero when the new
    // one is equivalent (and is dropped); *replace 1 asks that the new one
    // take this one's place.
    virtual int32_t IsDuplicate(ConnWriteQueElm* newElm, int32_t* replace);
    // Deletes the element (by its own allocator).
    virtual void DeleteSelf() = 0;
    virtual int32_t ForChannel(int32_t channel) = 0;
    virtual int32_t CurrentOpCode() = 0;
    // The client- or server-side VI reference the message is for; 0 for
    // kinds that carry none.
    virtual uint32_t VIRef(int32_t useServerRef);

    ConnWriteQueElm* next = nullptr;

protected:
    ConnWriteQueElm() = default;
    ConnWriteQueElm(ConnWriteQueElm const&) = delete;
    ConnWriteQueElm& operator=(ConnWriteQueElm const&) = delete;
};
