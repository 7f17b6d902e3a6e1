// The families of descriptor kinds the engine builds: each enters the codes it
// constructs in the kind table. Until this has run, the descriptor factory
// treats every type code as invalid.
#pragma once

// Registers every family once, whichever thread calls first; later calls
// return when the first has finished. Call it before any descriptor is built.
void RegisterTypeDescFamilies();
