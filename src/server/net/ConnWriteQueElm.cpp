/*
 * Default answers for message kinds that match no duplicate and carry no VI reference.
 */
#include "server/net/ConnWriteQueElm.h"

int32_t ConnWriteQueElm::IsDuplicate(ConnWriteQueElm*, int32_t* replace) {
    if (replace)
        *replace = 0;
    return 0;
}

uint32_t ConnWriteQueElm::VIRef(int32_t) {
    return 0;
}
