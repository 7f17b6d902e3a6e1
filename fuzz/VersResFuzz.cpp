// Reads arbitrary bytes as a version resource: the name never runs past
// the bytes there, and short resources are refused.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "FuzzSupport.h"
#include "editor/appres/VersionCheck.h"

extern "C" int ZbFuzzTestOneInput(uint8_t const* data, size_t size) {
    EnsureZoneAndQuietReports();
    VersRes v;
    MgErr const err = ParseVersRes(data, size, &v);
    Check(err == (size < 6 ? mgArgErr : mgNoErr));
    size_t const len = std::strlen(v.name);
    Check(len <= 255);
    if (err == mgNoErr) {
        Check(len == 0 || len + 7 <= size);
        Check(v.language >= -32768 && v.language <= 32767);
    }
    return 0;
}
