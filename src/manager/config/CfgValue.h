// Typed configuration values: the readers that turn a key's text into one of
// the fifteen value types and the writers that turn a typed value into the
// text the readers accept, so that a written value reads back unchanged.
//
// What the caller passes, by type (out argument when reading, value when
// writing):
//   0 colour            uint32_t*
//   1 rectangle         Rect* (top, left, bottom, right)
//   2 Pascal string     PStr handle (resized when reading)
//   3 Boolean           int32_t* (0 or 1)
//   4 long              int32_t*
//   5 path              reading: Path_t*** (a path variable); writing: Path_t**
//   6 list of paths     handle object list of Path_t** (HObjList.h)
//   7 font              int32_t* font number
//   8 list of strings   CPStr list handle: int32 count, then Pascal strings
//   9 float             float*
//  10 list of longs     handle: int32 count, then int32 values
//  11 long string       reading: LStr*** (created when it holds null); writing: LStr**
//  12 Pascal string     a PStr handle of at least 256 bytes, never resized
//  13 path by reference writing only: Path_t***
//  14 list of strings   as 8, with "\" escaping ";" and itself
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "manager/report/MgErr.h"

enum : int32_t {
    kCfgColor = 0,
    kCfgRect = 1,
    kCfgPStr = 2,
    kCfgBoolean = 3,
    kCfgLong = 4,
    kCfgPath = 5,
    kCfgPathList = 6,
    kCfgFont = 7,
    kCfgStrList = 8,
    kCfgFloat = 9,
    kCfgLongList = 10,
    kCfgLStr = 11,
    kCfgPStrInPlace = 12,
    kCfgPathRef = 13,
    kCfgEscStrList = 14,
    kCfgTypeLimit = 15  // no value type; the highest number an accessor takes
};

enum : MgErr {
    kCfgRefusedErr = 6,   // the configuration manager refused to store or remove the key
    kCfgBadTypeErr = 19,  // type number out of range
    kCfgNoValueErr = 20,  // the key has no value
    kCfgBadTextErr = 21,  // the text cannot be read as the type, or the type has no reader
    kCfgConvMemErr = 22   // memory ran out while converting
};

inline constexpr uint32_t kCfgTransparent = 0x1000000;

extern "C" {

// c and *ok = 1 for an RGB colour, transparent or a special colour number;
// else 0 and *ok = 0. ok may be null.
uint32_t ValidateColor(uint32_t c, int32_t* ok, uint32_t ignored);

}  // extern "C"

// Reads the text as the type into out: 0; 21 for a text not of the type or
// a type without a reader (13 and above); 22 when memory runs out; the colour
// reader stores 0 and gives 1 for a number that is not a colour. A reader that
// fails leaves out unchanged, except that the list readers keep the elements
// read before the failure.
MgErr CfgReadValue(int32_t type, std::string_view text, void* out);

// The text of a value of the type: 0; 19 for a type above 14; 22 (2 for a long
// string) when memory runs out; 1 for a null value or a list handle whose
// contents do not fit its size; path errors as the path writer gives them.
MgErr CfgWriteValue(int32_t type, void const* value, std::string* text);
