// The event posted when a driver library fires an event of a registered
// class: the time, the kind, the posted code, the native datum with its
// type, and the session that fired it. The event owns the datum and frees
// it with its last reference; the event oracle takes one while it queues it.
#pragma once

#include <cstdint>

#include "manager/memory/MemoryManager.h"
#include "objmgr/core/OMRefType.h"
#include "typedesc/container/TDClusterHandles.h"

// Where the event came from: the session the library named.
struct GenClassEventSource {
    uint32_t session = 0;
};

struct GenClassEventD {
    uint32_t time = 0;
    int32_t kind = 0;
    int32_t code = 0;
    UPtr data = nullptr;
    uint32_t session = 0;
    TDRCluster type{TDImpPtr()};
    GenClassEventSource source;
};

class GenClassEventFiredEvent final : public IOMRefType {
public:
    // Takes over the datum of the record.
    explicit GenClassEventFiredEvent(GenClassEventD record) : m_record(record) {}
    GenClassEventD const& Record() const { return m_record; }

private:
    ~GenClassEventFiredEvent() override;

    GenClassEventD m_record;
};
