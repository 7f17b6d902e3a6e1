// Parses arbitrary text as a .NET assembly name. A name that parses is
// composed again from its parts, and the composed text reads back as the same
// name; its copy compares equal and matches strictly, and against names of
// other texts the order and the matches hold both ways round.
#include <cctype>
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

// Names the input is ordered against: strong, versioned, and plain.
char const* const kOthers[] = {"mscorlib, Version=4.0.0.0, Culture=neutral, PublicKeyToken=b77a5c561934e089",
                               "System.Data, Version=2.0, Culture=en-US", "a"};

}  // namespace

extern "C" int ZbFuzzTestOneInput(uint8_t const* data, size_t size) {
    EnsureZoneAndQuietReports();
    std::string const text(reinterpret_cast<char const*>(data), size);
    Owned name = ParsedOrNull(ParseDNAssemblyName, text.c_str());
    if (!name)
        return 0;
    Check(name->GetName() && *name->GetName());
    Check(std::string_view(name->GetFullName()) == TrimmedDNText(text.c_str()));
    Check(std::string_view(name->GetCulture()).size() <= kDNMaxPairText);
    std::string culture(name->GetCulture());
    for (char& c : culture)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    Check(name->IsCultureNeutral() == (culture == "neutral"));
    for (char const* other : kOthers)
        OrderedBothWays(*name, *ParsedOrNull(ParseDNAssemblyName, other));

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
