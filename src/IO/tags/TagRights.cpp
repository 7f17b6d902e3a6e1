/*
 * Holds the single mutex that every TagRightsLock acquires on construction and releases on
 * destruction.
 */
#include "IO/tags/TagRights.h"

namespace {

ThMutex gTagRights = nullptr;

}  // namespace

MgErr CreateTagRights() {
    // A repeated call keeps the existing mutex.
    return gTagRights ? MgErr{mgNoErr} : ThMutexCreate(&gTagRights, "gTagRights");
}

void DestroyTagRights() {
    ThMutexDestroy(gTagRights);
    gTagRights = nullptr;
}

TagRightsLock::TagRightsLock() : m_mutex(gTagRights) {
    ThMutexAcquire(m_mutex);
}

TagRightsLock::~TagRightsLock() {
    ThMutexRelease(m_mutex);
}
