// What showing a probe value takes: the probed VI's context named while the
// value is converted, and a substring or subarray made the full string or
// array it shows.
#pragma once

#include "manager/report/MgErr.h"
#include "typedesc/core/descriptor/TDHandles.h"

struct DSHeader;

// gCopyDataConvertSourceContextForProbe is the probed VI's context while
// an instance lives.
class ProbeSourceContext {
public:
    explicit ProbeSourceContext(DSHeader const* probed);
    ~ProbeSourceContext();
    ProbeSourceContext(ProbeSourceContext const&) = delete;
    ProbeSourceContext& operator=(ProbeSourceContext const&) = delete;
};

// The value of type; with copy and a substring or subarray type, a
// temporary full string or array of it, freed with the instance.
class FullProbeValue {
public:
    FullProbeValue(TDR const& type, void* value, bool copy);
    ~FullProbeValue();
    FullProbeValue(FullProbeValue const&) = delete;
    FullProbeValue& operator=(FullProbeValue const&) = delete;

    // Null with the error when the copy failed.
    void* Value() const { return m_value; }
    MgErr Error() const { return m_err; }

private:
    TDR m_type;
    void* m_value = nullptr;
    void* m_temporary = nullptr;
    MgErr m_err = mgNoErr;
};
