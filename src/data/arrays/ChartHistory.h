// The history rings of front-panel charts: the most recent points (strip
// and waveform charts) or columns (intensity charts) of a chart, appended
// with wrap-around. A history that new data cannot follow is cleared, and
// the remote panels are told (ChartHistoryServices.h).
#pragma once

#include <cstdint>

#include "manager/memory/MemoryManager.h"
#include "manager/report/MgErr.h"
#include "typedesc/core/descriptor/TDHandles.h"

class VirtualInstrument;

// The buffer holds the int32 capacity, for an intensity chart the int32
// column length, then the slots from the caller's header offset; a slot is
// one point, or one column of column-length elements.
struct ChartHistoryRing {
    int32_t total;   // points (columns) appended since the last clear
    int32_t filled;  // valid slots, at most the capacity
    int32_t next;    // the slot the next point goes to
    DSHandle buffer;
};

// Appends count flat points of esz bytes. When the total would pass int32
// the history is cleared first; of more points than the capacity only the
// last capacity are kept (next and total still count the others). a and b
// only go on to ResetChartHistory. 0.
MgErr AccumChartPoints(int32_t esz, int32_t hdr, void const* points, int32_t count, ChartHistoryRing* ring, void* a,
                       void* b, VirtualInstrument* panel, int32_t object, int32_t chart);

// Appends count waveforms of the descriptor elt (slots esz bytes apart),
// copied in the context of the panel's VI; waveforms without samples are
// passed over. One that starts before the last sample of the previous slot's
// waveform clears the history and goes to slot 0. 0.
MgErr AccumChartWaveforms(int32_t esz, int32_t hdr, void* a, void* b, void const* waveforms, int32_t count,
                          ChartHistoryRing* ring, TDR const& elt, VirtualInstrument* panel, int32_t object,
                          int32_t chart);

// Appends the columns of *data: a two-dimensional array of c columns of m
// elements, or (waveform mode) one column of the array of m waveforms. A
// column length other than the ring's resizes the buffer for capacity x m
// elements and clears the counts. Elements of the descriptor elt (which may
// be empty for flat elements) are copied by it. 1 in waveform mode without a
// descriptor, 2 when the buffer cannot be resized (the ring unchanged) or an
// element cannot be copied.
MgErr SpectroAccum(int32_t esz, int32_t hdr, void* a, void* b, DSHandle const* data, ChartHistoryRing* ring,
                   void* unused, TDR const& elt, int32_t waveforms, VirtualInstrument* panel, int32_t object,
                   int32_t chart);

// Clears the counts and tells the remote panels of the panel's VI.
void ResetChartHistory(void* a, void* b, VirtualInstrument* panel, ChartHistoryRing* ring, int32_t object,
                       int32_t chart);
