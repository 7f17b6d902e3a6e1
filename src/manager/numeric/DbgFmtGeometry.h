// Rectangles and points as reports write them: "tlbr(1,2,3,4)" (top, left,
// bottom, right) and "hv(20,10)" (horizontal first), in decimal.
#pragma once

#include "manager/numeric/Geometry.h"
#include "manager/report/DebugStream.h"

class DbgFmtRect final : public DbgFmtToDebugStream {
public:
    explicit DbgFmtRect(Rect const& r) : m_rect(r) {}
    DebugStream& ToDebugStream(DebugStream& s) const override;

private:
    Rect m_rect;
};

class DbgFmtPoint final : public DbgFmtToDebugStream {
public:
    explicit DbgFmtPoint(Point const& p) : m_point(p) {}
    DebugStream& ToDebugStream(DebugStream& s) const override;

private:
    Point m_point;
};
