// The blocks and the function signature in the kind table: the plain
// (0x60), type (0x61), void (0x62), aligned (0x63) and repeated (0x64)
// blocks and the signature (0xF0), each with its builders from the flat and
// the saved form; all but the type block keep saved records in the flat-type
// cache, and the type and void blocks and the signature convert the
// Booleans among their elements.
#pragma once

// Enters the classes in the kind table; again changes nothing.
void RegisterTDBlockKinds();
