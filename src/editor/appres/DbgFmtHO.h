// Debug formatters of a handle and an offset: "{h=<handle>,o=0x<offset>}".
#pragma once

#include <cstdint>

#include "manager/report/DebugStream.h"

class DbgFmtHO final : public DbgFmtToDebugStream {
public:
    DbgFmtHO(void const* h, uint32_t o) : m_handle(h), m_offset(o) {}
    DebugStream& ToDebugStream(DebugStream& s) const override;

private:
    void const* m_handle;
    uint32_t m_offset;
};

// The same text for a heap object and its offset.
using DbgFmtHeapObj = DbgFmtHO;

// A record of a handle and an offset.
struct HandleOffset {
    void const* h;
    uint32_t o;
};
DebugStream& operator<<(DebugStream& s, HandleOffset const& ho);
