// Reads arbitrary bytes as the tail of a host's file transfer from an
// exact-size copy: a target the reader accepts lies below the root, names
// no step up, current folder or empty component, and its bytes start
// inside the tail.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "server/remote/commands/RTTransferFile.h"

extern "C" int ZbFuzzTestOneInput(uint8_t const* data, size_t size) {
    EnsureZoneAndQuietReports();
    std::vector<uint8_t> const tail(data, data + size);
    std::string file;
    int32_t at = -1;
    MgErr const err = RTTransferTarget(tail.data(), static_cast<int32_t>(size), kRTDefaultTransferRoot, &file, &at);
    Check(err == mgNoErr || err == mgArgErr);
    if (err)
        return 0;
    Check(at > 0 && size_t(at) <= size);
    Check(file.size() > 3 && file.compare(0, 3, "/c/") == 0);
    for (size_t begin = 1; begin <= file.size();) {
        size_t const end = std::min(file.find('/', begin), file.size());
        std::string const name = file.substr(begin, end - begin);
        Check(!name.empty() && name != "." && name != ".." && name.find('\0') == std::string::npos &&
              name.find('\\') == std::string::npos);
        begin = end + 1;
    }
    return 0;
}
