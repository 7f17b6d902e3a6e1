// Arbitrary bytes as VISA resource names: the duplicate-name parser gives
// back exactly the name it parsed, the remote prefix is found in any case
// and nowhere else, and a search pattern is never empty and holds no NUL.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "FuzzSupport.h"
#include "IO/instruments/VisaNames.h"
#include "IO/instruments/VisaSessions.h"
#include "manager/memory/MemoryManager.h"
#include "manager/text/StringLStr.h"

extern "C" int ZbFuzzTestOneInput(uint8_t const* data, size_t size) {
    static bool const s_ready = MemManagerInit(nullptr) == mgNoErr;
    if (!s_ready || size > 4096)
        return 0;
    char const* const text = reinterpret_cast<char const*>(data);

    size_t base = 0;
    int32_t n = 0;
    if (VParseDuplicateName(text, size, &base, &n)) {
        Check(n >= 1 && base + 4 <= size);
        Check(std::string(text, base) + " (" + std::to_string(n) + ")" == std::string(text, size));
    }

    bool const remote = VIsRemoteRsrcName(text, size);
    Check(remote == (size >= 7 && VSameName(text, 7, "VISA://", 7)));

    LStrHandle name = nullptr;
    if (LStrFromPtr(&name, static_cast<int32_t>(size), data) == mgNoErr) {
        std::string const pattern = VisaPatternText(name);
        Check(!pattern.empty() && std::strlen(pattern.c_str()) == pattern.size());
        LStrHandle numbered = nullptr;
        int32_t const number = size ? data[0] + 1 : 1;
        if (VAppendSesnSuffix(name, number, &numbered) == mgNoErr) {
            std::string const made = VLStrText(numbered);
            Check(VParseDuplicateName(made.data(), made.size(), &base, &n) && n == number && base == size);
            Check(VSameName(made.data(), base, text, size));
        }
        DSDisposeHandle(reinterpret_cast<UHandle>(numbered));
    }
    DSDisposeHandle(reinterpret_cast<UHandle>(name));
    return 0;
}
