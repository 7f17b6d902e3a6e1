// The typedef words of a descriptor tree and the private flags of the
// function signatures in it, cleared.
#pragma once

#include "typedesc/core/descriptor/TDHandles.h"

// Sets the word of every typedef in the tree to 0; every function signature
// loses header flags 0x100 to 0x800 and keeps only bits 0x9100 of each
// connector entry. *td holds the rewritten tree when anything changed.
void ClearTypedefWords(TDR* td);
