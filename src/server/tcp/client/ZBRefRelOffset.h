// Where a new panel object goes relative to another: the object, a
// distance and its point.
#pragma once

#include <cstdint>

#include "context/app/AppRefCookies.h"
#include "server/tcp/message/TCPServerPacket.h"

struct ZBRefRelOffset {
    ZBObjReference_t ref = 0;
    int32_t value = 0;
    ZBPoint point{};
};
