// Parses arbitrary text as a .NET type name. A type name that parses splits
// into a namespace and name that join within the type text, copies compare
// equal, building it again from its type text and assembly gives the same, and
// against type names of other texts the order and the matches hold both ways
// round.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "DNFuzzSupport.h"
#include "dotnet/DNText.h"
#include "dotnet/DNTypeName.h"
#include "manager/format/ZBExcept.h"

namespace {

using Owned = std::unique_ptr<DNTypeName>;

// Type names the input is ordered against.
char const* const kOthers[] = {
    "System.String, mscorlib, Version=4.0.0.0, Culture=neutral, PublicKeyToken=b77a5c561934e089", "N.T, a",
    "N.T`1[[X, b]], a"};

}  // namespace

extern "C" int ZbFuzzTestOneInput(uint8_t const* data, size_t size) {
    EnsureZoneAndQuietReports();
    std::string const text(reinterpret_cast<char const*>(data), size);
    Owned const name = ParsedOrNull(ParseDNTypeName, text.c_str());
    if (!name)
        return 0;
    Check(std::strlen(text.c_str()) <= kDNMaxTypeText);
    Check(name->GetTypeName() && *name->GetTypeName() && name->GetAssembly() && name->GetName());
    Check(std::string_view(name->GetFullName()) == TrimmedDNText(text.c_str()));

    char joined[kDNMaxTypeText + 2];
    Check(JoinQualifiedName(name->GetNamespace(), name->GetName(), joined, sizeof joined) == mgNoErr);
    Check(std::strlen(joined) <= std::strlen(name->GetTypeName()));

    Owned copy(CloneDNTypeName(name.get()));
    Check(copy && Same(*name, *copy));
    for (char const* other : kOthers)
        OrderedBothWays(*name, *ParsedOrNull(ParseDNTypeName, other));
    Owned byRef(MakeByRefDNTypeName(name.get()));
    Check(!byRef || std::string_view(byRef->GetTypeName()) == std::string(name->GetTypeName()) + "&");

    DNTypeName* rebuilt = nullptr;
    try {
        if (CreateDNTypeName(name->GetTypeName(), name->GetAssembly()->GetFullName(), &rebuilt) == mgNoErr) {
            Owned held(rebuilt);
            Check(Same(*name, *rebuilt));
            Check(std::strcmp(rebuilt->GetName(), name->GetName()) == 0);
        }
    } catch (ZBExcept const&) {
        Check(false);  // the assembly text parsed once already
    }
    return 0;
}
