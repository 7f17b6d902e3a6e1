// Inheritance of execution priority from callers to callees.
#pragma once

#include <cstdint>

class VirtualInstrument;

// Recomputes the own and effective priorities, the system number and the
// priority row of every data space of the VI (runnable types only) and,
// where the effective priority changed, of its callees in turn.
void MarkCallersChanged(VirtualInstrument* vi);

struct DSHeader;

// The header's system number and priority row for the priority and its
// class byte; a subroutine (5) uses the normal row.
void DSFollowPriority(DSHeader* ds, int32_t priority);
