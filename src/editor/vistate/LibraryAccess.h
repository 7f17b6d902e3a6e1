// Whether a project library keeps a VI out of a caller's reach, for opening
// VI references and checking references between VIs.
#pragma once

class VirtualInstrument;

// True when the library item of the VI does not admit the caller (an empty
// identity for a null caller); for a VI of no library or no item, true when
// its qualified name (of its clone source, for a clone) names a library
// member. True for a null VI.
bool VINotInAccessScope(VirtualInstrument const* caller, VirtualInstrument const* vi);
