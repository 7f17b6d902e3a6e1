// The flat descriptor as written for a version: made for that version and,
// for one of the old layout, rewritten into it, so that the descriptor
// builder's conversion of that layout gives the descriptor back.
#pragma once

#include <cstdint>

#include "manager/memory/MemoryManager.h"
#include "manager/report/MgErr.h"
#include "typedesc/core/descriptor/TDHandles.h"

// The flat descriptor in *flat, its size in *size (the block may be larger).
// 0; mgArgErr for a descriptor that cannot be flattened, mFullErr without
// memory, else the error of the rewrite.
MgErr NewFlatTDAtVersion(TDR const& td, uint32_t version, ZBPtrBlock* flat, uint32_t* size);
