#include "objmgr/generic/GenClassEvent.h"

#include "objmgr/generic/RCGenEventData.h"

GenClassEventD::GenClassEventD(uint32_t time, uint32_t source, uint32_t type, UPtr data, uint32_t object,
                               TDRCluster const& clusterType, uint32_t ref)
    : EventD(nullptr, 0, time, source, type, 0), m_data(data), m_type(clusterType), m_object(object) {
    m_ref = ref;
}

GenClassEventFiredEvent::~GenClassEventFiredEvent() {
    DisposeRCGenNativeData(m_rec.m_type, &m_rec.m_data);
}
