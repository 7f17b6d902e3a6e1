// Parses arbitrary text as a .NET type name. A type name that parses splits
// into a namespace and name that join within the type text, copies compare
// equal, building it again from its type text and assembly gives the same, and
// against type names of other texts the order and the matches hold both ways
// round, also through the flat interface's forms. Trimming the text in place
// keeps what the trimmed view shows.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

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
    std::vector<unsigned char> trimmed(text.c_str(), text.c_str() + text.size() + 1);
    TrimWhitespace(trimmed.data());
    Check(std::string_view(reinterpret_cast<char const*>(trimmed.data())) == TrimmedDNText(text.c_str()));
    Owned const name = ParsedOrNull(ParseDNTypeName, text.c_str());
    if (!name)
        return 0;
    Check(std::strlen(text.c_str()) <= kDNMaxTypeText);
    Check(name->GetTypeName() && *name->GetTypeName() && name->GetAssembly() && name->GetName());
    Check(std::string_view(name->GetFullName()) == TrimmedDNText(text.c_str()));

    char joined[kDNMaxTypeText + 2];
    Check(JoinQualifiedName(name->GetNamespace(), name->GetName(), joined, sizeof joined) == mgNoErr);
    Check(std::strlen(joined) <= std::strlen(name->GetTypeName()));
    char tooShort[1];
    // Only an empty join fits one byte.
    Check(JoinQualifiedName(name->GetNamespace(), name->GetName(), tooShort, sizeof tooShort) ==
          (*joined ? mgArgErr : mgNoErr));
    Check(JoinQualifiedName(name->GetNamespace(), nullptr, joined, sizeof joined) == mgArgErr && !*joined);

    Owned copy(CloneDNTypeName(name.get()));
    Check(copy && Same(*name, *copy));
    Owned flatCopy(CopyDNTypeName(name.get()));
    Check(flatCopy && DNTypeNameEqual(name.get(), flatCopy.get(), 1) && DNTypeNameCompare(flatCopy.get(), name.get()) == 0);
    Check(!DNTypeNameEqual(nullptr, name.get(), 0) && DNTypeNameCompare(nullptr, name.get()) == -1);
    DNTypeName* withAssembly = nullptr;
    if (MakeDNTypeName(name->GetTypeName(), name->GetAssembly(), &withAssembly) == mgNoErr) {
        Owned held(withAssembly);
        Check(Same(*name, *withAssembly));
    }
    for (char const* other : kOthers)
        OrderedBothWays(*name, *ParsedOrNull(ParseDNTypeName, other));
    Owned byRef(MakeByRefDNTypeName(name.get()));
    Check(!byRef || std::string_view(byRef->GetTypeName()) == std::string(name->GetTypeName()) + "&");

    DNTypeName* rebuilt = nullptr;
    try {
        if (MakeDNTypeName(name->GetTypeName(), name->GetAssembly()->GetFullName(), &rebuilt) == mgNoErr) {
            Owned held(rebuilt);
            Check(Same(*name, *rebuilt));
            Check(std::strcmp(rebuilt->GetName(), name->GetName()) == 0);
        }
    } catch (ZBExcept const&) {
        Check(false);  // the assembly text parsed once already
    }
    return 0;
}
