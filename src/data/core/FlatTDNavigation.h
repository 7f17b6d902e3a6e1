// Reading and patching flat type descriptors in place, without building
// descriptor objects: the n-th element of a container, measurement-data
// flavours, the parts of object-reference refnums, a depth-first walk, the
// defined-type test, pad-byte repair and the tests of older layouts. Every
// function stays inside the bytes its iterator gives (FlatTD.h for the
// layout); the exported one takes the descriptor's size word as its bound.
#pragma once

#include <cstdint>

#include "manager/text/ZbString.h"
#include "typedesc/core/flat/FlatTD.h"
#include "typedesc/core/flat/TDIter.h"

// After typedef wrappers: the carried cluster of measurement data, else the
// descriptor itself.
TDIter SkipMeasureDataWrapper(TDIter it);
// Element n of a cluster (0x50, 0x52), repeated block (0x64, one element) or
// function (0xF0); n equal to the count gives the first byte after the last
// element. Null when the elements are not whole.
TDIter NthTDIter(TDIter it, int32_t n);
// Byte offset of element n of the cluster at clusterOffset; -1 when the
// elements are not there.
int32_t NthClusterEltOffset(TDIter it, int32_t clusterOffset, int32_t n);

void SetFlatTDName(TDIter* it, ConstPStr name);
void SetFlatTDTypeCode(TDIter it, uint8_t code);
// 1 when a pad byte after a name was cleared anywhere in the tree.
int32_t SetPadBytesToNULL(TDIter it, uint32_t version);

bool IsAnalogWaveformFlatTD(TDIter it);
bool IsTimestampFlatTD(TDIter it);
bool IsDigitalTableFlatTD(TDIter it);
bool IsDigitalWaveformFlatTD(TDIter it);
bool IsDigitalFlatTD(TDIter it);
bool IsRapidelDynamicFlatTD(TDIter it);
bool IsWaveformFlatTD(TDIter it);
bool IsUserDefinedRefnumFlatTD(TDIter it);

// Object-reference refnums (kind 8): flag bit 0 a strict type at 10, bit 1 a
// class name after it.
bool IsStrictZBObjRefnumFlat(TDIter it);
bool HasZBObjClassNameFlat(TDIter it);
// The strict type; the void descriptor, reported, for a non-strict refnum.
TDIter ZBObjStrictType(TDIter it);
TDIter ZBObjVIRefCPTM(TDIter it);
// The class-name block; null, reported, without one.
TDIter ZBObjClassName(TDIter it);
// The first byte after the strict type and the class name.
TDIter ZBObjRefnumPartEnd(TDIter it);

// Called for each descriptor of a walk in pre-order; 0 stops the walk.
typedef int32_t (*FlatTDVisitor)(TDIter pos, int32_t arg, int32_t arg2, void* context, uint32_t version);
// The visitor's last result; version 0 is the current one.
int32_t WalkFlatTD(TDIter it, FlatTDVisitor visitor, int32_t arg, void* context, uint32_t version);

// 1 when a VI can hold data of the type, else 0.
int32_t DefinedType(TDIter it);
// 1 when a string kind lacks its size word, 0 when none does, -1 undecided.
int32_t HasOldStringLayout(TDIter it);
// 1 when an automation refnum's class identity has another length than 49 or 69.
int32_t HasAutoRefnumClassOfOtherLength(TDIter it, int32_t unused);

extern "C" {

// NthTDIter on the flat descriptor at flat, bounded by its size word.
uint8_t* NthTDPtr(uint8_t* flat, int32_t n);

}  // extern "C"
