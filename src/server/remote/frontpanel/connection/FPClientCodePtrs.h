// The code procedures of remote-panel client VIs (flag 0x40000000 in their
// second flags word): those of a normal VI.
#pragma once

#include "exec/code/VICodePtrs.h"

class DataSpace;

// Filled by gFP's Init, and at the first use before it.
extern VICodePtrs gVIFPClientCodePtrs;
void FillFPClientCodePtrs();

// Gives the data space its own copy of gVIFPClientCodePtrs: a table shared
// by every client VI would be cleared for all of them by one unusable code
// block, and freed with the first data space disposed.
void SetFPClientCodePtrs(DataSpace* ds);
