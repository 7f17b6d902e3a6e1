/*
 * Keeps link objects from being purged while they are listed, by switching their purgeability off
 * at insertion and on again at deletion or destruction.
 */
#include "linker/linkobj/PurgeabilityLinkObjList.h"

#include "linker/base/LinkGraphThread.h"
#include "linker/linkobj/LinkObj.h"

PurgeabilityLinkObjList::~PurgeabilityLinkObjList() {
    AssertLinkGraphThread();
    for (LinkObj* obj : m_list) {
        obj->SetPurgeability(1);
        if (m_purgeOnDestroy)
            obj->Purge(m_purgeArg1, m_purgeArg2);
    }
}

int32_t PurgeabilityLinkObjList::Insert(LinkObj* const& obj, int32_t index) {
    AssertLinkGraphThread();
    if (!obj)
        return 1;
    obj->SetPurgeability(0);
    int32_t const err = m_list.Insert(obj, index);
    if (err)
        obj->SetPurgeability(1);
    return err;
}

int32_t PurgeabilityLinkObjList::Delete(int32_t index) {
    AssertLinkGraphThread();
    // Must come before the deletion, since afterwards the index names another element or none.
    if (index >= 0 && index < m_list.Size())
        m_list[index]->SetPurgeability(1);
    return m_list.Delete(index);
}
