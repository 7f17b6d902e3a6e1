/*
 * Prints a breadcrumb's text and its VI's path. The path is read when the dump runs, so the VI
 * must still exist then; a null text prints as empty.
 */
#include "vi/VIBreadCrumbs.h"

#include "manager/diag/StringOutput.h"
#include "vi/VirtualInstrument.h"

namespace {

Path_t** PathOf(VirtualInstrument const* vi) {
    return vi ? vi->Identity().GetPath() : nullptr;
}

}  // namespace

void VirtualInstrumentBreadCrumb::Dump(StringOutput* out) const {
    out->PrintData("%s %z\n", m_text ? m_text : "", PathOf(m_vi));
}

void HeapBreadCrumb::Dump(StringOutput* out) const {
    out->PrintData("%s, HeapClass \"%4c\", %z\n", m_text ? m_text : "", static_cast<unsigned>(m_heapClass),
                   PathOf(m_vi));
}
