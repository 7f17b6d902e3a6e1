#include "server/net/WirelessCovers.h"

#include "manager/net/TCPConnections.h"

extern "C" {

MgErr IrdaCreateListener(void) { return ncNotSupportedErr; }
MgErr IrdaDiscover(uint16_t*, void*) { return NCIrdaDiscover(); }
MgErr IrdaOpenConCover(void) { return ncNotSupportedErr; }
MgErr BtCreateListener(void) { return ncNotSupportedErr; }
MgErr BtDiscoverCover(void) { return ncNotSupportedErr; }
MgErr BtOpenConCover(void) { return ncNotSupportedErr; }
MgErr BtSetModeCover(void) { return ncNotSupportedErr; }
MgErr BtGetModeCover(void) { return ncNotSupportedErr; }
MgErr BtRfCommServiceQueryCover(void) { return ncNotSupportedErr; }

}  // extern "C"
