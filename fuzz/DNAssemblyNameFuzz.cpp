// Parses arbitrary text as a .NET assembly name. A name that parses is
// composed again from its parts, and the composed text reads back as the same
// name; its copy compares equal and matches strictly.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "FuzzSupport.h"
#include "dotnet/DNAssemblyName.h"
#include "dotnet/DNText.h"
#include "manager/format/ZBExcept.h"

namespace {

using Owned = std::unique_ptr<DNAssemblyName>;

// The parse of the text, null when it is refused; a raised exception must
// carry code 1 or 2.
Owned Parse(char const* text) {
    DNAssemblyName* name = nullptr;
    try {
        MgErr const err = ParseDNAssemblyName(text, &name);
        Check((err == mgNoErr) == (name != nullptr));
    } catch (ZBExcept const& e) {
        Check(e.err() == mgArgErr || e.err() == mFullErr);
        Check(name == nullptr);
    }
    return Owned(name);
}

bool Same(DNAssemblyName const& a, DNAssemblyName const& b) {
    return a.Compare(&b) == 0 && b.Compare(&a) == 0 && a.Matches(&b, 1) == 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size) {
    EnsureZoneAndQuietReports();
    std::string const text(reinterpret_cast<char const*>(data), size);
    Owned name = Parse(text.c_str());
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
    Owned reread = Parse(composed->GetFullName());
    Check(reread && Same(*composed, *reread));
    return 0;
}
