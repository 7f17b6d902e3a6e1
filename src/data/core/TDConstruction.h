// Building and rewriting descriptors: N-dimensional arrays of an element,
// size limits taken off strings and arrays, the Boolean style of a tree.
#pragma once

#include <cstdint>

#include "typedesc/core/descriptor/TDHandles.h"

// An array of n variable dimensions of the element in *out. A sub-array or
// sub-string element becomes its array or string type, an array element is
// wrapped in an unnamed one-element cluster, an ephemeral element is made
// permanent and the array ephemeral. n below 1 is reported at abort level
// and gives the empty descriptor.
void MakeNArrayTDROf(TDR* out, int32_t n, TDR const& elt);

// Whether a string, tag or sub-string size word or an array dimension in the
// tree is other than -1; with modify, *out (when given) receives the type
// with each of them set to -1, only when one was found.
bool RemoveSizeLimits(TDR const& in, TDR* out, bool modify);

// Gives the Booleans of the tree the style (1: stored as 16 bits; 0: 16-bit
// Booleans become 8-bit ones, names kept); true when anything changed, and
// then *td holds the rewritten type.
bool ConvertBooleanStyle(TDR* td, int32_t style);
