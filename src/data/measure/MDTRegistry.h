// The registry of measurement-data classes, indexed by flavor, with the
// one-dimensional array descriptor of every flavor, and the lookups by
// flavor and by sample type.
#pragma once

#include <cstdint>
#include <vector>

#include "data/measure/MDTBuiltIn.h"
#include "manager/report/MgErr.h"
#include "typedesc/core/flat/TDIter.h"

// Builds the array descriptors and then the classes, once; later calls do
// nothing. 0.
MgErr InitMDTArrayTDTable();
MgErr InitMDTClasses();
// Deletes the classes and then the array descriptors; reported ("gMDTClasses
// is already destructed or not inited") when there is no registry.
void DisposeMDTClasses();

// The class of a flavor: null for flavor 4 and, reported ("Bad flavor "),
// for one outside 1 to 20. A lookup before start-up builds the registry.
MDTBuiltIn* MDTClassFromFlavor(int32_t flavor);
TDR MDTTDRFromFlavor(int32_t flavor);
TDR MDTArrayTDRFromFlavor(int32_t flavor);

// The class of the flavor a flat descriptor carries behind its wrappers;
// null when it carries none.
MDTBuiltIn* MDTClassFromFlatTD(TDIter flat);
// Whether field i of measurement data is hidden from the user; false for
// other types.
bool IsPrivateMDTField(TDR const& td, int32_t i);

// The waveform flavor of a numeric type code (units dropped, reported
// "Ignoring units in waveform"); 0 for other codes.
int32_t WaveformFlavorFromNumType(int32_t code);
MDTBuiltIn* MDTClassFromNumType(int32_t code);
// The sample type code of a waveform flavor; 0 for the others and flavor 1.
int32_t WaveformEltTypeFromFlavor(int32_t flavor);

// Checks that the Float64 and Int16 waveform clusters lay data out as the
// engine's waveform record; each fault is reported and the user alerted.
// The number of faults.
int32_t CheckMeasureDataAlignment();
// The same check over the given clusters.
int32_t CheckWaveformClusterAlignment(std::vector<TDR> const& clusters);
