#include "diagram/calls/ProbeValues.h"

#include "diagram/calls/ProbeServices.h"
#include "manager/memory/MemoryManager.h"
#include "typedesc/core/descriptor/TDDataOps.h"
#include "vi/VirtualInstrument.h"

ProbeSourceContext::ProbeSourceContext(DSHeader const* probed) {
    auto const* const vi = probed ? static_cast<VirtualInstrument const*>(probed->vi) : nullptr;
    gCopyDataConvertSourceContextForProbe = vi ? vi->Identity().GetContext() : nullptr;
}

ProbeSourceContext::~ProbeSourceContext() {
    gCopyDataConvertSourceContextForProbe = nullptr;
}

FullProbeValue::FullProbeValue(TDR const& type, void* value, bool copy) {
    if (!copy || !IsProbeViewType(type)) {
        m_value = value;
        return;
    }
    TDR const full = GetProbeConvertTD(type, true);
    int32_t const size = full.IsEmpty() ? -1 : full.DataSizeCore(0);
    m_temporary = size > 0 ? DSNewPClr(static_cast<uint32_t>(size)) : nullptr;
    if (!m_temporary) {
        m_err = mFullErr;
        return;
    }
    m_err = CopyProbeData(type, &m_type, value, m_temporary, true, true);
    if (!m_err)
        m_value = m_temporary;
}

FullProbeValue::~FullProbeValue() {
    if (!m_temporary)
        return;
    if (!m_type.IsEmpty())
        m_type.DeflateData(m_temporary, 0);
    DSDisposePtr(static_cast<UPtr>(m_temporary));
}
