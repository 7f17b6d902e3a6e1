/*
 * Does rectangle and point arithmetic on 16-bit coordinates, computing in a wider type and then
 * narrowing either by wrapping modulo 65536 or by pinning to the nearest limit. The two differ as
 * soon as a result leaves the 16-bit range, so swapping them changes what callers get. The
 * emptiness and point tests treat right and bottom as just outside the rectangle, while
 * DRectsTouch and DPtAndRect count them as reached. Larger operations reuse the small ones, as
 * when a rectangle is mapped or rotated through two opposite corners.
 */
#include "manager/numeric/Geometry.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// Keeps the low 16 bits, so 32768 becomes -32768.
int16_t Wrap16(int32_t v) { return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(v))); }

// Takes 64 bits so that a coordinate plus a full 32-bit offset cannot overflow before the clamp;
// 40000 becomes 32767.
int16_t Pin16(int64_t v) {
    return static_cast<int16_t>(std::clamp<int64_t>(v, INT16_MIN, INT16_MAX));
}

// One mapped coordinate: the quotient rounds towards zero and the result stays within +-15000.
int16_t MapCoord(int32_t c, int32_t fromStart, int32_t fromExtent, int32_t toStart, int32_t toExtent) {
    // A source without extent has no quotient: everything maps to the target's start.
    int64_t scaled = 0;
    // Multiplying first keeps the fraction, and 64 bits hold the product of two 16-bit spans. For
    // c = 5, mapping 0..10 onto 100..300 gives 5 * 200 / 10 + 100 = 200.
    if (fromExtent != 0)
        scaled = static_cast<int64_t>(c - fromStart) * toExtent / fromExtent;
    int64_t v = scaled + toStart;
    return static_cast<int16_t>(std::clamp<int64_t>(v, -15000, 15000));
}

int16_t RoundAway16(double v) {
    double r = std::round(v);
    // The negated test also catches NaN, which gives INT16_MIN; casting NaN or an out-of-range
    // double would be undefined.
    if (!(r >= INT16_MIN))
        return INT16_MIN;
    if (r > INT16_MAX)
        return INT16_MAX;
    return static_cast<int16_t>(r);
}

// Floor division for a positive divisor.
int32_t FloorDiv(int32_t a, int32_t b) {
    int32_t q = a / b;
    // C++ division truncates, so an inexact quotient of mixed signs is lowered by one: -1 / 10
    // gives 0, then -1.
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

}  // namespace

