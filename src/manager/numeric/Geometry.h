// Points and rectangles of 16-bit (and a few of 32-bit) coordinates.
#pragma once

#include <cstdint>

struct Point {
    int16_t v;  // vertical
    int16_t h;  // horizontal
};

// The left and top edges belong to the rectangle, the right and bottom edges do not.
struct Rect {
    int16_t top;
    int16_t left;
    int16_t bottom;
    int16_t right;
};

struct Point32 {
    int32_t v;
    int32_t h;
};

struct Rect32 {
    int32_t top;
    int32_t left;
    int32_t bottom;
    int32_t right;
};

extern "C" {

// Exported operations. "Pinned" results are clamped into the int16 range.
void DSetRect(Rect* r, int16_t left, int16_t top, int16_t right, int16_t bottom);
void DSetRectCtr(Rect* r, int16_t h, int16_t v, int16_t width, int16_t height);
int32_t RectHeight(Rect const* r);
int32_t RectWidth(Rect const* r);
void RectCentroid(Rect const* r, Point* out);
void DAddPt(Point a, Point* b);
void DSubPt(Point a, Point* b);
void DInsetRect(Rect* r, int32_t dh, int32_t dv);
void DOffsetRect(Rect* r, int32_t dh, int32_t dv);
void ScaleRect(Rect const* from, Rect const* to, Rect* r);
void DMapPt(Point* p, Rect const* from, Rect const* to);
void DMapRect(Rect* r, Rect const* from, Rect const* to);
int32_t DSectRect(Rect const* a, Rect const* b, Rect* out);
void DUnionRect(Rect const* a, Rect* b);
int32_t DEqualRect(Rect const* a, Rect const* b);
int32_t DEmptyRect(Rect const* r);
int32_t DPtInRect(Point const* p, Rect const* r);
int32_t DRectInRect(Rect const* a, Rect const* b);
void DPinRect(Point* p, Rect const* r, Point* out);
void DPt2Rect(Point const* a, Point const* b, Rect* out);
void DPtAndRect(Point const* p, Rect* r);
void PinRectInRect(Rect const* bounds, Rect* r);
void CenterRect(Rect* r);

// Further operations of the same family.
void DPtDiff(Point const* a, Point const* b, Point* out);
void DScalePt(Point* p, double const* sv, double const* sh);
int32_t DPtManhattanDist(Point const* a, Point const* b);
double DPtDistance(Point const* a, Point const* b);
void DPtTileIndex(Point const* p, Rect const* tile, Point* out);
int32_t DSharedCorner(Rect const* a, Rect const* b);
void DAddRect(Rect const* a, Rect* b);
void DSubRect(Rect const* a, Rect* b);
int32_t DRectsTouch(Rect const* a, Rect const* b);
int32_t DPtRectDistance(Point const* p, Rect const* r);
void DRotateRect90(Rect* r);
void DRotatePtAbout(Point* p, Point const* centre, int32_t direction);
void DRotateRectAbout(Rect* r, Point const* centre, int32_t direction);
void DRectTo16(Rect32 const* in, Rect* out);
void DPtTo16(Point32 const* in, Point* out);
void DRectTo32(Rect const* in, Rect32* out);
void DPtTo32(Point const* in, Point32* out);

}  // extern "C"
