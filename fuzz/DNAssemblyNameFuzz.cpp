// Parses arbitrary text as a .NET assembly name. A name that parses is
// composed again from its parts, and the composed text reads back as the same
// name; its copy compares equal and matches strictly.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "DNFuzzSupport.h"
#include "dotnet/DNAssemblyName.h"
#include "dotnet/DNText.h"

namespace {

using Owned = std::unique_ptr<DNAssemblyName>;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size) {
    EnsureZoneAndQuietReports();
    std::string const text(reinterpret_cast<char const*>(data), size);
    Owned name = ParsedOrNull(ParseDNAssemblyName, text.c_str());
    if (!name)
        return 0;
    Check(name->GetName() && *name->GetName());
    Check(std::string_view(name->GetFullName()) == TrimmedDNText(text.c_str()));
    Check(std::string_view(name->GetCulture()).size() <= kDNMaxPairText);

    Owned copy(CloneDNAssemblyName(name.get()));
    Check(copy && Same(*name, *copy));

    DNAssemblyName* composed = nullptr;
    Check(CreateDNAssemblyName(name->GetName(), name->GetVersionText(), name->GetCulture(), name->GetPublicKeyToken(),
                               &composed) == mgNoErr);
    Owned held(composed);
    Check(Same(*name, *composed));
    Owned reread = ParsedOrNull(ParseDNAssemblyName, composed->GetFullName());
    Check(reread && Same(*composed, *reread));
    return 0;
}
