// Parses arbitrary text as a .NET type name. A type name that parses splits
// into a namespace and name that join within the type text, copies compare
// equal, and building it again from its type text and assembly gives the same.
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size) {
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
