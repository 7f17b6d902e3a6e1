/*
 * Names function entries; when memory runs out, the old name stays.
 */
#include "objmgr/core/OMEvent.h"

#include <new>

OMFunction::~OMFunction() = default;

MgErr OMFunction::SetName(ConstPStr s) {
    try {
        m_name = std::make_unique<OMName>(s, nullptr, nullptr);
    } catch (...) {
        return mFullErr;
    }
    return mgNoErr;
}
