// Recognises the flat descriptor of the old state cluster of a VI's data
// space.
#pragma once

#include <cstdint>

#include "typedesc/core/flat/TDIter.h"

// 1 when the flat descriptor at the position is a cluster of six elements:
// a cluster of three u32 named "flg" or "flags", "oRt" or "opRights", "eof"
// or "execOnlyFlags"; an element of any name whose code c gives the code of
// the four after it (c, or c without bit 0x10 for c of 1 to 30), named
// "dfd"; "txd" or "exd"; "old" or "txd"; "ext" or "old". Typedef wrappers
// are skipped except on the three u32. Else 0; never reads outside the
// position's bytes.
int32_t IsOldStateClusterFlatTD(TDIter flat);