extern "C" {

void DSetRect(Rect* r, int16_t left, int16_t top, int16_t right, int16_t bottom) {
    r->top = top;
    r->left = left;
    r->bottom = bottom;
    r->right = right;
}

// The far edges are computed from the stored near edges, which keeps odd sizes exact: h = 10 and
// width = 5 give left 8 and right 13.
void DSetRectCtr(Rect* r, int16_t h, int16_t v, int16_t width, int16_t height) {
    r->left = Wrap16(h - (width >> 1));
    r->top = Wrap16(v - (height >> 1));
    r->right = Wrap16(r->left + width);
    r->bottom = Wrap16(r->top + height);
}

int32_t RectHeight(Rect const* r) { return int32_t{r->bottom} - r->top; }
int32_t RectWidth(Rect const* r) { return int32_t{r->right} - r->left; }

void RectCentroid(Rect const* r, Point* out) {
    // The shift rounds down, also below zero: edges -3 and 0 give -2.
    out->h = static_cast<int16_t>((int32_t{r->left} + r->right) >> 1);
    out->v = static_cast<int16_t>((int32_t{r->top} + r->bottom) >> 1);
}

void DAddPt(Point a, Point* b) {
    b->v = Wrap16(b->v + a.v);
    b->h = Wrap16(b->h + a.h);
}

void DSubPt(Point a, Point* b) {
    b->v = Wrap16(b->v - a.v);
    b->h = Wrap16(b->h - a.h);
}

void DInsetRect(Rect* r, int32_t dh, int32_t dv) {
    r->left = Wrap16(r->left + dh);
    r->right = Wrap16(r->right - dh);
    r->top = Wrap16(r->top + dv);
    r->bottom = Wrap16(r->bottom - dv);
}

// Edges are pinned separately, so a rectangle pushed against the limit shrinks: 32700..32760 moved
// by 50 becomes 32750..32767.
void DOffsetRect(Rect* r, int32_t dh, int32_t dv) {
    r->left = Pin16(int64_t{r->left} + dh);
    r->right = Pin16(int64_t{r->right} + dh);
    r->top = Pin16(int64_t{r->top} + dv);
    r->bottom = Pin16(int64_t{r->bottom} + dv);
}

// Nothing is multiplied: an edge moves by the distance between the matching edges of from and to.
// With right edges 100 and 150, a right edge of 40 becomes 90.
void ScaleRect(Rect const* from, Rect const* to, Rect* r) {
    r->top = Pin16(int32_t{r->top} + to->top - from->top);
    r->left = Pin16(int32_t{r->left} + to->left - from->left);
    r->bottom = Pin16(int32_t{r->bottom} + to->bottom - from->bottom);
    r->right = Pin16(int32_t{r->right} + to->right - from->right);
}

void DMapPt(Point* p, Rect const* from, Rect const* to) {
    // A null target leaves the point unchanged.
    if (!to)
        return;
    p->v = MapCoord(p->v, from->top, RectHeight(from), to->top, RectHeight(to));
    p->h = MapCoord(p->h, from->left, RectWidth(from), to->left, RectWidth(to));
}

void DMapRect(Rect* r, Rect const* from, Rect const* to) {
    // Recorded before the edges are overwritten, so that a side with extent keeps at least one
    // unit. Mapping 0..3 from a width of 100 to a width of 10 gives 0..0, which is widened to
    // 0..1, while a side without extent stays without.
    bool hadHeight = r->bottom != r->top;
    bool hadWidth = r->right != r->left;
    Point topLeft{r->top, r->left};
    Point bottomRight{r->bottom, r->right};
    DMapPt(&topLeft, from, to);
    DMapPt(&bottomRight, from, to);
    r->top = topLeft.v;
    r->left = topLeft.h;
    r->bottom = bottomRight.v;
    r->right = bottomRight.h;
    if (!hadHeight)
        r->bottom = r->top;
    else if (r->bottom == r->top)
        r->bottom = Wrap16(r->top + 1);
    if (!hadWidth)
        r->right = r->left;
    else if (r->right == r->left)
        r->right = Wrap16(r->left + 1);
}

int32_t DSectRect(Rect const* a, Rect const* b, Rect* out) {
    Rect local;
    // Copies let out be the same rectangle as a or b.
    Rect const x = *a;
    Rect const y = *b;
    Rect* o = out ? out : &local;
    o->top = std::max(x.top, y.top);
    o->left = std::max(x.left, y.left);
    o->bottom = std::min(x.bottom, y.bottom);
    o->right = std::min(x.right, y.right);
    if (o->left < o->right && o->top < o->bottom)
        return 1;
    // Separated inputs leave the edges crossed; they are collapsed to zero extent, so out is never
    // inverted.
    if (o->right < o->left)
        o->right = o->left;
    if (o->bottom < o->top)
        o->bottom = o->top;
    return 0;
}

void DUnionRect(Rect const* a, Rect* b) {
    // Empty rectangles are left out of the union; otherwise an empty one at the origin would
    // stretch the result to reach it.
    if (DEmptyRect(a))
        return;
    if (DEmptyRect(b)) {
        *b = *a;
        return;
    }
    b->top = std::min(a->top, b->top);
    b->left = std::min(a->left, b->left);
    b->bottom = std::max(a->bottom, b->bottom);
    b->right = std::max(a->right, b->right);
}

int32_t DEqualRect(Rect const* a, Rect const* b) {
    return a->top == b->top && a->left == b->left && a->bottom == b->bottom && a->right == b->right;
}

int32_t DEmptyRect(Rect const* r) { return r->right <= r->left || r->bottom <= r->top; }

int32_t DPtInRect(Point const* p, Rect const* r) {
    return r->left <= p->h && p->h < r->right && r->top <= p->v && p->v < r->bottom;
}

int32_t DRectInRect(Rect const* a, Rect const* b) {
    return a->left >= b->left && a->right <= b->right && a->top >= b->top && a->bottom <= b->bottom;
}

// Changes *p as well as *out; both end up with the pinned point.
void DPinRect(Point* p, Rect const* r, Point* out) {
    // Clamp in the order of the checks, so an empty rectangle pins to its right/bottom - 1.
    if (p->h < r->left)
        p->h = r->left;
    if (p->h > r->right - 1)
        p->h = Wrap16(r->right - 1);
    if (p->v < r->top)
        p->v = r->top;
    if (p->v > r->bottom - 1)
        p->v = Wrap16(r->bottom - 1);
    *out = *p;
}

void DPt2Rect(Point const* a, Point const* b, Rect* out) {
    out->left = std::min(a->h, b->h);
    out->right = std::max(a->h, b->h);
    out->top = std::min(a->v, b->v);
    out->bottom = std::max(a->v, b->v);
}

// Grows r only until an edge equals the coordinate, so a point that moved right or bottom still
// fails DPtInRect.
void DPtAndRect(Point const* p, Rect* r) {
    if (p->h < r->left)
        r->left = p->h;
    else if (p->h > r->right)
        r->right = p->h;
    if (p->v < r->top)
        r->top = p->v;
    else if (p->v > r->bottom)
        r->bottom = p->v;
}

void PinRectInRect(Rect const* bounds, Rect* r) {
    if (r->left < bounds->left)
        DOffsetRect(r, int32_t{bounds->left} - r->left, 0);
    else if (r->right > bounds->right)
        DOffsetRect(r, int32_t{bounds->right} - r->right, 0);
    if (r->top < bounds->top)
        DOffsetRect(r, 0, int32_t{bounds->top} - r->top);
    else if (r->bottom > bounds->bottom)
        DOffsetRect(r, 0, int32_t{bounds->bottom} - r->bottom);
}

// Moves the rectangle so that its centre falls on the origin: 10..15 has centre 12 and becomes
// -2..3.
void CenterRect(Rect* r) {
    int32_t dh = r->left + RectWidth(r) / 2;
    int32_t dv = r->top + RectHeight(r) / 2;
    r->left = Wrap16(r->left - dh);
    r->right = Wrap16(r->right - dh);
    r->top = Wrap16(r->top - dv);
    r->bottom = Wrap16(r->bottom - dv);
}

void DPtDiff(Point const* a, Point const* b, Point* out) {
    out->v = Wrap16(b->v - a->v);
    out->h = Wrap16(b->h - a->h);
}

void DScalePt(Point* p, double const* sv, double const* sh) {
    p->v = RoundAway16(p->v * *sv);
    p->h = RoundAway16(p->h * *sh);
}

int32_t DPtManhattanDist(Point const* a, Point const* b) {
    return std::abs(int32_t{b->v} - a->v) + std::abs(int32_t{b->h} - a->h);
}

double DPtDistance(Point const* a, Point const* b) {
    double dv = int32_t{b->v} - a->v;
    double dh = int32_t{b->h} - a->h;
    return std::sqrt(dv * dv + dh * dh);
}

// Floor division keeps tiles before the origin distinct: for a tile 0..10, coordinate -1 has index
// -1, not 0. A side without extent gives index 0 instead of a division by zero. The tile's edges
// must be in order, since FloorDiv needs a positive divisor.
void DPtTileIndex(Point const* p, Rect const* tile, Point* out) {
    int32_t height = RectHeight(tile);
    int32_t width = RectWidth(tile);
    out->v = height ? Wrap16(FloorDiv(int32_t{p->v} - tile->top, height)) : int16_t{0};
    out->h = width ? Wrap16(FloorDiv(int32_t{p->h} - tile->left, width)) : int16_t{0};
}

// Returns 0 for top left, 1 for bottom left, 2 for top right, 3 for bottom right and -1 for none
// or a null argument. The order of the tests settles ties: equal rectangles give 0, and a fully
// shared right edge gives 3.
int32_t DSharedCorner(Rect const* a, Rect const* b) {
    if (!a || !b)
        return -1;
    if (a->left == b->left && a->top == b->top)
        return 0;
    if (a->left == b->left && a->bottom == b->bottom)
        return 1;
    if (a->right == b->right && a->bottom == b->bottom)
        return 3;
    if (a->right == b->right && a->top == b->top)
        return 2;
    return -1;
}

void DAddRect(Rect const* a, Rect* b) {
    b->top = Pin16(int32_t{b->top} + a->top);
    b->left = Pin16(int32_t{b->left} + a->left);
    b->bottom = Pin16(int32_t{b->bottom} + a->bottom);
    b->right = Pin16(int32_t{b->right} + a->right);
}

// Wraps where DAddRect pins, so it does not undo an addition that reached the limit.
void DSubRect(Rect const* a, Rect* b) {
    b->top = Wrap16(b->top - a->top);
    b->left = Wrap16(b->left - a->left);
    b->bottom = Wrap16(b->bottom - a->bottom);
    b->right = Wrap16(b->right - a->right);
}

// Shared edges count: 0..10 and 10..20 touch, although DSectRect reports no intersection.
int32_t DRectsTouch(Rect const* a, Rect const* b) {
    return !(a->left > b->right || b->left > a->right || a->top > b->bottom || b->top > a->bottom);
}

int32_t DPtRectDistance(Point const* p, Rect const* r) {
    int32_t dh = 0;
    int32_t dv = 0;
    if (p->h < r->left)
        dh = int32_t{r->left} - p->h;
    else if (p->h >= r->right)
        dh = int32_t{p->h} - r->right + 1;
    if (p->v < r->top)
        dv = int32_t{r->top} - p->v;
    else if (p->v >= r->bottom)
        dv = int32_t{p->v} - r->bottom + 1;
    return dh + dv;
}

void DRotateRect90(Rect* r) {
    Point c;
    // Centre and size must be read before the edges change. Width 10 and height 4 at the origin
    // have centre (5, 2) and become left 3, right 7, top -3, bottom 7.
    RectCentroid(r, &c);
    int32_t width = RectWidth(r);
    int32_t height = RectHeight(r);
    r->left = Wrap16(c.h - (height >> 1));
    r->right = Wrap16(r->left + height);
    r->top = Wrap16(c.v - (width >> 1));
    r->bottom = Wrap16(r->top + width);
}

void DRotatePtAbout(Point* p, Point const* centre, int32_t direction) {
    // Both offsets are taken before p is written. An offset of dh = 10, dv = 0 turns into dv = -10
    // for a nonzero direction and dv = 10 for zero.
    int32_t dv = int32_t{p->v} - centre->v;
    int32_t dh = int32_t{p->h} - centre->h;
    if (direction) {
        p->v = Wrap16(centre->v - dh);
        p->h = Wrap16(centre->h + dv);
    } else {
        p->v = Wrap16(centre->v + dh);
        p->h = Wrap16(centre->h - dv);
    }
}

void DRotateRectAbout(Rect* r, Point const* centre, int32_t direction) {
    Point a{r->top, r->left};
    Point b{r->bottom, r->right};
    DRotatePtAbout(&a, centre, direction);
    DRotatePtAbout(&b, centre, direction);
    // Rotation can swap which corner has the smaller coordinates, so the edges are put in order
    // again.
    DPt2Rect(&a, &b, r);
}

// Out-of-range edges stop at the 16-bit limits instead of wrapping to the opposite side.
void DRectTo16(Rect32 const* in, Rect* out) {
    out->top = Pin16(in->top);
    out->left = Pin16(in->left);
    out->bottom = Pin16(in->bottom);
    out->right = Pin16(in->right);
}

void DPtTo16(Point32 const* in, Point* out) {
    out->v = Pin16(in->v);
    out->h = Pin16(in->h);
}

void DRectTo32(Rect const* in, Rect32* out) { *out = Rect32{in->top, in->left, in->bottom, in->right}; }

void DPtTo32(Point const* in, Point32* out) { *out = Point32{in->v, in->h}; }

}  // extern "C"
