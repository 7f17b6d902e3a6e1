// Points and rectangles of 16-bit coordinates.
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
