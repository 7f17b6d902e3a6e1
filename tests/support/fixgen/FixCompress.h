// The compressed blocks of VI files, through the engine's compression.
#pragma once

#include "FixBytes.h"
#include "manager/report/MgErr.h"

MgErr FixCompress(FixBytes const& bytes, FixBytes* out);
// The error of a block that does not expand; *out is then empty.
MgErr FixExpand(FixBytes const& packed, FixBytes* out);
