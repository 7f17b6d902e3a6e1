// The outermost data space of a call chain.
#pragma once

class DataSpace;

// Under the data space's "dsRights": null unless a caller holds it (header
// byte 30); otherwise the owner element of each data space is followed to
// its data space until the owner is null or that data space's own top
// element. A top-level run holds its own data space through its top
// element, so it is its own outermost caller.
DataSpace* FindOutermostCallerDS(DataSpace* ds);
