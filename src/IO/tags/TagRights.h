// gTagRights: the owner-recursive lock of the tag-list depot, its lists,
// their views and the tag string table. Made by the I/O-name initialisation
// and destroyed at teardown; taking it while it does not exist does nothing.
#pragma once

#include "manager/report/MgErr.h"
#include "manager/report/ThMutex.h"

MgErr CreateTagRights();
void DestroyTagRights();

class TagRightsLock {
public:
    TagRightsLock();
    ~TagRightsLock();
    TagRightsLock(TagRightsLock const&) = delete;
    TagRightsLock& operator=(TagRightsLock const&) = delete;

private:
    ThMutex m_mutex;
};
