// The library names that qualify a VI's name, stored in its file ('LIBN').
#pragma once

class LinkIdentity;
class VirtualInstrument;
struct RsrcFile_t;

// The identity's names become the file's library names followed by its
// simple name; the VI in memory under the qualified identity, or null.
VirtualInstrument* ApplyOwningLibraryNames(RsrcFile_t* file, LinkIdentity* identity);
