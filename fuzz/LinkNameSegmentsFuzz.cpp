// Splits arbitrary text into the segments of a qualified name: the segments
// joined by ':' give the text back (less one trailing ':'), unless a segment
// was cut at 255 characters.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "FuzzSupport.h"
#include "manager/text/ZBSubString.h"
#include "vi/LinkIdentity.h"
#include "vi/LinkNameSegments.h"

extern "C" int ZbFuzzTestOneInput(uint8_t const* data, size_t size) {
    EnsureZoneAndQuietReports();
    if (size > (1u << 20))
        return 0;
    CPStrList list;
    unsigned char const kStale[] = "\x05" "stale";
    Check(list.Insert(kStale, -1) == mgNoErr);
    Check(DelimitedNameToCPStrList(ZBSubString(data, int32_t(size)), &list) == mgNoErr);

    size_t const text = size > 0 && data[size - 1] == ':' ? size - 1 : size;
    size_t colons = 0, run = 0, longest = 0;
    for (size_t i = 0; i < text; ++i) {
        run = data[i] == ':' ? 0 : run + 1;
        colons += data[i] == ':';
        longest = run > longest ? run : longest;
    }
    Check(size_t(list.Count()) == (size == 0 ? 0 : colons + 1));
    UPtr const joined = LinkIdentity::GetQualifiedNameHandle(list);
    Check(joined != nullptr);
    int32_t length = 0;
    std::memcpy(&length, joined, sizeof length);
    if (longest <= 255)
        Check(size_t(length) == text && std::memcmp(joined + sizeof length, data, text) == 0);
    else
        Check(size_t(length) < text);
    DSDisposePtr(joined);
    return 0;
}
