// The event fired when a driver library fires an event of a registered
// class: the common record with the class's kind as source and the posted
// code as type, the native datum with its cluster type, and the session
// that fired it (also its reference, see AbstractEvent.h). The event owns
// the datum and frees it with its last holder.
#pragma once

#include <cstdint>

#include "manager/memory/MemoryManager.h"
#include "objmgr/core/AbstractEvent.h"
#include "typedesc/container/TDClusterHandles.h"

struct GenClassEventD : EventD {
    UPtr m_data = nullptr;
    TDRCluster m_type{TDImpPtr()};
    uint32_t m_object = 0;  // the firing session, by which its pending events are flushed

    GenClassEventD(uint32_t time, uint32_t source, uint32_t type, UPtr data, uint32_t object,
                   TDRCluster const& clusterType, uint32_t ref);
};

class GenClassEventFiredEvent final : public Event<GenClassEventD> {
public:
    // Takes over the datum of the record.
    explicit GenClassEventFiredEvent(GenClassEventD const& record) : Event<GenClassEventD>(record) {}
    ~GenClassEventFiredEvent() override;
};
