#include "editor/appres/DbgFmtHO.h"

DebugStream& DbgFmtHO::ToDebugStream(DebugStream& s) const {
    return s << "{h=" << DbgFmtPtr(m_handle) << ",o=0x" << DbgFmtType<uint32_t>(m_offset, "%x") << "}";
}

DebugStream& operator<<(DebugStream& s, HandleOffset const& ho) {
    return s << DbgFmtHO(ho.h, ho.o);
}
