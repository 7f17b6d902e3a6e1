/*
 * Prints the copies taken at construction, so later changes to the caller's rectangle or point
 * don't show.
 */
#include "manager/numeric/DbgFmtGeometry.h"

DebugStream& DbgFmtRect::ToDebugStream(DebugStream& s) const {
    return s << "tlbr(" << m_rect.top << "," << m_rect.left << "," << m_rect.bottom << "," << m_rect.right << ")";
}

DebugStream& DbgFmtPoint::ToDebugStream(DebugStream& s) const {
    return s << "hv(" << m_point.h << "," << m_point.v << ")";
}
