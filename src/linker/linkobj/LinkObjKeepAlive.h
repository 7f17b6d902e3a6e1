// Keeps a link object from being purged while the guard lives; null allowed.
#pragma once

#include "linker/linkobj/LinkObj.h"

class LinkObjKeepAlive {
public:
    explicit LinkObjKeepAlive(LinkObj* obj) : m_obj(obj) {
        if (m_obj)
            m_obj->SetPurgeability(0);
    }
    ~LinkObjKeepAlive() {
        if (m_obj)
            m_obj->SetPurgeability(1);
    }
    LinkObjKeepAlive(LinkObjKeepAlive const&) = delete;
    LinkObjKeepAlive& operator=(LinkObjKeepAlive const&) = delete;

    LinkObj* get() const { return m_obj; }

private:
    LinkObj* m_obj;
};
