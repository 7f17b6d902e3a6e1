// The type signature of a type descriptor: the CRC-32 of its flat form, in
// the current form or in the old one; and the Point and Rect swappers the
// property handlers use.
#pragma once

#include <cstdint>

#include "manager/numeric/Geometry.h"
#include "manager/report/MgErr.h"
#include "typedesc/core/descriptor/TDHandles.h"

// The flat versions the two forms are written in.
inline constexpr uint32_t kTypeSignatureVersion = 0x08008000;
inline constexpr uint32_t kOldTypeSignatureVersion = 0x07008000;

// 1 for an empty type, 2 when the flat form cannot be made.
MgErr CalcTypeSignature(TDR const& type, uint32_t* crc, int32_t oldForm);

// Exchanges the horizontal and the vertical coordinate.
inline void SwapPointWords(Point* p) {
    int16_t const v = p->v;
    p->v = p->h;
    p->h = v;
}

// Both corners, each as a Point.
inline void SwapRectWords(Rect* r) {
    int16_t const top = r->top;
    int16_t const bottom = r->bottom;
    r->top = r->left;
    r->left = top;
    r->bottom = r->right;
    r->right = bottom;
}
