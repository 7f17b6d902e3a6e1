// Queries on descriptors that no descriptor class answers itself: first
// elements, the clusters behind measurement and dynamic data, array
// dimensions, and whether a cluster's elements are named apart.
#pragma once

#include <cstdint>

#include "typedesc/core/descriptor/TDHandles.h"

// Element 0 of a cluster or function, the element of an array or repeated
// block; otherwise reported ("bad type code") and the empty descriptor.
void FirstEltTD(TDR* out, TDR const& td);
// The cluster that carries measurement data, else the descriptor itself.
void ClusterOfTD(TDR* out, TDR const& td);
int32_t NumClusterElts(TDR const& td);
// The carried cluster of measurement data, else the descriptor itself.
void MeasureDataCluster(TDR* out, TDR const& td);
// Element 0 of the carried cluster of dynamic data, else the descriptor.
void DynamicDataSignalTD(TDR* out, TDR const& td);
// The same; anything but dynamic data is reported and gives the empty one.
void DynamicDataFirstEltTD(TDR* out, TDR const& td);
// The waveform element of dynamic data's signal array; a signal part that
// is not an array is reported and gives the empty descriptor.
void WfmFromDynamicType(TDR* out, TDR const& td);

// Nonzero when data of the type hold handles.
int32_t DataHoldsHandlesTDR(TDR const& td);
int32_t ArrayNumDims(TDR const& td);
int32_t ArrayNumDimsW(TDW const& td);
// Dimension word i of an array-base descriptor; 0 otherwise.
int32_t ArrayDimSize(TDR const& td, uint32_t i);
int32_t ArrayDimSizeW(TDW const& td, uint32_t i);
// The element of an array-base descriptor, else built-in entry 0.
void ArrayEltTDOrDefault(TDR* out, TDR const& td);
bool IsArrayFloat64WfmsTDR(TDR const& td);
// A cluster of at least one element, every one an analog waveform.
bool IsClusterOfAnalogWaveforms(TDR const& td);
// 1 when each element of the cluster (or carried cluster) has a name unlike
// those of the elements after it; an element that is a cluster decides by
// its own elements and ends the walk. Anything but a cluster or measurement
// data is reported at abort level and gives 0.
int32_t ClusterComponentsNamed(TDR const& td);
