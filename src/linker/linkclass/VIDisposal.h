// Disposal of a VI and of its data spaces. User-interface thread only.
#pragma once

#include <cstdint>

class DataSpace;
class VirtualInstrument;

// viFlags3: the VI is being disposed together with its link objects.
inline constexpr uint32_t kVIDisposingWithLinkObjs = 0x80;

// Takes the VI apart, removes its link object recursively when
// withLinkObjs is nonzero, frees the rest and deletes the VI.
void DisposeVIAndLinkObj(VirtualInstrument* vi, int32_t withLinkObjs);
// A clone disposed at once, with its link object.
void DisposeCloneVI(VirtualInstrument* clone);
// Takes the VI apart: its run-time state, its main data space, its place in
// the test set and the handles it owns. A running VI is reported.
void VIUninitForDispose(VirtualInstrument* vi, int32_t withLinkObjs);
// Frees what the taking apart left and deletes the VI.
void VIFreeRemainingData(VirtualInstrument* vi);
// Disposes one data space of the VI: a parallel one or a clone's is taken
// out of its chain first.
void DisposeVIDataSpace(VirtualInstrument* vi, DataSpace* ds);
