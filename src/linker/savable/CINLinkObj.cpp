#include "linker/savable/CINLinkObj.h"

CINLinkObj::CINLinkObj(LinkIdentity const& id, UHandle code) : LinkObj(id), m_code(code) {}

CINLinkObj::~CINLinkObj() {
    DisposeCode();
}

bool CINLinkObj::InheritsFrom(uint32_t code) const {
    return LinkObjKindAccepts(kLinkObjCIN, code);
}

void CINLinkObj::DisposeCode() {
    if (!m_code)
        return;
    DSDisposeHandle(m_code);
    m_code = nullptr;
}
