// Parallel data spaces: the extra instances of a VI's data, each entered in
// the multi-publish list of the VI's data-space link object. A clone VI's
// data space is one kind; a data space chained behind a proxy caller's own
// (through the header's next-data-space word) is the other. User-interface
// thread only.
#pragma once

#include <cstdint>

class DataSpace;
class DSLinkObj;
class VirtualInstrument;

// A new parallel data space of the VI, entered in dsObj's list (null:
// the VI's data-space link object), initialised and given its code
// pointers; its owner word holds owner. A proxy caller's shares the main
// data space's code-procedure table and is appended to its chain; any other
// VI's is that of a new clone made with cloneArg (a LinkIdentity const*, the
// clone's identity; null: the VI's) and cloneFlag (the clone number). Null
// when there is no link object or nothing could be made.
DataSpace* NewParallelDS(VirtualInstrument* vi, DSLinkObj* dsObj, void* cloneArg, int32_t cloneFlag, void* owner);

// Takes ds out of dsObj's list (null: looked up from ds's VI) and disposes
// it: a chained one is unlinked from its chain and freed, a clone's goes
// with the clone (or through the clone's link object when a close holds
// it). A data space not in the list is reported and left alone.
void DisposeParallelDS(DataSpace* ds, DSLinkObj* dsObj);
