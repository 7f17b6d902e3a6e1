// A list of link objects that protects its members from purging while they
// are on it. When destroyed it releases each member in list order and, when
// asked at construction, purges it right after.
#pragma once

#include <cstdint>

#include "linker/base/LinkLists.h"

class PurgeabilityLinkObjList {
public:
    PurgeabilityLinkObjList(int32_t purgeOnDestroy = 0, int32_t purgeArg1 = 0, int32_t purgeArg2 = 0)
        : m_purgeOnDestroy(purgeOnDestroy), m_purgeArg1(purgeArg1), m_purgeArg2(purgeArg2) {}
    ~PurgeabilityLinkObjList();
    PurgeabilityLinkObjList(PurgeabilityLinkObjList const&) = delete;
    PurgeabilityLinkObjList& operator=(PurgeabilityLinkObjList const&) = delete;

    // Protects the object and inserts it at the index (0x7FFFFFFF appends);
    // the insertion's result (1 for null). A failed insertion keeps no
    // protection.
    int32_t Insert(LinkObj* const& obj, int32_t index);
    // Releases the element at the index and deletes it; 1 when one was
    // deleted. An index out of range releases nothing.
    int32_t Delete(int32_t index);

    int32_t Size() const { return m_list.Size(); }
    LinkObj* operator[](int32_t index) const { return m_list[index]; }

private:
    LinkObjList m_list;
    int32_t m_purgeOnDestroy;
    int32_t m_purgeArg1;
    int32_t m_purgeArg2;
};
