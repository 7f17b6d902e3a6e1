// The application context a data space runs in: the one its VI's link
// identity names.
#pragma once

class DataSpace;
class ZBContext;

// Null when the data space, its VI or the VI's link identity is missing.
ZBContext* DataSpaceContext(DataSpace* ds);
