// The clone records of the execution system: the VI reference whose call
// data space is a clone of a reentrant VI, with its running-top-level mark.
#pragma once

class DataSpace;
struct VIRef;

// The reference whose target data space is ds, among the references of the
// data space's VI (for a clone, of its source; for a proxy caller without
// references, of the VI it calls). Only reentrant VIs have one, and never
// for their own data space. Null when none.
VIRef* FindVIRefForDS(DataSpace* ds);
// The running-top-level mark of a record; false for none.
bool VIIsRunningTopLevel(VIRef const* ref);
void VISetRunningTopLevel(VIRef* ref, bool running);

// The execution system's clone-record hooks, filled from these.
void InstallVIRefCloneRecords();
