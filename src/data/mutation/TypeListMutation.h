// Older forms in flat type lists (a descriptor list whose element count is
// at 4 and elements from 6, after typedef wrappers) and the alignment entry
// of the data-size utilities.
#pragma once

#include <cstdint>

#include "manager/report/MgErr.h"
#include "typedesc/core/descriptor/TDHandles.h"

// The index of the element that starts exactly offset bytes into the list
// at *list (avail bytes). 42, reported, for null arguments; 74, reported, for
// an offset before the first element or inside one, or elements cut short.
MgErr MutateTDOffsetToTMI(unsigned char** list, uint32_t avail, int32_t offset, int32_t* index);

// Turns the sub-string and sub-array codes of every element of the list
// into string and array codes when this thread's previous version is at
// most 0x06001FFF.
void MutateSubTypeCodesInList(unsigned char** list, uint32_t avail);

// The descriptor's alignment of the offset, the last argument taken as 0 or 1.
int32_t AlignDatumByTDR(TDR const& td, int32_t offset, int32_t n);
