// The least establishing of a host for tests and fuzz targets that drive
// connections without the real one.
#pragma once

#include <algorithm>

#include "server/remote/connections/RTConnection.h"
#include "server/remote/connections/RTConnectionIO.h"
#include "server/remote/connections/RTProtocolPart.h"
#include "server/remote/packets/HTPGreeting.h"

// The establishing's least part: keep the greeting, choose the byte order,
// answer, and read headers from now on.
inline int32_t RTTestEstablish(RTEmbConnection* conn, MgErr err) {
    if (err)
        return 0;
    RTProtocolPart* const part = FindProtocolPart(conn->m_zbCntxPtr);
    std::copy(conn->receivedHeader, conn->receivedHeader + kHTPGreetingSize, part->greeting);
    conn->swap = HTPSwapFlagFromGreeting(conn->receivedHeader) ? 1 : 0;
    part->closeError = mgNoErr;
    part->state = kRTProtoEstablished;
    conn->greetingDone = 1;
    SendHail(conn->m_zbCntxPtr, 0, 0);
    return 1;
}
