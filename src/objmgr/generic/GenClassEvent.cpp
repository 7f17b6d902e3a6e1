#include "objmgr/generic/GenClassEvent.h"

#include "objmgr/generic/RCGenEventData.h"

GenClassEventFiredEvent::~GenClassEventFiredEvent() {
    DisposeRCGenNativeData(m_record.type, &m_record.data);
}
