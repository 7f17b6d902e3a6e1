#include "gfactory/GPrototype.h"

#include <cstring>

#include "gfactory/GFactoryServices.h"

char const* GPrototype::GetName() const {
    ImplGPrototype const* const rep = GetRep();
    return rep ? rep->GetName() : nullptr;
}

char const* GPrototype::GetDisplayName() const {
    ImplGPrototype const* const rep = GetRep();
    return rep ? rep->GetDisplayName() : nullptr;
}

ImplGPrototype::ImplGPrototype(int32_t kind, char const* name, int32_t resId, int32_t firstKind)
    : m_name(name), m_resId(resId), m_index(kind >= 0 ? kind - firstKind + 1 : -1) {}

ImplGPrototype::~ImplGPrototype() {
    delete[] m_displayName;
}

void ImplGPrototype::CloneInto(ImplGPrototype* target) const {
    if (!target)
        return;
    target->m_name = m_name;
    target->m_resId = m_resId;
    target->m_index = m_index;
    delete[] target->m_displayName;
    target->m_displayName = nullptr;
}

char const* ImplGPrototype::GetDisplayName() const {
    if (!m_displayName && m_index >= 0) {
        unsigned char text[256] = {};
        if (GFactoryIndString(m_resId, m_index, text) == mgNoErr) {
            m_displayName = new char[text[0] + 1u];
            std::memcpy(m_displayName, text + 1, text[0]);
            m_displayName[text[0]] = 0;
        } else {
            m_index = -1;
        }
    }
    return m_displayName ? m_displayName : m_name;
}
