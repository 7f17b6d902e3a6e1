/*
 * Disposes a fired event's native data, as its record's type directs.
 */
#include "objmgr/GenClassEvent.h"

#include "objmgr/RCGenEventData.h"

GenClassEventFiredEvent::~GenClassEventFiredEvent() {
    DisposeRCGenNativeData(m_record.type, &m_record.data);
}
