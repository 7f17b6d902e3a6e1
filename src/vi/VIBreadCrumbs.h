// Breadcrumbs of operations on a VI and on one of its heaps: a warning
// raised while they are on the stack prints the text and the VI's path.
#pragma once

#include <cstdint>

#include "manager/diag/DbgInfoBreadCrumb.h"

class VirtualInstrument;

class VirtualInstrumentBreadCrumb final : public DbgInfoBreadCrumb {
public:
    // The text is kept, not copied.
    VirtualInstrumentBreadCrumb(char const* text, VirtualInstrument const* vi) : m_text(text), m_vi(vi) {}
    // "text path\n".
    void Dump(StringOutput* out) const override;

private:
    char const* m_text;
    VirtualInstrument const* m_vi;
};

class HeapBreadCrumb final : public DbgInfoBreadCrumb {
public:
    HeapBreadCrumb(char const* text, uint32_t heapClass, VirtualInstrument const* vi)
        : m_text(text), m_heapClass(heapClass), m_vi(vi) {}
    // "text, HeapClass "CLAS", path\n".
    void Dump(StringOutput* out) const override;

private:
    char const* m_text;
    uint32_t m_heapClass;
    VirtualInstrument const* m_vi;
};
