// Reads arbitrary bytes as an error-code file into a cache and checks that
// every recorded code answers its queries alike: each code has a family
// entry, its text is none or not empty, and every family's codes are
// recorded codes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "execsupp/errors/ErrorCodeCache.h"

extern "C" int ZbFuzzTestOneInput(uint8_t const* data, size_t size) {
    EnsureZoneAndQuietReports();
    ErrorCodeCache cache("Other", "\n=========================\n", ", ");
    MgErr code = mgNoErr;
    // The first byte chooses whether declarations count.
    bool const ignoreFamilies = size > 0 && (data[0] & 1);
    cache.ParseText(reinterpret_cast<char const*>(data), size, ignoreFamilies, &code);
    Check(code == mgNoErr || code == kErrorFileFormat);
    std::vector<int32_t> const codes = cache.GetCodes();
    Check(codes.size() <= cache.NumEntries());
    for (int32_t c : codes) {
        Check(cache.NumDefinitions(c) > 0);
        LStrHandle const text = cache.GetText(c);
        Check(!text || (*text)->cnt > 0);
        DSDisposeHandle(reinterpret_cast<UHandle>(text));
    }
    std::vector<std::string> names;
    cache.GetFamilyDisplayNames(&names);
    Check(names.size() == cache.NumFamilies());
    for (std::string const& name : names) {
        std::vector<std::pair<int32_t, std::string>> inFamily;
        int32_t const n = cache.GetCodesInFamily(cache.GetFamilyNameFromDisplayName(name), &inFamily);
        Check(n == static_cast<int32_t>(inFamily.size()));
        for (auto const& [c, text] : inFamily)
            Check(cache.NumDefinitions(c) > 0);
    }
    cache.SetText(1, "set");
    LStrHandle const set = cache.GetText(1);
    Check(set != nullptr);
    DSDisposeHandle(reinterpret_cast<UHandle>(set));
    return 0;
}
