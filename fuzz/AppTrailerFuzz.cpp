// Reads arbitrary bytes as the end of an application file: only the last 16
// bytes are taken, and a trailer that passes is an 'APPB' version 4 one.
#include <cstddef>
#include <cstdint>

#include "FuzzSupport.h"
#include "editor/appres/BuiltAppTrailer.h"

extern "C" int ZbFuzzTestOneInput(uint8_t const* data, size_t size) {
    EnsureZoneAndQuietReports();
    AppMagicRec rec{};
    MgErr const err = ParseAppTrailer(data, size, &rec);
    if (size < size_t(kAppTrailerSize)) {
        Check(err == mgArgErr);
        return 0;
    }
    Check(err == mgNoErr || err == kAppTrailerBadErr);
    if (err == mgNoErr)
        Check(rec.magic == kAppTrailerMagic && rec.version == kAppTrailerVersion);
    AppMagicRec again = rec;
    AppMagicToStd(&again);
    AppMagicFromStd(&again);
    Check(again.magic == rec.magic && again.flags == rec.flags && again.reserved == rec.reserved);
    return 0;
}
